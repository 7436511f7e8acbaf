/*
 * Shows the themes of the catalogue in a grid and keeps the panel beside it in step with the
 * selected one. UpdateList is the hub: it stops both thumbnail makers, reloads the catalogue,
 * builds mThemeList and the grid's cells in the same order, selects the current theme and then
 * starts makers for missing pictures. A selection comes back through the grid's currentChanged to
 * dgSelectCell, which sets m_selected; the handlers find their theme through that index. Finished
 * pictures come back by folder name. IsIniting and m_fillingPanel keep signals raised by the code
 * itself from being taken for the user's.
 */
#include "runtime/gallery/FrmChangeTheme.h"

#include "runtime/FrmVTMain.h"
#include "runtime/ThemeWindows.h"
#include "runtime/dialogs/SwitchButton.h"
#include "runtime/gallery/FileChoice.h"
#include "runtime/gallery/FirstFrame.h"
#include "runtime/gallery/GalleryGrid.h"
#include "runtime/gallery/ThumbnailWorker.h"
#include "runtime/maketheme/FrmImportTheme.h"

#include "foundation/DebugLog.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeCatalogue.h"
#include "themes/ThemeInfo.h"

#include <QDateTime>
#include <utility>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr char ThemeSection[] = "Theme";
constexpr int PreviewSide = 280;

// Holds the gallery opened last. A QPointer turns null by itself when the dialog is destroyed, so
// the destructor has nothing to clear here.
QPointer<TFrmChangeTheme> &openOne()
{
    static QPointer<TFrmChangeTheme> gallery;
    return gallery;
}

// A picture of the program's resources; a plain stand-in when the file is
// missing, so the gallery never shows holes.
QImage resPicture(const QString &name, QSize size, const QColor &fill, const QString &text)
{
    QImage image(ResolvePathCase(ResPath() + QStringLiteral("Images/") + name));
    if (!image.isNull())
        return image;
    image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    if (!text.isEmpty()) {
        QPainter p(&image);
        p.setPen(QColor(110, 110, 110));
        // The bottom BandHeight pixels are left out of the rectangle, so the text is centred above
        // a strip as high as the grid's title band.
        p.drawText(QRect(QPoint(0, 0), size).adjusted(0, 0, 0, -gallery::BandHeight), Qt::AlignCenter, text);
    }
    return image;
}

QImage loadingThumbnail()
{
    return resPicture(QStringLiteral("loadingpreview.jpg"), {gallery::ThumbSize, gallery::ThumbSize},
                      QColor(235, 235, 235), QStringLiteral("..."));
}

QImage noPreviewThumbnail()
{
    return resPicture(QStringLiteral("nopreview128.jpg"), {gallery::ThumbSize, gallery::ThumbSize},
                      QColor(220, 220, 220), QString());
}

QString previewFileOf(const TFrmChangeTheme::Entry &entry)
{
    return ThemeFileToRead(ThemeRead::Preview, QStringLiteral("preview.jpg"), entry.folderPath);
}

QString configFileOf(const TFrmChangeTheme::Entry &entry)
{
    return ResolvePathCase(entry.folderPath + QStringLiteral("config.ini"));
}

// Compares the absolute, cleaned paths as text: "x/../a.ini" equals "a.ini", but links are not
// followed and letter case counts. An empty first path never matches, not even another empty one.
bool samePath(const QString &a, const QString &b)
{
    return !a.isEmpty() && QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// The cached thumbnail, unless what it was made of changed after it was:
// the theme's picture, else its information and layout (a first frame).
bool cachedThumbnailIsCurrent(const QString &cached, const TFrmChangeTheme::Entry &entry, const QString &preview)
{
    const QFileInfo c(cached);
    if (!c.isFile())
        return false;
    // With a picture of its own the theme's other files do not matter: an edited layout leaves
    // that thumbnail current. Without one, either of the two files can make it stale.
    const QStringList sources = QFileInfo(preview).isFile()
                                    ? QStringList{preview}
                                    : QStringList{ResolvePathCase(entry.folderPath + QStringLiteral("theme.vnt")),
                                                  ResolvePathCase(entry.folderPath + QStringLiteral("layout.jui"))};
    for (const QString &source : sources) {
        const QFileInfo s(source);
        // Strictly newer: a source saved at 10:05 makes a thumbnail of 10:00 stale, equal times do
        // not. A source that does not exist is passed over, so a thumbnail with no source left
        // stays current.
        if (s.isFile() && s.lastModified() > c.lastModified())
            return false;
    }
    return true;
}

} // namespace

// buildForm has to come first: FormCreate fills the list and sets the captions, which needs the
// widgets to exist.
TFrmChangeTheme::TFrmChangeTheme(TFrmVTMain *mainForm, QWidget *parent) : QDialog(parent), m_main(mainForm)
{
    setObjectName(QStringLiteral("FrmChangeTheme"));
    buildForm();
    FormCreate();
    openOne() = this;
    // A theme switched meanwhile (a text command, a click on the theme):
    // the list shows it, selected; from the event loop, never under the
    // switch of the gallery's own Apply.
    if (m_main)
        connect(m_main, &TFrmVTMain::themeLoaded, this, [this] { UpdateList(QString()); }, Qt::QueuedConnection);
}

TFrmChangeTheme::~TFrmChangeTheme()
{
    // The worker stops before anything it hands over goes.
    m_worker.reset();
    m_frames.reset();
}

TFrmChangeTheme *TFrmChangeTheme::openGallery()
{
    return openOne().data();
}

// The pointer leads into mThemeList and is good only until the next UpdateList, which clears that
// list. A handler that can cause a rebuild copies what it needs first.
const TFrmChangeTheme::Entry *TFrmChangeTheme::curTi() const
{
    return m_selected >= 0 && m_selected < mThemeList.size() ? &mThemeList.at(m_selected) : nullptr;
}

bool TFrmChangeTheme::isMakingThumbnails() const
{
    return (m_worker && m_worker->isRunning()) || (m_frames && m_frames->isRunning());
}

// Creates the widgets, sets ranges and start values and connects the signals last, so that setting
// a slider up does not run a handler that would write to a theme's config.ini. Every widget has a
// parent and is deleted with the dialog.
void TFrmChangeTheme::buildForm()
{
    resize(975, 684);
    auto *top = new QHBoxLayout(this);

    // Left: the grid and its buttons.
    auto *left = new QVBoxLayout;
    dg = new GalleryGrid(this);
    dg->setObjectName(QStringLiteral("dg"));
    dg->setAccessibleName(QStringLiteral("Themes"));
    // The viewport is narrower than the grid by its frame and the scroll bar that is always shown,
    // hence two cells and 20 pixels more.
    dg->setMinimumWidth(gallery::CellSize * 2 + 20);
    left->addWidget(dg, 1);
    auto *leftButtons = new QHBoxLayout;
    btVideo = new QPushButton(this);
    btURL = new QPushButton(this);
    btImport = new QPushButton(this);
    btDown = new QPushButton(this);
    for (QPushButton *b : {btVideo, btURL, btImport, btDown})
        leftButtons->addWidget(b);
    leftButtons->addStretch(1);
    left->addLayout(leftButtons);
    top->addLayout(left, 1);

    // Right: preview, information, video panel and the closing buttons.
    auto *right = new QVBoxLayout;
    imgPreview = new QLabel(this);
    imgPreview->setFixedSize(PreviewSide, PreviewSide);
    imgPreview->setAlignment(Qt::AlignCenter);
    // A label does not paint its own background by default; without this the black set below would
    // not show beside a picture that is not square.
    imgPreview->setAutoFillBackground(true);
    QPalette black = imgPreview->palette();
    black.setColor(QPalette::Window, Qt::black);
    imgPreview->setPalette(black);
    right->addWidget(imgPreview);

    auto *info = new QGridLayout;
    lbTitleCaption = new QLabel(this);
    lbAuthorCaption = new QLabel(this);
    lbTypeCaption = new QLabel(this);
    lbt = new QLabel(this);
    lba = new QLabel(this);
    lbtype2 = new QLabel(this);
    // A theme's title and author come from a downloaded file: shown as the
    // characters they are, never as markup (which could load pictures).
    for (QLabel *l : {lbt, lba, lbtype2}) {
        l->setTextFormat(Qt::PlainText);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    info->addWidget(lbTitleCaption, 0, 0);
    info->addWidget(lbt, 0, 1);
    info->addWidget(lbAuthorCaption, 1, 0);
    info->addWidget(lba, 1, 1);
    info->addWidget(lbTypeCaption, 2, 0);
    info->addWidget(lbtype2, 2, 1);
    info->setColumnStretch(1, 1);
    right->addLayout(info);
    auto *themeButtons = new QHBoxLayout;
    btPack = new QPushButton(this);
    btRemove = new QPushButton(this);
    themeButtons->addWidget(btPack);
    themeButtons->addWidget(btRemove);
    themeButtons->addStretch(1);
    right->addLayout(themeButtons);

    plVideoset = new QWidget(this);
    auto *video = new QGridLayout(plVideoset);
    video->setContentsMargins(0, 0, 0, 0);
    lbMute = new QLabel(plVideoset);
    swMute = new SwitchButton(plVideoset);
    lbV = new QLabel(plVideoset);
    tbV = new QSlider(Qt::Horizontal, plVideoset);
    tbV->setRange(0, 100);
    lbps = new QLabel(plVideoset);
    tbps = new QSlider(Qt::Horizontal, plVideoset);
    // Percent of normal speed: tmspeedTimer divides by 100, so the ends of the slider are rates
    // 0.1 and 3.0.
    tbps->setRange(10, 300);
    tbps->setValue(100);
    btReset = new QPushButton(plVideoset);
    video->addWidget(lbMute, 0, 0);
    video->addWidget(swMute, 0, 1, Qt::AlignLeft);
    video->addWidget(lbV, 1, 0, 1, 2);
    video->addWidget(tbV, 2, 0, 1, 2);
    video->addWidget(lbps, 3, 0, 1, 2);
    video->addWidget(tbps, 4, 0, 1, 2);
    video->addWidget(btReset, 5, 0, Qt::AlignLeft);
    right->addWidget(plVideoset);
    right->addStretch(1);

    auto *closing = new QHBoxLayout;
    btApply = new QPushButton(this);
    btOK = new QPushButton(this);
    btCancel = new QPushButton(this);
    closing->addStretch(1);
    for (QPushButton *b : {btApply, btOK, btCancel})
        closing->addWidget(b);
    right->addLayout(closing);
    auto *rightBox = new QWidget(this);
    rightBox->setLayout(right);
    rightBox->setFixedWidth(PreviewSide + 20);
    top->addWidget(rightBox);

    // One row ties a button to its object name and its handler; a button left out of the table
    // would do nothing when clicked.
    const struct
    {
        QPushButton *button;
        const char *name;
        void (TFrmChangeTheme::*handler)();
    } buttons[] = {
        {btApply, "btApply", &TFrmChangeTheme::btApplyClick},
        {btOK, "btOK", &TFrmChangeTheme::btOKClick},
        {btCancel, "btCancel", &TFrmChangeTheme::btCancelClick},
        {btDown, "btDown", &TFrmChangeTheme::btDownClick},
        {btPack, "btPack", &TFrmChangeTheme::btPackClick},
        {btRemove, "btRemove", &TFrmChangeTheme::btRemoveClick},
        {btImport, "btImport", &TFrmChangeTheme::btImportClick},
        {btReset, "btReset", &TFrmChangeTheme::btResetClick},
        {btURL, "btURL", &TFrmChangeTheme::btURLClick},
        {btVideo, "btVideo", &TFrmChangeTheme::btVideoClick},
    };
    for (const auto &b : buttons) {
        b.button->setObjectName(QString::fromLatin1(b.name));
        // Buttons in a QDialog are auto-default, so Enter would press the one that has the focus.
        // Switched off, Enter goes to the default button set below.
        b.button->setAutoDefault(false);
        connect(b.button, &QPushButton::clicked, this, b.handler);
    }
    // Enter in the grid does not get this far: the grid takes the key itself and emits activated,
    // which applies the theme and leaves the gallery open.
    btOK->setDefault(true);
    connect(swMute, &SwitchButton::toggled, this, &TFrmChangeTheme::swMuteClick);
    connect(tbV, &QSlider::valueChanged, this, &TFrmChangeTheme::tbVChange);
    connect(tbps, &QSlider::valueChanged, this, &TFrmChangeTheme::tbpsChange);
    connect(dg, &GalleryGrid::currentChanged, this, &TFrmChangeTheme::dgSelectCell);
    // The handler takes no index and applies the selected theme. That works because the grid makes
    // a cell current before it emits activated for it.
    connect(dg, &GalleryGrid::activated, this, &TFrmChangeTheme::btApplyClick);

    tmspeed = new QTimer(this);
    // Each move of the speed slider starts the half second afresh, so the player is told the rate
    // when the slider has come to rest.
    tmspeed->setInterval(500);
    tmspeed->setSingleShot(true);
    connect(tmspeed, &QTimer::timeout, this, &TFrmChangeTheme::tmspeedTimer);
    dg->setBand(resPicture(QStringLiteral("overlay50.png"), {8, 8}, QColor(0, 0, 0, 128), QString()));
}

void TFrmChangeTheme::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The selected cell into view, now that the grid has its size.
    dg->scrollToIndex(m_selected);
}

void TFrmChangeTheme::FormCreate()
{
    IsIniting = false;
    m_selected = -1;
    UpdateList(QString());
    RefreshLang();
}

// Sets texts and the state of the download button but leaves the list and the selection alone, so
// it can be called again while the gallery is open.
void TFrmChangeTheme::RefreshLang()
{
    setWindowTitle(Lang(QStringLiteral("Change Theme")));
    const struct
    {
        QPushButton *button;
        const char *text;
    } texts[] = {
        {btApply, "Apply"}, {btOK, "OK"}, {btCancel, "Cancel"}, {btDown, "Download Theme"},
        {btReset, "Reset"}, {btVideo, "Import From Video"}, {btURL, "Import From URL"},
        {btImport, "Import Package"}, {btRemove, "Remove"}, {btPack, "Pack"},
    };
    for (const auto &t : texts)
        t.button->setText(Lang(QString::fromLatin1(t.text)));
    lbTitleCaption->setText(Lang(QStringLiteral("Title")) + QLatin1Char(':'));
    lbAuthorCaption->setText(Lang(QStringLiteral("Author")) + QLatin1Char(':'));
    lbTypeCaption->setText(Lang(QStringLiteral("Type")) + QLatin1Char(':'));
    lbMute->setText(Lang(QStringLiteral("Mute")));
    // The switch and the sliders have no words of their own.
    swMute->setAccessibleName(lbMute->text());
    tbV->setAccessibleName(Lang(QStringLiteral("Volume")));
    tbps->setAccessibleName(Lang(QStringLiteral("Play Speed")));
    swMute->setStateTexts(Lang(QStringLiteral("On")), Lang(QStringLiteral("Off")));
    refreshVideoLabels();
    // Nothing to open without a download address.
    btDown->setEnabled(!ThemeDownloadPageAddress().isEmpty());
}

// Builds both captions from where the sliders stand, such as "Volume (40%)", so it has to run
// after they are set. The slider handlers skip it while the panel is being filled, and
// fillVideoPanel calls it itself.
void TFrmChangeTheme::refreshVideoLabels()
{
    lbV->setText(Lang(QStringLiteral("Volume")) + QStringLiteral(" (") + QString::number(tbV->value())
                 + QStringLiteral("%)"));
    lbps->setText(Lang(QStringLiteral("Play Speed")) + QStringLiteral(" (") + QString::number(tbps->value())
                  + QStringLiteral("%)"));
}

void TFrmChangeTheme::UpdateList(const QString &keyword)
{
    Q_UNUSED(keyword);
    // While this is set dgSelectCell returns at once, so a signal from the grid cannot act on a
    // half-built list.
    IsIniting = true;
    // Both makers are destroyed before the list they report into is emptied; new ones are created
    // at the end for what is still missing.
    m_worker.reset();
    m_frames.reset();
    mThemeList.clear();
    m_selected = -1;
    int current = -1;
    QList<GalleryGrid::Cell> cells;
    QList<ThumbnailWorker::Job> jobs;
    QList<FirstFrameMaker::Job> frames;
    const QString thumbs = ThumbnailWorker::ThumbnailFolder();
    LoadThemeList();
    // A turn of this loop appends one entry to mThemeList and one cell to the grid's list, which
    // is what makes a grid index valid in mThemeList. Skipping one of the two appends would shift
    // all later themes.
    for (const auto &info : ThemeList()) {
        // The values are given by position, so their order has to follow the fields of Entry.
        Entry e{info->folderName, info->folderPath, info->name, info->author, info->themeType};
        // configFileOf and the thumbnail check append file names directly; without the slash
        // "config.ini" would run into the folder's name.
        if (!e.folderPath.endsWith(QLatin1Char('/')))
            e.folderPath += QLatin1Char('/');
        const QString cached = ThumbnailWorker::ThumbnailFile(thumbs, e.folderName);
        const QString preview = previewFileOf(e);
        QImage thumb;
        if (cachedThumbnailIsCurrent(cached, e, preview))
            thumb.load(cached);
        // Null here means no thumbnail, a stale one or one that would not load. The theme then
        // takes one of three ways: its own picture goes to the worker, a theme whose first frame
        // can be drawn goes to the frame maker, and the rest keep the fixed picture for good.
        if (thumb.isNull()) {
            if (QFileInfo(preview).isFile()) {
                // Made again when the picture is newer than the cached one.
                if (QFileInfo::exists(cached))
                    QFile::remove(cached);
                thumb = loadingThumbnail();
                jobs.append({e.folderPath, e.folderName});
            } else if (FirstFrameMaker::CanMake(e.folderPath, e.themeType)) {
                thumb = loadingThumbnail();
                frames.append({e.folderPath, e.folderName, e.themeType});
            } else {
                thumb = noPreviewThumbnail();
            }
        }
        // Taken before the append, so the size is the index this entry is about to get: with three
        // themes listed, the fourth gets 3.
        if (e.folderName == ThemeName)
            current = int(mThemeList.size());
        mThemeList.append(e);
        cells.append({e.name, thumb});
    }
    // setCells drops the grid's selection without a signal, so the panel still shows the old theme
    // until one of the two branches below has run.
    dg->setCells(cells);
    // Has to be lowered before the selection, or dgSelectCell would ignore it and m_selected would
    // stay -1.
    IsIniting = false;
    if (current >= 0)
        dg->setCurrentIndex(current); // runs the selection handler
    else
        dgSelectCell(-1);
    // The makers start after the cells are in place, so a picture that arrives early finds its
    // cell.
    if (!jobs.isEmpty()) {
        m_worker = std::make_unique<ThumbnailWorker>(jobs, thumbs);
        // Connected before start, so that the first result is not missed.
        connect(m_worker.get(), &ThumbnailWorker::thumbnailReady, this, &TFrmChangeTheme::onThumbnail);
        m_worker->start();
    }
    if (!frames.isEmpty()) {
        m_frames = std::make_unique<FirstFrameMaker>(frames);
        connect(m_frames.get(), &FirstFrameMaker::thumbnailReady, this, &TFrmChangeTheme::onThumbnail);
        // Without this a theme whose first frame failed would show the loading picture until the
        // next rebuild.
        connect(m_frames.get(), &FirstFrameMaker::thumbnailFailed, this, [this](const QString &folderName) {
            for (int i = 0; i < mThemeList.size(); ++i)
                if (mThemeList.at(i).folderName == folderName)
                    dg->setThumbnail(i, noPreviewThumbnail());
        });
        m_frames->start();
    }
}

// Looks the theme up by folder name, since a rebuild may have moved it to another index after the
// picture was ordered. A folder no longer listed is ignored and thumbnailShown is not emitted.
void TFrmChangeTheme::onThumbnail(const QString &folderName, const QImage &thumbnail)
{
    for (int i = 0; i < mThemeList.size(); ++i) {
        if (mThemeList.at(i).folderName == folderName) {
            dg->setThumbnail(i, thumbnail);
            Q_EMIT thumbnailShown(folderName);
            return;
        }
    }
}

// Reads the theme's own picture again, not the grid's thumbnail, which is cropped and too coarse
// for this size.
void TFrmChangeTheme::showPreview(const Entry &entry)
{
    QImage picture(previewFileOf(entry));
    if (picture.isNull())
        picture = resPicture(QStringLiteral("nopreview.jpg"), {PreviewSide, PreviewSide}, QColor(40, 40, 40),
                             Lang(QStringLiteral("No Preview")));
    // Fits the whole picture inside the square: 1920 by 1080 becomes 280 by 157, and the label's
    // black fills the rest.
    imgPreview->setPixmap(QPixmap::fromImage(
        picture.scaled(imgPreview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Brings the panel in line with the grid's selection; UpdateList also calls it directly with -1
// when the current theme is not listed.
void TFrmChangeTheme::dgSelectCell(int index)
{
    if (IsIniting)
        return;
    if (index < 0 || index >= mThemeList.size()) {
        // Nothing selected: nothing to act on.
        m_selected = -1;
        imgPreview->clear();
        lbt->clear();
        lba->clear();
        lbtype2->clear();
        plVideoset->setVisible(false);
        // These three act on the selected theme. The import and download buttons need none and
        // keep their state.
        for (QPushButton *b : {btApply, btPack, btRemove})
            b->setEnabled(false);
        return;
    }
    m_selected = index;
    for (QPushButton *b : {btApply, btPack, btRemove})
        b->setEnabled(true);
    // A reference into mThemeList, good here because nothing below rebuilds the list.
    const Entry &e = mThemeList.at(index);
    showPreview(e);
    lbt->setText(e.name);
    lba->setText(e.author);
    // A theme that is neither video nor web page is shown as "Active Desktop", an unknown type
    // number included.
    const char *type = e.themeType == TvtThemeInfo::Video     ? "Video"
                       : e.themeType == TvtThemeInfo::WebPage ? "Web"
                                                              : "Active Desktop";
    lbtype2->setText(Lang(QString::fromLatin1(type)));
    plVideoset->setVisible(e.themeType == TvtThemeInfo::Video);
    if (e.themeType == TvtThemeInfo::Video)
        fillVideoPanel(e);
}

// The reference returned for a theme other than the current one lasts until the next such call,
// which replaces m_otherStore. Use it at once and do not keep it.
IniStore &TFrmChangeTheme::storeOf(const Entry &entry)
{
    const QString file = configFileOf(entry);
    // Both the name and the open file have to match: during a switch ThemeName may already name
    // one theme while ConfigIni still has another's file open. Through the shared store, the rest
    // of the program sees a changed value too.
    if (entry.folderName == ThemeName && samePath(ConfigIni().path(), file))
        return ConfigIni();
    // Opened anew on each call, so the panel shows what the file holds now and not what an earlier
    // visit read.
    m_otherStore = std::make_unique<IniStore>(IniStore::Reopen::Discard, IniStore::Place::ThemeFolder);
    m_otherStore->open(file);
    return *m_otherStore;
}

void TFrmChangeTheme::fillVideoPanel(const Entry &entry)
{
    // Setting the controls raises the same signals as the user does. Without the flag, just
    // looking at a theme would write its settings back and push them to the playing video.
    m_fillingPanel = true;
    IniStore &store = storeOf(entry);
    const QString section = QString::fromLatin1(ThemeSection);
    swMute->setChecked(store.readBool(section, QStringLiteral("mute"), false));
    // The slider clamps what it is given: a stored volume of 150 shows as 100, and the file keeps
    // 150 until the user moves the slider.
    tbV->setValue(store.readInt(section, QStringLiteral("volume"), DefaultVolume));
    tbps->setValue(store.readInt(section, QStringLiteral("speed"), 100));
    refreshVideoLabels();
    showGlobalMute();
    m_fillingPanel = false;
}

void TFrmChangeTheme::showGlobalMute()
{
    // With the program's global mute on, no video theme makes a sound,
    // whatever its own switch holds: the switch shows that, and the theme's
    // own choice waits underneath for the global mute to go off.
    swMute->setEnabled(!IsGlobalMute);
    swMute->setToolTip(IsGlobalMute ? Lang(QStringLiteral("Global Mute is on in the settings")) : QString());
    if (IsGlobalMute) {
        // The old value is put back, not plain false: fillVideoPanel calls this with the flag
        // already set and still needs it, while btResetClick comes with it clear. The flag keeps
        // the forced "on" from being saved as the theme's own choice.
        const bool filling = std::exchange(m_fillingPanel, true);
        swMute->setChecked(true);
        m_fillingPanel = filling;
    }
}

void TFrmChangeTheme::btApplyClick()
{
    // A copy: the switch rebuilds the list.
    if (const Entry *e = curTi(); e && m_main)
        m_main->LoadTheme(QString(e->folderName), false);
}

// Hidden first, so the gallery is off the screen while the theme loads; accept then ends the
// dialog with its result.
void TFrmChangeTheme::btOKClick()
{
    hide();
    btApplyClick();
    accept();
}

void TFrmChangeTheme::btCancelClick()
{
    reject();
}

void TFrmChangeTheme::btDownClick()
{
    OpenThemeDownloadPage();
}

void TFrmChangeTheme::btPackClick()
{
    const Entry *e = curTi();
    if (!e || !QFileInfo(e->folderPath).isDir())
        return;
    // Copied, because e would dangle if the list were rebuilt during the export.
    const QString folder = e->folderName;
    btPack->setText(Lang(QStringLiteral("Pack")) + QStringLiteral("..."));
    btPack->setEnabled(false);
    // With the whole dialog disabled, no second export can be started and the selection cannot be
    // changed by hand while this one runs.
    setEnabled(false);
    QString package;
    ExportThemePackage(folder, package);
    m_lastPackage = package;
    btPack->setText(Lang(QStringLiteral("Pack")));
    btPack->setEnabled(true);
    setEnabled(true);
}

// The checks go from the bare name to what lies on disk, and nothing is deleted until all have
// passed. Their order matters, as each one relies on those before it.
bool TFrmChangeTheme::RemoveThemeFolder(const QString &folderName, QString *error)
{
    // Fills *error if the caller wants it, logs the reason and returns false, so a check can end
    // the function in one statement.
    auto refuse = [&](const QString &why) {
        if (error)
            *error = why;
        DebugLog(QStringLiteral("gallery: not removed: %1").arg(why));
        return false;
    };
    // An empty name would make the path the Themes folder itself and ".." the folder above it; a
    // separator would reach deeper or elsewhere.
    if (folderName.isEmpty() || folderName != folderName.trimmed() || folderName == QLatin1String(".")
        || folderName == QLatin1String("..") || folderName.contains(QLatin1Char('/'))
        || folderName.contains(QLatin1Char('\\')) || folderName.contains(QChar(u'\0')))
        return refuse(QStringLiteral("\"%1\" is not the name of one theme folder").arg(folderName));
    const QString themes = ThemesPath();
    const QString path = themes + folderName;
    const QFileInfo info(path);
    // Has to come before isDir, which follows links and would accept a link to a folder.
    if (info.isSymLink())
        return refuse(QStringLiteral("%1 is a link, not a theme folder").arg(path));
    if (!info.isDir())
        return refuse(QStringLiteral("%1 is no folder").arg(path));
    // Both sides are compared with links resolved, so a Themes folder reached through a link still
    // works: if it leads to /b/Themes, the theme resolves to /b/Themes/Foo, whose parent equals
    // root. An empty root means Themes does not exist.
    const QString root = QFileInfo(themes).canonicalFilePath();
    if (root.isEmpty() || QFileInfo(info.canonicalFilePath()).path() != root)
        return refuse(QStringLiteral("%1 does not lie directly in %2").arg(path, themes));
    // The path is looked up again after the deletion, so success means that it is really gone.
    if (!DeleteFolder(path) || QFileInfo::exists(path))
        return refuse(QStringLiteral("%1 could not be removed whole").arg(path));
    // A later theme of the same name gets a thumbnail of its own.
    QFile::remove(ThumbnailWorker::ThumbnailFile(ThumbnailWorker::ThumbnailFolder(), folderName));
    return true;
}

void TFrmChangeTheme::btRemoveClick()
{
    const Entry *e = curTi();
    if (!e)
        return;
    // A copy: the queued reload after a theme switch may rebuild the list while the question is
    // open.
    const Entry entry = *e;
    QString text = Lang(QStringLiteral("Delete Theme \"%s\"?"));
    text.replace(QStringLiteral("%s"), entry.name);
    if (!AskYesNo(text))
        return;
    QString error;
    if (!RemoveThemeFolder(entry.folderName, &error))
        ShowMsgBox(Lang(QStringLiteral("The theme could not be removed:")) + QStringLiteral("\r\n") + GetLangDetail(error), 1);
    else if (m_main)
        m_main->ThemeRemoved(entry.folderName);
    // Also after a failure, since part of the folder may be gone by then.
    UpdateList(QString());
}

void TFrmChangeTheme::btImportClick()
{
    const QString file = ChooseFileToOpen(this, Lang(QStringLiteral("Import Package")),
                                          Lang(QStringLiteral("Theme Package")) + QStringLiteral(" (*.vnp);;")
                                              + Lang(QStringLiteral("All")) + QStringLiteral(" (*)"));
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    QString folder;
    // A failed import leaves the list and the selection as they were.
    if (!ImportThemePackage(file, folder))
        return;
    UpdateList(QString());
    // Selects the new theme by the folder name the import gave back; it is shown in the panel but
    // not applied.
    for (int i = 0; i < mThemeList.size(); ++i)
        if (mThemeList.at(i).folderName == folder)
            dg->setCurrentIndex(i);
}

void TFrmChangeTheme::btResetClick()
{
    tbps->setValue(100);
    tbV->setValue(DefaultVolume);
    swMute->setChecked(false);
    // Called directly so that "mute" is written even if the switch was already off and raised no
    // signal. With the global mute on, false is stored first and showGlobalMute then shows the
    // switch as on again without saving.
    swMuteClick();
    showGlobalMute();
}

void TFrmChangeTheme::btURLClick()
{
    TFrmImportURL dialog(this);
    // Blocks the gallery only, as the gallery blocks nothing (the tray).
    dialog.setWindowModality(Qt::WindowModal);
    dialog.exec();
}

void TFrmChangeTheme::btVideoClick()
{
    const QString file = ChooseFileToOpen(this, Lang(QStringLiteral("Select Video File")), VideoFileFilter());
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    TFrmImportVideo dialog(this, file);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.exec();
}

// Runs on a toggle and from btResetClick: saves the state to the selected theme's config.ini at
// once, then passes it to the video window if there is one.
void TFrmChangeTheme::swMuteClick()
{
    if (m_fillingPanel)
        return;
    // The switch colours its thumb by its state itself.
    if (const Entry *e = curTi()) {
        IniStore &store = storeOf(*e);
        store.writeBool(QString::fromLatin1(ThemeSection), QStringLiteral("mute"), swMute->isChecked());
        store.save();
    }
    if (m_main && m_main->videoWindow())
        m_main->videoWindow()->setThemeMute(swMute->isChecked());
}

void TFrmChangeTheme::tbVChange()
{
    if (m_fillingPanel)
        return;
    if (const Entry *e = curTi()) {
        IniStore &store = storeOf(*e);
        // The default given here is the one fillVideoPanel reads with; the two have to agree, or a
        // missing key would show another volume than the one meant.
        store.writeInt(QString::fromLatin1(ThemeSection), QStringLiteral("volume"), tbV->value(), DefaultVolume);
        store.save();
    }
    refreshVideoLabels();
    if (m_main && m_main->videoWindow())
        m_main->videoWindow()->setThemeVolume(tbV->value());
}

// The speed is saved on every step, but the player waits for tmspeed. A quick drag from 100 to 150
// writes each value on the way and sets the rate once, to 1.5, half a second after the last step.
void TFrmChangeTheme::tbpsChange()
{
    if (m_fillingPanel)
        return;
    const Entry *e = curTi();
    if (!e)
        return;
    IniStore &store = storeOf(*e);
    store.writeInt(QString::fromLatin1(ThemeSection), QStringLiteral("speed"), tbps->value(), 100);
    store.save();
    refreshVideoLabels();
    tmspeed->start();
}

void TFrmChangeTheme::tmspeedTimer()
{
    // The timer is single-shot; the stop counts when this is called directly, so that a pending
    // run does not set the rate a second time.
    tmspeed->stop();
    if (m_main && m_main->videoWindow())
        m_main->videoWindow()->setThemeRate(tbps->value() / 100.0);
}

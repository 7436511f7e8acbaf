/*
 * Runs two modal dialogs, one that creates or picks a theme folder and one that prepares a layout
 * for another screen ratio, each wrapped in a free function that returns the outcome. Both fill a
 * device box from the same JSON presets, which are kept as text and parsed again where a value is
 * needed. In the theme dialog a preset or a typed size flows into the ratio text, and OK turns the
 * fields into files on disk. The ratio dialog leaves its result in shared variables instead.
 * IsIniting marks changes the code makes itself, so that the change handlers ignore them.
 */
#include "designer/dialogs/FrmCreateTheme.h"

#include "designer/dialogs/ScreenRatio.h"
#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "foundation/ScreenInfo.h"
#include "foundation/Shell.h"
#include "foundation/ValueText.h"
#include "platform/json/JsonNode.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/CodePage.h"
#include "themes/ProgramConfig.h"
#include "themes/ThemeInfo.h"
#include "platform/os/Chooser.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace designer {

namespace {

// Null for text that does not parse or is no object. The two readers below take null and answer
// with their fallback, so callers pass the result on without a test.
std::unique_ptr<JsonNode> parsePreset(const QByteArray &json)
{
    auto node = JsonNode::parse(json);
    return node && node->isObject() ? std::move(node) : nullptr;
}

// The fallback stands in for a missing node or member only. A member that is present is returned
// as its text, even an empty one, which is why cbbDeviceChange tests the ratio for empty itself.
QString presetText(const JsonNode *node, const char *name, const QString &fallback)
{
    JsonNode *m = node ? node->find(QString::fromLatin1(name)) : nullptr;
    return m ? m->toText() : fallback;
}

int presetInt(const JsonNode *node, const char *name, int fallback)
{
    JsonNode *m = node ? node->find(QString::fromLatin1(name)) : nullptr;
    if (!m)
        return fallback;
    // The range is tested on the double, before the cast, because converting a value outside int's
    // range is undefined. NaN fails the comparison and gives the fallback too. A fraction is cut:
    // 1080.9 becomes 1080, while 0.5 is below 1 and gives the fallback.
    const double v = m->toFloat(fallback);
    return v >= 1 && v <= 9999999 ? int(v) : fallback;
}

} // namespace

QList<QByteArray> ReadDevicePresets()
{
    QList<QByteArray> out;
    QFile file(ResolvePathCase(DesignerStringsPath() + QStringLiteral("device.json")));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const auto doc = JsonNode::parseText(DecodeTextBytes(file.readAll()).text);
    if (!doc || !doc->isArray())
        return out;
    // Entries that are no objects are skipped, so a position in the result can differ from the one
    // in the file. The device boxes therefore keep what they need as item data and never look a
    // preset up by index.
    for (int i = 0; i < doc->count(); ++i)
        if (JsonNode *e = doc->at(i); e && e->isObject())
            out << e->toJson(JsonNode::Format::Compact);
    return out;
}

// ---- New Theme -------------------------------------------------------------------

TFrmCreateTheme::TFrmCreateTheme(QWidget *parent) : TfrmHudBase(parent)
{
    setObjectName(QStringLiteral("FrmCreateTheme"));
    resize(510, 331);
    setCanResize(false);
    auto *column = new QVBoxLayout(layRoot());
    column->setContentsMargins(0, 0, 0, 0);
    auto *form = new QFormLayout;
    m_edtName = new QLineEdit(layRoot());
    m_edtName->setObjectName(QStringLiteral("edtName"));
    m_edtAuthor = new QLineEdit(layRoot());
    m_edtAuthor->setObjectName(QStringLiteral("edtAuthor"));
    m_cbbDevice = new QComboBox(layRoot());
    m_cbbDevice->setObjectName(QStringLiteral("cbbDevice"));
    m_nbw = new QSpinBox(layRoot());
    m_nbw->setObjectName(QStringLiteral("nbw"));
    m_nbw->setRange(100, 9999999);
    m_nbw->setValue(1920);
    m_nbH = new QSpinBox(layRoot());
    m_nbH->setObjectName(QStringLiteral("nbH"));
    // The minimum of 100 also keeps the divisor of defRatio in btOKClick above zero.
    m_nbH->setRange(100, 999999);
    m_nbH->setValue(1080);
    m_edtRatio = new QLineEdit(layRoot());
    m_edtRatio->setObjectName(QStringLiteral("edtRatio"));
    // The order here becomes the order of m_labels, and RefreshLang pairs labels and texts by
    // index: a field added or moved here needs the same change there.
    for (QWidget *w : {static_cast<QWidget *>(m_edtName), static_cast<QWidget *>(m_edtAuthor),
                       static_cast<QWidget *>(m_cbbDevice), static_cast<QWidget *>(m_nbw),
                       static_cast<QWidget *>(m_nbH), static_cast<QWidget *>(m_edtRatio)}) {
        auto *label = new QLabel(layRoot());
        // RefreshLang reaches the field through this buddy to give it its accessible name.
        label->setBuddy(w);
        m_labels << label;
        form->addRow(label, w);
    }
    column->addLayout(form);
    column->addStretch(1);
    auto *buttons = new QHBoxLayout;
    m_btOpen = new QPushButton(layRoot());
    m_btOpen->setObjectName(QStringLiteral("btOpen"));
    m_btOK = new QPushButton(layRoot());
    m_btOK->setObjectName(QStringLiteral("btOK"));
    m_btOK->setDefault(true);
    m_btCancel = new QPushButton(layRoot());
    m_btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(m_btOpen);
    buttons->addStretch(1);
    buttons->addWidget(m_btOK);
    buttons->addWidget(m_btCancel);
    column->addLayout(buttons);

    // Connected after the size boxes got their first values, so setting those ran no handler. The
    // ratio text stays empty until FormShow fills it.
    connect(m_btOK, &QPushButton::clicked, this, &TFrmCreateTheme::btOKClick);
    connect(m_btCancel, &QPushButton::clicked, this, &TFrmCreateTheme::btCancelClick);
    connect(m_btOpen, &QPushButton::clicked, this, &TFrmCreateTheme::btOpenClick);
    connect(m_cbbDevice, &QComboBox::currentIndexChanged, this, [this] { cbbDeviceChange(); });
    connect(m_nbw, &QSpinBox::valueChanged, this, [this] { nbSizeChange(); });
    connect(m_nbH, &QSpinBox::valueChanged, this, [this] { nbSizeChange(); });

    setCaption(QStringLiteral("New Theme"));
    RefreshLang();
    IsIniting = true;
    m_edtName->setText(GetUniqueFolderName(ThemesPath(), Lang(QStringLiteral("NewTheme"))));
    m_edtAuthor->setText(GetComputerNameText());
    InitDevice();
    IsIniting = false;
}

void TFrmCreateTheme::RefreshLang()
{
    // A call before the constructor has made the widgets ends after the base part; m_btOpen stands
    // for them all.
    TfrmHudBase::RefreshLang();
    if (!m_btOpen)
        return;
    const char *const texts[6] = {"Theme Name", "Author", "Device", "Screen Width", "Screen Height", "Screen Ratio"};
    for (int i = 0; i < 6; ++i) {
        // The casts hold because the constructor puts nothing but QLabels into m_labels.
        static_cast<QLabel *>(m_labels[i])->setText(Lang(QString::fromLatin1(texts[i])));
        static_cast<QLabel *>(m_labels[i])->buddy()->setAccessibleName(Lang(QString::fromLatin1(texts[i])));
    }
    m_btOK->setText(Lang(QStringLiteral("OK")));
    m_btCancel->setText(Lang(QStringLiteral("Cancel")));
    m_btOpen->setText(Lang(QStringLiteral("Open Theme")) + QStringLiteral("..."));
}

void TFrmCreateTheme::InitDevice()
{
    // Clearing and filling a combo box moves its current index, which would run cbbDeviceChange.
    // Entry 0 stands for a typed size and carries no data; the presets start at 1, each with its
    // whole JSON text as data.
    const QSignalBlocker block(m_cbbDevice);
    m_cbbDevice->clear();
    m_cbbDevice->addItem(Lang(QStringLiteral("Custom")));
    for (const QByteArray &json : ReadDevicePresets()) {
        const auto node = parsePreset(json);
        m_cbbDevice->addItem(presetText(node.get(), "name", QStringLiteral("NULL")), json);
    }
    m_cbbDevice->setCurrentIndex(0);
}

void TFrmCreateTheme::FormShow()
{
    // Without the flag the first setValue would compute a ratio from the new width and the old
    // height. The ratio is worked out once below, from the values the boxes accepted: a stored
    // width of 50 counts as 100.
    IsIniting = true;
    m_nbw->setValue(SettingIni().readInt(QStringLiteral("device"), QStringLiteral("w"), ScreenWidth()));
    m_nbH->setValue(SettingIni().readInt(QStringLiteral("device"), QStringLiteral("h"), ScreenHeight()));
    m_edtRatio->setText(RatioText(m_nbw->value(), m_nbH->value(), QStringLiteral(":")));
    IsIniting = false;
}

void TFrmCreateTheme::showEvent(QShowEvent *event)
{
    // FormShow is left out while IsShowing is set, so that a further show event does not replace a
    // size the user has typed.
    if (!IsShowing)
        FormShow();
    TfrmHudBase::showEvent(event);
    m_edtName->setFocus();
    m_edtName->selectAll();
}

void TFrmCreateTheme::cbbDeviceChange()
{
    // Going back to the custom entry changes nothing: the size of the last preset stays as a
    // starting point for typing.
    if (IsIniting || m_cbbDevice->currentIndex() <= 0)
        return;
    const auto node = parsePreset(m_cbbDevice->currentData().toByteArray());
    const int w = presetInt(node.get(), "w", 1920);
    const int h = presetInt(node.get(), "h", 1080);
    // Keeps nbSizeChange quiet, so that the ratio is settled once, below, after both numbers are
    // in.
    IsIniting = true;
    m_nbw->setValue(w);
    m_nbH->setValue(h);
    IsIniting = false;
    // A ratio named by the preset wins over the computed one, until the user changes a size and
    // nbSizeChange computes it anew. The fallback reads the boxes rather than w and h, since the
    // boxes may have limited them: a preset width of 50 is used as 100.
    const QString ratio = presetText(node.get(), "ratio", QString()).trimmed();
    m_edtRatio->setText(ratio.isEmpty() ? RatioText(m_nbw->value(), m_nbH->value(), QStringLiteral(":")) : ratio);
}

void TFrmCreateTheme::nbSizeChange()
{
    if (IsIniting)
        return;
    m_edtRatio->setText(RatioText(m_nbw->value(), m_nbH->value(), QStringLiteral(":")));
}

void TFrmCreateTheme::say(const QString &text)
{
    if (message)
        message(text);
    else
        ShowMsgBox(text, 0);
}

void TFrmCreateTheme::btOKClick()
{
    // The cleaned name goes back into the field, so the user sees the name that is really used, or
    // the one that a message below refuses.
    const QString name = SanitizeFileName(m_edtName->text().trimmed());
    m_edtName->setText(name);
    // "." and ".." are no theme names: they name the folders around it.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        say(Lang(QStringLiteral("Please input theme name")));
        m_edtName->setFocus();
        return;
    }
    const QString folder = ThemesPath() + name;
    // A plain file of that name counts as taken as well. The test comes before mkdir, which would
    // fail too but could not tell the user why.
    if (QFileInfo::exists(folder)) {
        say(Lang(QStringLiteral("Theme name already exists")));
        m_edtName->setFocus();
        return;
    }
    // Makes the last level only: the themes folder itself must exist already.
    if (!QDir().mkdir(folder)) {
        say(Lang(QStringLiteral("Can not create folder")) + QStringLiteral(": ") + folder);
        return;
    }
    // Set before the files are written and cleared again if that fails, so that it names a theme
    // only while the folder stands.
    ThemeName = name;
    TvtThemeInfo info;
    info.Clear();
    info.name = name;
    info.ver = QStringLiteral("1.0.0");
    info.verNo = 100;
    info.author = m_edtAuthor->text();
    info.authorURL.clear();
    // Matches the single page in the layout built below; the two must change together.
    info.pageCount = 1;
    info.defaultPage = 0;
    info.description.clear();
    info.defWidth = m_nbw->value();
    info.defHeight = m_nbH->value();
    info.strRatio = m_edtRatio->text().trimmed();
    // Both numbers are ints, so the casts are needed: 1920 by 1080 gives about 1.778, where an
    // integer division would give 1.
    info.defRatio = float(info.defWidth) / float(info.defHeight);
    QString error;
    // With a layout of one empty page, the layout the first save writes: a
    // new theme then opens without a report of a missing layout file.
    JsonNode layout(JsonNode::Kind::Object);
    layout.addObject(QStringLiteral("layout"))
        ->addObject(QStringLiteral("pages"))
        ->addObject(QStringLiteral("page1"))
        ->addArray(QStringLiteral("controls"));
    // The layout is not tried once the info file has failed, so a message from the first failure
    // is not overwritten by a second.
    if (!info.SaveToFile(folder + QStringLiteral("/theme.vnt"), &error) ||
        !layout.saveFile(folder + QStringLiteral("/layout.jui"), &error)) {
        say(error);
        // mkdir succeeded above, so the folder is new and removing it with its contents takes no
        // older theme away. It also frees the name for another try with OK, as the dialog stays
        // open.
        QDir(folder).removeRecursively();
        ThemeName.clear();
        return;
    }
    accept();
}

void TFrmCreateTheme::btOpenClick()
{
    const QString file = ChooseOpenFile(this, Lang(QStringLiteral("Open Theme")), ThemesPath(),
                                        QStringLiteral("Vantora Theme (*.vnt)"));
    if (file.isEmpty())
        return;
    // The file only serves to find its folder; its contents are not read here. A file of another
    // name is ignored without a message, and upper or lower case does not matter.
    const QFileInfo info(file);
    if (info.fileName().trimmed().compare(QLatin1String("theme.vnt"), Qt::CaseInsensitive) != 0)
        return;
    const QString folder = info.absoluteDir().dirName();
    // Only a theme of the themes folder can be opened (and saved) by name.
    const bool inThemes = QFileInfo(info.absolutePath()).canonicalPath() ==
                          QFileInfo(ThemesPath()).canonicalFilePath();
    // The folder is compared one level up: for Blue/theme.vnt in the themes folder, the name is
    // Blue and the path compared is the themes folder. Both sides are resolved through symbolic
    // links, so a theme folder that is a link to some other place does not match.
    if (!inThemes || !IsThemeFolderName(folder)) {
        say(Lang(QStringLiteral("Only themes in the folder %1 can be opened.")).arg(ThemesPath()));
        return;
    }
    ThemeName = folder;
    accept();
}

void TFrmCreateTheme::btCancelClick()
{
    isClosing = true;
    reject();
}

// ---- New ratio ------------------------------------------------------------------

TFrmNewRatio::TFrmNewRatio(QWidget *parent) : TfrmHudBase(parent)
{
    setObjectName(QStringLiteral("FrmNewRatio"));
    resize(464, 297);
    auto *column = new QVBoxLayout(layRoot());
    column->setContentsMargins(0, 0, 0, 0);
    m_cbbDevice = new QComboBox(layRoot());
    m_cbbDevice->setObjectName(QStringLiteral("cbbDevice"));
    column->addWidget(m_cbbDevice);
    auto *row = new QHBoxLayout;
    m_lbRatio = new QLabel(layRoot());
    // At least 1: a ratio of 0 names no layout and divides by zero later.
    m_nbw = new QSpinBox(layRoot());
    m_nbw->setObjectName(QStringLiteral("nbw"));
    m_nbw->setRange(1, 99999);
    m_nbw->setValue(16);
    m_nbh = new QSpinBox(layRoot());
    m_nbh->setObjectName(QStringLiteral("nbh"));
    m_nbh->setRange(1, 99999);
    m_nbh->setValue(9);
    row->addWidget(m_lbRatio);
    row->addWidget(m_nbw);
    row->addWidget(new QLabel(QStringLiteral(":"), layRoot()));
    row->addWidget(m_nbh);
    column->addLayout(row);
    column->addStretch(1);
    auto *buttons = new QHBoxLayout;
    m_btOK = new QPushButton(layRoot());
    m_btOK->setObjectName(QStringLiteral("btOK"));
    m_btOK->setDefault(true);
    m_btCancel = new QPushButton(layRoot());
    m_btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addStretch(1);
    buttons->addWidget(m_btOK);
    buttons->addWidget(m_btCancel);
    column->addLayout(buttons);

    connect(m_btOK, &QPushButton::clicked, this, &TFrmNewRatio::btOKClick);
    connect(m_btCancel, &QPushButton::clicked, this, [this] {
        isClosing = true;
        reject();
    });
    connect(m_cbbDevice, &QComboBox::currentIndexChanged, this, [this] { cbbDeviceChange(); });

    setCaption(QStringLiteral("Create new screen ratio"));
    RefreshLang();
    InitDevices();
}

void TFrmNewRatio::RefreshLang()
{
    TfrmHudBase::RefreshLang();
    if (!m_btOK)
        return;
    m_btOK->setText(Lang(QStringLiteral("OK")));
    m_btCancel->setText(Lang(QStringLiteral("Cancel")));
    static_cast<QLabel *>(m_lbRatio)->setText(Lang(QStringLiteral("Screen ratio")));
    m_nbw->setAccessibleName(Lang(QStringLiteral("Ratio width")));
    m_nbh->setAccessibleName(Lang(QStringLiteral("Ratio height")));
}

void TFrmNewRatio::InitDevices()
{
    IsIniting = true;
    {
        // Limited to this block, so that signals are on again before IsIniting is cleared. The
        // item data is the ratio text alone, which is all that cbbDeviceChange needs.
        const QSignalBlocker block(m_cbbDevice);
        m_cbbDevice->clear();
        m_cbbDevice->addItem(Lang(QStringLiteral("Custom screen ratio")));
        for (const QByteArray &json : ReadDevicePresets()) {
            const auto node = parsePreset(json);
            // A preset without a ratio is still listed, with nothing between the brackets;
            // choosing it sets 1 : 1.
            const QString ratio = presetText(node.get(), "ratio", QString());
            m_cbbDevice->addItem(presetText(node.get(), "name", QStringLiteral("NULL")) + QStringLiteral(" (") +
                                     ratio + QLatin1Char(')'),
                                 ratio);
        }
        m_cbbDevice->setCurrentIndex(0);
    }
    IsIniting = false;
}

void TFrmNewRatio::cbbDeviceChange()
{
    if (IsIniting || m_cbbDevice->currentIndex() <= 0)
        return;
    const QString ratio = m_cbbDevice->currentData().toString();
    // Splits at the first colon and allows blanks around the numbers: "21 : 9" gives 21 and 9.
    // "21.5:9" has no whole number on the left, so it gives 1 and 9. Without a colon both flags
    // stay false.
    const int sep = ratio.indexOf(QLatin1Char(':'));
    bool okW = false, okH = false;
    const int w = sep < 0 ? 0 : ratio.left(sep).trimmed().toInt(&okW);
    const int h = sep < 0 ? 0 : ratio.mid(sep + 1).trimmed().toInt(&okH);
    // The boxes' minimum keeps a missing or broken part at 1.
    m_nbw->setValue(okW ? w : 0);
    m_nbh->setValue(okH ? h : 0);
}

void TFrmNewRatio::btOKClick()
{
    // The numbers are used as entered, not reduced: 16 and 9 name layout_16x9.jui, 32 and 18 name
    // layout_32x18.jui, a separate layout.
    const QString name = QStringLiteral("layout_%1x%2.jui").arg(m_nbw->value()).arg(m_nbh->value());
    CurLayoutFileName = name;
    CurLayoutFile = CurThemePath() + name;
    // A layout of that ratio made before is kept: the designer opens it.
    if (!QFileInfo::exists(CurLayoutFile) && MayWriteInThemeFolder(CurThemePath(), CurLayoutFile))
        vt::os::CopyFileAtomic(CurThemePath() + QStringLiteral("layout.jui"), CurLayoutFile);
    accept();
}

QString AskNewTheme(QWidget *parent)
{
    // exec runs its own event loop, in which the parent may be destroyed and take the dialog
    // along. The QPointer is null then, so the name stays empty and the delete does nothing.
    QPointer<TFrmCreateTheme> dialog = new TFrmCreateTheme(parent);
    // With this attribute on, exec would delete the dialog as it ends, and ThemeName could no
    // longer be read. The delete below takes its place.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const bool ok = dialog->exec() == QDialog::Accepted;
    const QString name = dialog ? dialog->ThemeName : QString();
    delete dialog.data();
    // The name comes from a created theme and from a picked one alike; the caller cannot tell
    // which it was.
    return ok ? name : QString();
}

bool AskNewRatio(QWidget *parent)
{
    // Held and freed as in AskNewTheme, though nothing is read from the dialog after exec: its
    // result is in the shared layout variables.
    QPointer<TFrmNewRatio> dialog = new TFrmNewRatio(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const bool ok = dialog->exec() == QDialog::Accepted;
    delete dialog.data();
    return ok;
}

} // namespace designer

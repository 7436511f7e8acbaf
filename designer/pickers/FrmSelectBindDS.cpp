/*
 * Lets the user compose a bound text from the tags of the data sources and carries every edit to
 * the target field at once. The box at the top holds the working text: tags, icons, spaces and
 * typing all change it, and its change signal copies it to the target and renews the preview. The
 * chosen source determines a catalogue file, which fills the tag tree, and together with the
 * target object whether icons are offered. The target has to be set before showing, since showing
 * decides by it whether the lists are rebuilt. The window is hidden rather than closed, so its
 * lists and loaded catalogues last until the next opening.
 */
#include "designer/pickers/FrmSelectBindDS.h"

#include "datasources/DataSource.h"
#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "foundation/ValueText.h"
#include "platform/ini/IniDocument.h"
#include "scene/KindRegistry.h"
#include "scene/YObjectBase.h"
#include "scene/controls/VtImage.h"
#include "themes/ProgramConfig.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace designer {

namespace {

// Empty again once the window is deleted, for instance along with its parent; ShowSelectBindDS
// then creates another.
QPointer<TFrmSelectBindDS> &pickerSlot()
{
    static QPointer<TFrmSelectBindDS> slot;
    return slot;
}

// The section is named with the placeholder still in it. UpdateTagList compares against this text
// and turns the one section into a group for each day.
const QString ForecastSection = QStringLiteral("Forecasts Day %s");

// "%s" of a catalogue line replaced by the day number.
QString withDay(const QString &text, int day)
{
    // A copy, since replace changes the string it is called on. Every "%s" is filled: "Forecasts
    // Day %s" with 3 becomes "Forecasts Day 3".
    QString out = text;
    return out.replace(QLatin1String("%s"), QString::number(day));
}

QRect workArea(const QWidget *w)
{
    // The fixed rectangle serves only when there is no screen at all.
    QScreen *s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1280, 800);
}

} // namespace

TFrmSelectBindDS::TFrmSelectBindDS(SourceList sources, QWidget *parent)
    : TFrmPopupHudBase(parent), m_sources(std::move(sources))
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("FrmSelectBindDS"));
    resize(595, 663);

    auto *column = new QVBoxLayout(layRoot());
    column->setContentsMargins(0, 0, 0, 0);
    m_mm = new QPlainTextEdit(layRoot());
    m_mm->setObjectName(QStringLiteral("mm"));
    m_mm->setAccessibleName(Lang(QStringLiteral("Bound text")));
    m_mm->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_mm->setTabChangesFocus(true);
    m_mm->setMaximumHeight(90);
    column->addWidget(m_mm);
    m_lbpre = new QLabel(layRoot());
    m_lbpre->setObjectName(QStringLiteral("lbpre"));
    m_lbpre->setStyleSheet(QStringLiteral("color: lime;"));
    m_lbpre->setWordWrap(true);
    column->addWidget(m_lbpre);
    auto *buttons = new QHBoxLayout;
    m_btclear = new QPushButton(layRoot());
    m_btAddSpace = new QPushButton(layRoot());
    m_btundo = new QPushButton(layRoot());
    m_btnFullScreen = new QPushButton(layRoot());
    m_btnRefresh = new QPushButton(layRoot());
    for (QPushButton *b : {m_btclear, m_btAddSpace, m_btundo})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_btnFullScreen);
    buttons->addWidget(m_btnRefresh);
    column->addLayout(buttons);

    auto *lists = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_lblDS = new QLabel(layRoot());
    m_lstDS = new QListWidget(layRoot());
    m_lstDS->setObjectName(QStringLiteral("lstDS"));
    m_lstDS->setFixedWidth(110);
    left->addWidget(m_lblDS);
    left->addWidget(m_lstDS);
    lists->addLayout(left);
    auto *right = new QVBoxLayout;
    m_lbTag = new QLabel(layRoot());
    m_edtSearch = new QLineEdit(layRoot());
    m_edtSearch->setObjectName(QStringLiteral("edtSearch"));
    m_edtSearch->setAccessibleName(Lang(QStringLiteral("Search tags")));
    m_edtSearch->setClearButtonEnabled(true);
    m_tvTag = new QTreeWidget(layRoot());
    m_tvTag->setObjectName(QStringLiteral("tvTag"));
    m_tvTag->setColumnCount(3);
    m_tvTag->setHeaderHidden(true);
    m_tvTag->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_lboxImg = new QListWidget(layRoot());
    m_lboxImg->setObjectName(QStringLiteral("lboxImg"));
    m_lboxImg->setIconSize(QSize(64, 64));
    m_lboxImg->hide();
    right->addWidget(m_lbTag);
    right->addWidget(m_edtSearch);
    right->addWidget(m_lboxImg);
    right->addWidget(m_tvTag, 1);
    lists->addLayout(right, 1);
    column->addLayout(lists, 1);

    // Each change of the search text starts the timer afresh, so the tree is rebuilt once typing
    // has paused for half a second and not for each letter.
    m_tmSearch = new QTimer(this);
    m_tmSearch->setObjectName(QStringLiteral("tmSearch"));
    m_tmSearch->setInterval(500);
    m_tmSearch->setSingleShot(true);

    // SetTarget silences this while it loads the box, so that loading is not taken for an edit.
    connect(m_mm, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_silenced)
            mmChange();
    });
    connect(m_edtSearch, &QLineEdit::textChanged, m_tmSearch, qOverload<>(&QTimer::start));
    connect(m_tmSearch, &QTimer::timeout, this, [this] { UpdateTagList(m_edtSearch->text()); });
    connect(m_lstDS, &QListWidget::currentRowChanged, this, [this] { lstDSChange(); });
    connect(m_tvTag, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { tvTagClick(item); });
    connect(m_lboxImg, &QListWidget::itemClicked, this, &TFrmSelectBindDS::lboxImgItemClick);
    // The current item may be null here, unlike with a mouse click; both handlers return on null.
    ChooseOnEnter(m_tvTag, [this] { tvTagClick(m_tvTag->currentItem()); });
    ChooseOnEnter(m_lboxImg, [this] { lboxImgItemClick(m_lboxImg->currentItem()); });
    connect(m_btclear, &QPushButton::clicked, this, &TFrmSelectBindDS::btclearClick);
    connect(m_btAddSpace, &QPushButton::clicked, this, &TFrmSelectBindDS::btAddSpaceClick);
    connect(m_btundo, &QPushButton::clicked, this, &TFrmSelectBindDS::btundoClick);
    connect(m_btnFullScreen, &QPushButton::clicked, this, &TFrmSelectBindDS::btnFullScreenClick);
    connect(m_btnRefresh, &QPushButton::clicked, this, &TFrmSelectBindDS::btnRefreshClick);

    setCaption(QStringLiteral("Select from DataSource"));
    RefreshLang();
}

TFrmSelectBindDS::~TFrmSelectBindDS() = default;

void TFrmSelectBindDS::RefreshLang()
{
    TFrmPopupHudBase::RefreshLang();
    if (!m_btnRefresh)
        return;
    m_btnFullScreen->setText(getlang(QStringLiteral("Full Screen")));
    m_lblDS->setText(getlang(QStringLiteral("DataSource list")));
    m_lbTag->setText(getlang(QStringLiteral("Data Tags (Click DataTag to add)")));
    m_btnRefresh->setText(getlang(QStringLiteral("Refresh")));
    m_btclear->setText(Lang(QStringLiteral("Clear")));
    m_btAddSpace->setText(Lang(QStringLiteral("Add space")));
    m_btundo->setText(Lang(QStringLiteral("Undo")));
}

// A memo takes precedence over a line edit when both are passed. The other pointer is cleared, so
// mmChange writes to one field only.
void TFrmSelectBindDS::SetTarget(QLineEdit *edit, QPlainTextEdit *memo, QObject *object)
{
    obj = object;
    m_silenced = true;
    if (memo) {
        mmoText = memo;
        edt = nullptr;
        m_mm->setPlainText(memo->toPlainText());
    } else {
        edt = edit;
        mmoText = nullptr;
        m_mm->setPlainText(edit ? edit->text() : QString());
    }
    // With the caret at the end, the first tag clicked is appended to the existing text.
    m_mm->moveCursor(QTextCursor::End);
    m_silenced = false;
    // The load itself was silenced, so the preview is made here once. An empty text only clears
    // it.
    if (!m_mm->toPlainText().isEmpty())
        mmChange();
    else
        m_lbpre->clear();
}

void TFrmSelectBindDS::showEvent(QShowEvent *event)
{
    TFrmPopupHudBase::showEvent(event);
    FormShow();
}

void TFrmSelectBindDS::FormShow()
{
    const QList<TvtDataSource *> sources = m_sources ? m_sources() : QList<TvtDataSource *>();
    // The class of the object matters because fillIcons offers icons for image objects only.
    // Another object of the same class can use the lists as they stand.
    const bool sameClass = lastObj && obj && lastObj->metaObject() == obj->metaObject();
    // Nothing is rebuilt when the number of sources and the class are unchanged, which keeps the
    // user's source, search and open groups. btnRefreshClick resets isShowed to get past this.
    if (isShowed && m_lstDS->count() == sources.size() && (sameClass || (!lastObj && !obj)))
        return;
    lastObj = obj;
    isShowed = true;
    {
        // Blocked so that clearing the list and setting the row do not each rebuild the tags;
        // lstDSChange below does it once.
        const QSignalBlocker block(m_lstDS);
        m_lstDS->clear();
        for (TvtDataSource *ds : sources) {
            // The lower-case name is more than a label: tvTagClick writes this text into the tag.
            auto *item = new QListWidgetItem(ds->objectName().toLower(), m_lstDS);
            // Stored as a plain QObject pointer, which selectedSource casts back.
            item->setData(Qt::UserRole, QVariant::fromValue<QObject *>(ds));
        }
        if (m_lstDS->count() > 0)
            m_lstDS->setCurrentRow(0);
    }
    lstDSChange();
}

TvtDataSource *TFrmSelectBindDS::selectedSource() const
{
    QListWidgetItem *item = m_lstDS->currentItem();
    return item ? qobject_cast<TvtDataSource *>(item->data(Qt::UserRole).value<QObject *>()) : nullptr;
}

void TFrmSelectBindDS::lstDSChange()
{
    UpdateTagList(m_edtSearch->text());
}

IniDocument *TFrmSelectBindDS::catalogueOf(const QString &typeName)
{
    // A catalogue is read once for each type and then served from iniList, which shares ownership
    // of it; callers get a bare pointer and must not delete it.
    if (auto found = iniList.constFind(typeName); found != iniList.constEnd())
        return found->get();
    const QString file = ResolvePathCase(DesignerStringsPath() + typeName + QStringLiteral(".ini"));
    // A missing file is not remembered, so it is looked for again at the next request.
    if (typeName.isEmpty() || !QFileInfo(file).isFile())
        return nullptr;
    auto doc = std::make_shared<IniDocument>();
    doc->load(file);
    iniList.insert(typeName, doc);
    return doc.get();
}

void TFrmSelectBindDS::fillIcons(TvtDataSource *source)
{
    m_lboxImg->clear();
    // 0 means no icons, 1 the weather icons and 2 the single shortcut icon; the visibility and
    // height below follow from it.
    m_imgKind = 0;
    const bool picture = qobject_cast<vt::scene::TvtImage *>(obj.data()) != nullptr;
    const QString type = source ? vt::scene::KindRegistry::TypeNameOf(source) : QString();
    const QString preview = Lang(QStringLiteral("Preview")) + QStringLiteral(": ");
    // This reads source without a test. It is called only after the type has matched, and without
    // a source the type is empty and matches neither name.
    auto add = [&](const QString &label, const QString &desc, const QString &fallbackPicture) {
        const QString value = source->GetLabel(label);
        auto *item = new QListWidgetItem(label, m_lboxImg);
        item->setData(TFrmSelectBindDS::DescRole, desc + QLatin1Char('\n') + preview + value);
        item->setToolTip(item->data(TFrmSelectBindDS::DescRole).toString());
        item->setData(Qt::UserRole, QVariant::fromValue<QObject *>(source));
        // A label without a value shows the fallback picture; with a value, the picture is looked
        // up among the theme's files.
        const QString pic = value.isEmpty() ? fallbackPicture : ThemeFileToRead(ThemeRead::Picture, value);
        if (!pic.isEmpty())
            item->setIcon(QIcon(pic));
    };
    if (picture && SameTextTrim(type, QStringLiteral("WeatherData"))) {
        const QString sun = ResPath() + QStringLiteral("Images/Weather/sun.png");
        add(QStringLiteral("curWeatherIconPath"), Lang(QStringLiteral("Current weather icon path")), sun);
        // Together with the current weather this makes 16 icons, the labels running from
        // weatherIconPath1 to weatherIconPath15.
        for (int day = 1; day <= 15; ++day)
            add(QStringLiteral("weatherIconPath%1").arg(day),
                Lang(QStringLiteral("The %s day of the weather icon path")).replace(QLatin1String("%s"),
                                                                                   QString::number(day)),
                sun);
        m_imgKind = 1;
    } else if (picture && SameTextTrim(type, QStringLiteral("ShortcutData"))) {
        add(QStringLiteral("Icon"), Lang(QStringLiteral("Shortcut icon path")), QString());
        m_imgKind = 2;
    }
    m_lboxImg->setVisible(m_imgKind != 0);
    // The weather list takes half the parent's height less 100, but at least 130: a height of 600
    // gives 200, while 400 would give 100 and is raised to 130.
    if (m_imgKind == 2)
        m_lboxImg->setFixedHeight(130);
    else if (m_imgKind == 1)
        m_lboxImg->setFixedHeight(std::max(130, m_tvTag->parentWidget()->height() / 2 - 100));
}

void TFrmSelectBindDS::UpdateTagList(const QString &searchText)
{
    // A search still waiting would only repeat this rebuild.
    m_tmSearch->stop();
    const QString key = searchText.trimmed().toLower();
    m_tvTag->clear();
    TvtDataSource *source = selectedSource();
    // Runs before the test for a source, so the icons of the previous one disappear even when none
    // is selected.
    fillIcons(source);
    if (!source)
        return;
    IniDocument *ini = catalogueOf(vt::scene::KindRegistry::TypeNameOf(source));
    if (!ini)
        return;
    const QString preview = Lang(QStringLiteral("Preview")) + QStringLiteral(": ");
    // Switched off only after the early returns above, so that it is always switched on again at
    // the end.
    m_tvTag->setUpdatesEnabled(false);
    // Adds one group with the tags that pass the search. Day 0 stands for an ordinary section; a
    // larger day is filled in wherever a line has "%s". The group is made before its lines are
    // read, so it stays in the tree even when no tag matches.
    auto addGroup = [&](const QString &section, const QString &groupText, int day) {
        auto *group = new QTreeWidgetItem(m_tvTag, QStringList{groupText});
        group->setData(0, KindRole, QStringLiteral("group"));
        group->setFirstColumnSpanned(true);
        for (const QString &line : ini->sectionLines(section)) {
            // A catalogue line reads name=description and is split at the first equals sign. Lines
            // without one are passed over, as are names that are empty or begin with "//" or ";".
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            const QString name = line.left(eq).trimmed();
            if (name.isEmpty() || name.startsWith(QLatin1String("//")) || name.startsWith(QLatin1Char(';')))
                continue;
            const QString descText = line.mid(eq + 1);
            const QString tag = day > 0 ? withDay(name, day) : name;
            // The description is translated with its placeholder still in place, so one entry
            // serves all days; then the day is filled in and the finished text goes through Lang
            // as well.
            const QString desc = day > 0 ? Lang(withDay(getlang(descText), day)) : getlang(descText);
            // The search ignores case and needs a match in either the tag or its description. An
            // empty key lets everything through.
            if (!key.isEmpty() && !tag.toLower().contains(key) && !desc.toLower().contains(key))
                continue;
            // The value is read from the source now and does not change until the tree is rebuilt.
            const QString value = preview + source->GetLabel(tag);
            auto *node = new QTreeWidgetItem(group, QStringList{tag, desc, value});
            node->setData(0, KindRole, QStringLiteral("tag"));
            node->setData(0, DescRole, desc);
            node->setData(0, ValueRole, value);
            node->setToolTip(0, desc);
        }
        // Groups start closed, but open during a search so that the matches can be seen.
        group->setExpanded(!key.isEmpty());
    };
    for (const QString &section : ini->sectionNames()) {
        if (SameTextTrim(section, QStringLiteral("cmd")))
            continue;
        if (SameTextTrim(section, ForecastSection)) {
            // One catalogue section becomes 15 groups, each with the same lines and its own day
            // number.
            for (int day = 1; day <= 15; ++day)
                addGroup(section, withDay(getlang(section), day), day);
        } else {
            addGroup(section, getlang(section), 0);
        }
    }
    m_tvTag->setUpdatesEnabled(true);
}

void TFrmSelectBindDS::insertAtCaret(const QString &text)
{
    // Straight into the box, replacing its selection: the clipboard is the
    // user's and stays as it was.
    // One step of its own for Undo.
    QTextCursor cursor = m_mm->textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    // The changed cursor has to be handed back to the box; it then stands behind the inserted
    // text, and the next tag follows there.
    m_mm->setTextCursor(cursor);
}

void TFrmSelectBindDS::tvTagClick(QTreeWidgetItem *item)
{
    QListWidgetItem *source = m_lstDS->currentItem();
    if (!item || !source)
        return;
    // An item without a parent is a group: a click opens or closes it and inserts nothing.
    if (!item->parent()) {
        item->setExpanded(!item->isExpanded());
        return;
    }
    // The source "weather" and the tag "temp" give "${weather.temp}".
    insertAtCaret(QStringLiteral("${") + source->text() + QLatin1Char('.') + item->text(0) + QLatin1Char('}'));
}

void TFrmSelectBindDS::lboxImgItemClick(QListWidgetItem *item)
{
    if (!item || (!edt && !mmoText))
        return;
    auto *source = qobject_cast<TvtDataSource *>(item->data(Qt::UserRole).value<QObject *>());
    if (!source)
        return;
    // Replaces the whole text instead of inserting, as an image takes one icon path. The box's
    // change signal then carries it to the target.
    m_mm->setPlainText(QStringLiteral("${") + source->objectName() + QLatin1Char('.') + item->text() + QLatin1Char('}'));
}

void TFrmSelectBindDS::mmChange()
{
    const QString text = m_mm->toPlainText();
    // Written only when the text differs: setting the same text again would move the field's caret
    // and make it signal a change.
    if (mmoText && mmoText->toPlainText() != text)
        mmoText->setPlainText(text);
    if (edt && edt->text() != text)
        edt->setText(text);
    // The preview needs a theme object, as that is what resolves the tags in the text.
    if (vt::scene::YObjectBase *base = obj ? vt::scene::GetYObjectBase(obj) : nullptr)
        m_lbpre->setText(Lang(QStringLiteral("Preview")) + QStringLiteral(": ") + base->ParseAllTags(text));
}

void TFrmSelectBindDS::btAddSpaceClick()
{
    insertAtCaret(QStringLiteral(" "));
}

void TFrmSelectBindDS::btclearClick()
{
    m_mm->clear();
}

void TFrmSelectBindDS::btundoClick()
{
    m_mm->undo();
}

void TFrmSelectBindDS::btnFullScreenClick()
{
    const QRect area = workArea(this);
    // The window grows from the left edge of the work area to the anchor, so the anchor stays
    // visible: from 0 with an anchor at 900 it is 900 wide. An anchor at or left of that edge
    // gives the full width.
    setGeometry(area.left(), area.top(), anchorX > area.left() ? anchorX - area.left() : area.width(),
                area.height());
}

void TFrmSelectBindDS::btnRefreshClick()
{
    // This starts the search timer, but the rebuild through FormShow stops it again in
    // UpdateTagList.
    m_edtSearch->clear();
    // Forces FormShow past its early return.
    isShowed = false;
    m_lstDS->clear();
    FormShow();
}

void TFrmSelectBindDS::FormDeactivate()
{
    // Hidden, kept for the next opening.
    if (isVisible())
        hide();
}

TFrmSelectBindDS *FrmSelectBindDS()
{
    return pickerSlot().data();
}

TFrmSelectBindDS *ShowSelectBindDS(QWidget *anchor, QLineEdit *edit, QPlainTextEdit *memo, QObject *object,
                                   const TFrmSelectBindDS::SourceList &sources)
{
    QPointer<TFrmSelectBindDS> &slot = pickerSlot();
    // The supplier of sources and the parent window are used only on creation; later calls reuse
    // the existing window with the ones it has.
    if (!slot)
        slot = new TFrmSelectBindDS(sources, anchor ? anchor->window() : nullptr);
    TFrmSelectBindDS *picker = slot.data();
    // Comes before showing, because FormShow compares this object with the previous one.
    picker->SetTarget(edit, memo, object);
    picker->isClosing = false;
    // A window already visible gets no show event, so its lists are checked directly.
    if (picker->isVisible())
        picker->FormShow();
    else
        picker->show();
    // Placed after showing: the first showing centres a dialog.
    if (anchor) {
        const QRect area = workArea(anchor);
        const int x = anchor->mapToGlobal(QPoint(0, 0)).x();
        // Two fifths of the work area, ending at the anchor's left edge: an area 1920 wide gives
        // 768, and an anchor at 1500 puts the left edge at 732.
        const int width = int(std::nearbyint(area.width() * 0.4));
        // Kept for btnFullScreenClick, which stretches the window up to this edge.
        picker->anchorX = x;
        picker->setGeometry(x - width, area.top(), width, area.height());
    }
    picker->raise();
    picker->activateWindow();
    return picker;
}

} // namespace designer

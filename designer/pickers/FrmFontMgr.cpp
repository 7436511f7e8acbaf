/*
 * Lists the private fonts registered for the current theme and lets the user try, import and
 * remove them. The registered list is the source: each showing refills the widget from it, and
 * each item carries its family and file as data. Choosing an item reports both to the listener,
 * while restoring reports the remembered family with an empty file. There is one window, held in a
 * static slot, and it closes when it loses activation unless an operation has marked it busy.
 */
#include "designer/pickers/FrmFontMgr.h"

#include "foundation/Lang.h"
#include "foundation/MsgBox.h"
#include "foundation/Paths.h"
#include "foundation/ThemeFonts.h"
#include "platform/os/AtomicFile.h"
#include "themes/ProgramConfig.h"
#include "platform/os/Chooser.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

namespace designer {

namespace {

// The QPointer turns null when the window is deleted, and ShowFontMgr then makes a new one.
QPointer<TfrmFontMgr> &managerSlot()
{
    static QPointer<TfrmFontMgr> slot;
    return slot;
}

QString fontsFolder()
{
    return CurThemeFile(QStringLiteral("Fonts"));
}

// The family and file of each registered font, in order.
QList<QPair<QString, QString>> privateFonts()
{
    QList<QPair<QString, QString>> out;
    for (const QString &line : PrivateFontList()) {
        // Split at the first equals sign, so a path may contain more of them: "Foo=/a/b=c.ttf"
        // gives "Foo" and "/a/b=c.ttf". A line without the sign, or with nothing before it, is
        // dropped.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            out.append({line.left(eq), line.mid(eq + 1)});
    }
    return out;
}

} // namespace

TfrmFontMgr::TfrmFontMgr(QWidget *parent) : TfrmHudBase(parent)
{
    setObjectName(QStringLiteral("frmFontMgr"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    resize(386, 307);
    auto *column = new QVBoxLayout(layRoot());
    column->setContentsMargins(0, 0, 0, 0);
    m_lboxFont = new QListWidget(layRoot());
    m_lboxFont->setObjectName(QStringLiteral("lboxFont"));
    column->addWidget(m_lboxFont, 1);
    auto *buttons = new QHBoxLayout;
    m_btImport = new QPushButton(layRoot());
    m_btImport->setObjectName(QStringLiteral("btImport"));
    m_btDel = new QPushButton(layRoot());
    m_btDel->setObjectName(QStringLiteral("btDel"));
    m_btClear = new QPushButton(layRoot());
    m_btClear->setObjectName(QStringLiteral("btClear"));
    m_btnCancel = new QPushButton(layRoot());
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {m_btImport, m_btDel, m_btClear})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_btnCancel);
    column->addLayout(buttons);

    connect(m_lboxFont, &QListWidget::currentRowChanged, this, [this] { lboxFontChange(); });
    connect(m_lboxFont, &QListWidget::itemDoubleClicked, this, [this] { close(); });
    connect(m_btImport, &QPushButton::clicked, this, &TfrmFontMgr::btImportClick);
    connect(m_btDel, &QPushButton::clicked, this, &TfrmFontMgr::btDelClick);
    connect(m_btClear, &QPushButton::clicked, this, &TfrmFontMgr::btClearClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmFontMgr::btnCancelClick);

    setCaption(QStringLiteral("Custom Font Manager"));
    RefreshLang();
    lboxFontChange();
}

TfrmFontMgr::~TfrmFontMgr() = default;

void TfrmFontMgr::RefreshLang()
{
    TfrmHudBase::RefreshLang();
    // The cancel button is created last of the four, so this one test covers them all.
    if (!m_btnCancel)
        return;
    m_btImport->setText(Lang(QStringLiteral("Import")));
    m_btDel->setText(Lang(QStringLiteral("Delete")));
    m_btClear->setText(Lang(QStringLiteral("Clear")));
    m_btnCancel->setText(Lang(QStringLiteral("Cancel")));
}

QString TfrmFontMgr::RootPath()
{
    return CurThemePath();
}

// The label shortens a path below the theme's root: with the root "/t/", family "Foo" in
// "/t/Fonts/x.ttf" reads "Foo   [Fonts/x.ttf]". The item's data keeps the full path as passed,
// because import and deletion work with that and not with the label.
QListWidgetItem *TfrmFontMgr::AddFontItem(const QString &family, const QString &file)
{
    const QString root = RootPath();
    QString shown = QDir::fromNativeSeparators(file);
    if (!root.isEmpty() && shown.startsWith(root, Qt::CaseInsensitive))
        shown = shown.mid(root.size());
    auto *item = new QListWidgetItem(family + QStringLiteral("   [") + shown + QLatin1Char(']'), m_lboxFont);
    item->setData(FileRole, file);
    item->setData(FamilyRole, family);
    item->setToolTip(file);
    return item;
}

void TfrmFontMgr::InitList()
{
    m_lboxFont->setUpdatesEnabled(false);
    {
        // Signals are blocked while the list is emptied and refilled, or a change of the current
        // row could try a font on the text. The call to lboxFontChange below then brings the
        // buttons up to date once.
        const QSignalBlocker block(m_lboxFont);
        m_lboxFont->clear();
        for (const auto &[family, file] : privateFonts())
            AddFontItem(family, file);
    }
    m_lboxFont->setUpdatesEnabled(true);
    lboxFontChange();
}

void TfrmFontMgr::showEvent(QShowEvent *event)
{
    TfrmHudBase::showEvent(event);
    InitList();
}

void TfrmFontMgr::lboxFontChange()
{
    QListWidgetItem *item = m_lboxFont->currentItem();
    m_btDel->setEnabled(item != nullptr);
    m_btClear->setEnabled(m_lboxFont->count() > 0);
    // Without a current item the listener hears nothing; giving the text its family back is left
    // to restoreFont.
    if (item && OnCustomFontChanged)
        OnCustomFontChanged(item->data(FamilyRole).toString(), item->data(FileRole).toString());
}

bool TfrmFontMgr::isPrivateFamily(const QString &family) const
{
    if (family.isEmpty())
        return false;
    for (const auto &entry : privateFonts())
        if (entry.first.compare(family, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TfrmFontMgr::isInThemeFonts(const QString &file)
{
    // The canonical path is empty for a file that does not exist, so a missing file or folder
    // counts as outside. The added slash keeps a neighbour such as "Fonts2/x.ttf" from matching
    // "Fonts".
    const QString folder = QFileInfo(fontsFolder()).canonicalFilePath();
    const QString path = QFileInfo(file).canonicalFilePath();
    return !folder.isEmpty() && !path.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

void TfrmFontMgr::say(const QString &text)
{
    if (message)
        message(text);
    else
        ShowMsgBox(text, 1);
}

void TfrmFontMgr::restoreFont()
{
    if (OnCustomFontChanged)
        OnCustomFontChanged(oldFamily, QString());
}

void TfrmFontMgr::btImportClick()
{
    // The chooser takes the activation away from this window; without the flag FormDeactivate
    // would close the manager beneath it.
    m_busy = true;
    const QString chosen = ChooseOpenFile(this, Lang(QStringLiteral("Import Font File")), QString(),
                                          QStringLiteral("Font file (*.ttf)"));
    m_busy = false;
    const QString root = RootPath();
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile() || root.isEmpty() || !QFileInfo(root).isDir())
        return;
    // Kept in the theme's font folder; a different file of that name stays.
    const RImportedFile imported = CopyFileIntoTheme(chosen, root, QStringLiteral("Fonts"));
    if (!imported.ok()) {
        say(imported.error);
        return;
    }
    // The path of the copy inside the theme is what gets registered and compared, not the path the
    // user chose.
    const QString file = QDir(root).filePath(imported.path);
    const QString family = AddPrivateFont(file, true);
    if (family.isEmpty()) {
        say(Lang(QStringLiteral("This is no font file:")) + QStringLiteral("\r\n") + file);
        return;
    }
    // A font registered already keeps its one item.
    for (int i = 0; i < m_lboxFont->count(); ++i)
        if (m_lboxFont->item(i)->data(FileRole).toString() == file) {
            m_lboxFont->setCurrentRow(i);
            return;
        }
    // Making the new item current runs lboxFontChange, which tries the imported font on the text
    // at once.
    m_lboxFont->setCurrentItem(AddFontItem(family, file));
}

void TfrmFontMgr::btDelClick()
{
    QListWidgetItem *item = m_lboxFont->currentItem();
    if (!item)
        return;
    // Both values are copied now, since the item is deleted before they are last used.
    const QString family = item->data(FamilyRole).toString();
    const QString file = item->data(FileRole).toString();
    // Asked before the font is unregistered, because isPrivateFamily searches the registered
    // fonts. Once cleared, restoreFont hands the listener an empty family.
    if (isPrivateFamily(oldFamily))
        oldFamily.clear();
    // The file is deleted only where the theme keeps its fonts: a font
    // registered from elsewhere is the user's and is only unregistered.
    const bool ownFile = isInThemeFonts(file);
    // Unregistered and taken off the text before the file is removed: a font in use can keep its
    // file locked on Windows.
    RemovePrivateFont(file, family);
    restoreFont();
    {
        // The text keeps its family: no other font is tried meanwhile.
        const QSignalBlocker block(m_lboxFont);
        // Deleting a QListWidgetItem also takes it out of its list.
        delete item;
        m_lboxFont->setCurrentRow(-1);
    }
    lboxFontChange();
    // A file that has gone already is no failure and brings no message.
    if (ownFile && QFileInfo::exists(file) && !QFile::remove(file))
        say(Lang(QStringLiteral("Font File is using,can not delete now.Please delete file by yourself after exit "
                                "application")) +
            QStringLiteral(":\r\n") + file);
}

void TfrmFontMgr::btClearClick()
{
    m_busy = true;
    // As in btDelClick, this has to come before the fonts are unregistered.
    if (isPrivateFamily(oldFamily))
        oldFamily.clear();
    RemovePrivateFonts();
    restoreFont();
    const QString folder = fontsFolder();
    if (QFileInfo(folder).isDir()) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            // Each file is checked again by its canonical path, because a link inside the folder
            // may lead out of the theme.
            if (f.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive) && isInThemeFonts(f))
                QFile::remove(f);
        }
    }
    m_lboxFont->clear();
    lboxFontChange();
    m_busy = false;
}

void TfrmFontMgr::btnCancelClick()
{
    // Set before close, as closeEvent passes the flag on to OnClosed.
    cancelled = true;
    restoreFont();
    close();
}

void TfrmFontMgr::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        btnCancelClick();
        event->accept();
        return;
    }
    TfrmHudBase::keyPressEvent(event);
}

void TfrmFontMgr::closeEvent(QCloseEvent *event)
{
    // The function is taken out of the member before it is called, so a second close tells nobody
    // twice, and the callback may set a new OnClosed.
    if (auto told = std::exchange(OnClosed, nullptr))
        told(cancelled);
    TfrmHudBase::closeEvent(event);
}

void TfrmFontMgr::FormDeactivate()
{
    // Another window taking over closes the manager, except during a busy operation or while it is
    // closing already.
    if (!m_busy && !isClosing && isVisible())
        close();
}

TfrmFontMgr *FrmFontMgr()
{
    return managerSlot().data();
}

TfrmFontMgr *ShowFontMgr(const QString &family, int x, int y, const TfrmFontMgr::TCustomFontChanged &listener,
                         QWidget *parent)
{
    QPointer<TfrmFontMgr> &slot = managerSlot();
    // The parent counts only when the window is created; a manager that still exists keeps the one
    // it has.
    if (!slot)
        slot = new TfrmFontMgr(parent);
    TfrmFontMgr *manager = slot.data();
    // Set before show, because showEvent refills the list and runs lboxFontChange, which uses the
    // listener.
    manager->oldFamily = family;
    manager->OnCustomFontChanged = listener;
    manager->cancelled = false;
    manager->show();
    // A value of -1 in either coordinate leaves the window where it is. Otherwise x is the right
    // edge: x 500 with a width of 386 puts the left edge at 114.
    if (x != -1 && y != -1)
        manager->move(x - manager->width(), y);
    manager->raise();
    manager->activateWindow();
    return manager;
}

} // namespace designer

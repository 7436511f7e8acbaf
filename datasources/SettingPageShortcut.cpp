/*
 * Edits one shortcut source through a handful of controls and writes it back on save. UpdateData
 * copies the source into the controls, and SaveData copies them back before the base class does
 * its part. RefreshLang fills the run-mode list and selects its second entry, so it has to run
 * before UpdateData for the stored mode to be shown. A newly chosen picture is held in
 * m_newPicture and reaches the source only on save, while the target menu merely writes text into
 * the target edit.
 */
#include "datasources/SettingPageShortcut.h"

#include "foundation/Lang.h"
#include "foundation/Paths.h"
#include "platform/json/JsonNode.h"
#include "platform/os/Chooser.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One row: the caption on the left (margin 20), the control 200 wide.
QLabel *addRow(QVBoxLayout *rows, QWidget *page, const QString &caption, QWidget *control, QWidget *extra = nullptr)
{
    // The controls arrive without a parent. Handing them to the row widget ties their lifetime to
    // the page, and the returned label lets RefreshLang translate the caption later.
    auto *row = new QWidget(page);
    row->setFixedHeight(30);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(20, 0, 20, 0);
    line->setSpacing(4);
    auto *label = new QLabel(caption, row);
    // The stretch of 1 lets the caption take the spare width, which pushes the control and the
    // optional extra button to the right edge.
    line->addWidget(label, 1);
    label->setBuddy(control);
    control->setParent(row);
    control->setFixedWidth(200);
    line->addWidget(control);
    if (extra) {
        extra->setParent(row);
        line->addWidget(extra);
    }
    rows->addWidget(row);
    return label;
}

// Builds the file dialog's filter from the formats Qt can read at run time, so it follows the
// installed image plugins. With bmp and png alone the result would be "Pictures (*.bmp *.png)".
QString pictureFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("Pictures (%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace

TFmSettingPageShortcut::TFmSettingPageShortcut(TvtShortcutData *aDs) : TFmSettingPageBase(aDs)
{
    setObjectName(QStringLiteral("FmSettingPageShortcut"));
    resize(kWidth, kHeight);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);

    auto *top = new QWidget(this);
    auto *topLine = new QHBoxLayout(top);
    topLine->setContentsMargins(20, 0, 20, 0);
    imgicon = new QLabel(top);
    imgicon->setObjectName(QStringLiteral("imgicon"));
    imgicon->setFixedSize(100, 97);
    imgicon->setCursor(Qt::PointingHandCursor);
    imgicon->setAlignment(Qt::AlignCenter);
    imgicon->setFrameShape(QFrame::StyledPanel);
    // A QLabel has no clicked signal, so clicks on the picture are picked up in eventFilter.
    imgicon->installEventFilter(this);
    topLine->addWidget(imgicon);
    topLine->addStretch(1);
    lbName = new QLabel(QStringLiteral("Caption"), top);
    topLine->addWidget(lbName);
    edtName = new QLineEdit(top);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setFixedWidth(200);
    topLine->addWidget(edtName);
    rows->addWidget(top);

    edtTarget = new QLineEdit();
    edtTarget->setObjectName(QStringLiteral("edtTarget"));
    btTarget = new QPushButton(QStringLiteral("..."));
    btTarget->setObjectName(QStringLiteral("btTarget"));
    btTarget->setFixedWidth(30);
    lbTarget = addRow(rows, this, QStringLiteral("File path"), edtTarget, btTarget);
    edtParam = new QLineEdit();
    edtParam->setObjectName(QStringLiteral("edtParam"));
    lbParam = addRow(rows, this, QStringLiteral("Param"), edtParam);
    combRun = new QComboBox();
    combRun->setObjectName(QStringLiteral("combRun"));
    lbRun = addRow(rows, this, QStringLiteral("Run"), combRun);
    rows->addStretch(1);

    pm = new QMenu(this);
    pm->setObjectName(QStringLiteral("pm"));
    connect(btTarget, &QPushButton::clicked, this, [this] {
        // The menu is rebuilt on each click, and an empty one is not opened. popup() returns at
        // once, so the choice arrives later through the triggered signal connected below.
        BuildTargetMenu();
        if (!pm->actions().isEmpty())
            pm->popup(btTarget->mapToGlobal(QPoint(0, btTarget->height() + 5)));
    });
    connect(pm, &QMenu::triggered, this, [this](QAction *action) { ChooseTarget(action->data().toString()); });

}

void TFmSettingPageShortcut::RefreshLang()
{
    lbName->setText(Lang(QStringLiteral("Caption")));
    lbTarget->setText(Lang(QStringLiteral("Target")));
    lbRun->setText(Lang(QStringLiteral("Run mode")));
    lbParam->setText(Lang(QStringLiteral("Param")));
    // Clearing drops the selection, and index 1 (Show) replaces it whatever was selected before.
    // The order of the four words matters, because the index itself is what SaveData stores as the
    // show command.
    combRun->clear();
    combRun->addItems(Lang(QStringLiteral("Hide,Show,Minimized,Maximized")).split(QLatin1Char(',')));
    combRun->setCurrentIndex(1);
}

void TFmSettingPageShortcut::UpdateData()
{
    TvtShortcutData *source = sd();
    if (!source)
        return;
    // Reloading from the source discards a picture that was chosen but not yet saved.
    m_newPicture.clear();
    showPicture(ThemeFileToRead(ThemeRead::ShortcutIcon, source->Icon()));
    edtName->setText(source->DisplayName());
    edtTarget->setText(source->Path());
    edtParam->setText(source->Param());
    const int show = source->Showcmd();
    // A stored mode outside the list falls back to Show: with four entries, 3 selects Maximized,
    // while 4 or -1 selects index 1.
    combRun->setCurrentIndex(show >= 0 && show < combRun->count() ? show : 1);
}

// Shows the picture scaled to fit the label with its proportions kept, so 200 x 100 becomes 100 x
// 50 in the 100 x 97 label. An empty name or an unreadable file clears the label.
void TFmSettingPageShortcut::showPicture(const QString &file)
{
    QPixmap picture;
    if (!file.isEmpty())
        picture.load(file);
    if (picture.isNull())
        imgicon->clear();
    else
        imgicon->setPixmap(picture.scaled(imgicon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool TFmSettingPageShortcut::ChoosePicture(const QString &file)
{
    QPixmap picture;
    // The file is test-loaded before anything changes, so an empty name or a bad file leaves both
    // the shown picture and the pending one as they were.
    if (file.isEmpty() || !picture.load(file))
        return false;
    showPicture(file);
    m_newPicture = file;
    return true;
}

bool TFmSettingPageShortcut::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == imgicon && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            ChoosePicture(ChooseOpenFile(this, QString(), QString(), pictureFilter()));
        // Releases of the other buttons over the picture are consumed too, but open nothing.
        return true;
    }
    return TFmSettingPageBase::eventFilter(watched, event);
}

void TFmSettingPageShortcut::BuildTargetMenu()
{
    // Clearing comes first, so a missing list or one that is not an array leaves the menu empty
    // and the button's handler shows nothing.
    pm->clear();
    JsonNode *list = GetStringRes(QStringLiteral("shortcut_list"));
    if (!list || !list->isArray())
        return;
    for (int i = 0; i < list->count(); ++i) {
        const JsonNode *element = list->at(i);
        if (!element)
            continue;
        const QString text = element->toText();
        if (text == QLatin1String("-")) {
            pm->addSeparator();
            continue;
        }
        QAction *item = pm->addAction(Lang(text));
        // The untranslated text is kept as data because ChooseTarget compares it with fixed
        // English words; the translated caption would not match them.
        item->setData(text);
    }
}

// Two elements open a chooser, and an empty result from it keeps the present target. Any other
// element is itself the target and is put into the edit as it stands, apart from trimmed spaces.
void TFmSettingPageShortcut::ChooseTarget(const QString &tag)
{
    const QString t = tag.trimmed();
    if (t.isEmpty())
        return;
    if (t == QLatin1String("Select File...")) {
        const QString file = ChooseOpenFile(this, Lang(QStringLiteral("Select File...")));
        if (!file.isEmpty())
            edtTarget->setText(GetShortPath(file));
        return;
    }
    if (t == QLatin1String("Select Folder...")) {
        const QString folder = ChooseFolder(this, Lang(QStringLiteral("Select Folder...")));
        if (!folder.isEmpty())
            edtTarget->setText(folder);
        return;
    }
    edtTarget->setText(t);
}

void TFmSettingPageShortcut::SaveData()
{
    if (TvtShortcutData *source = sd()) {
        source->SetPath(edtTarget->text());
        source->SetDisplayName(edtName->text());
        source->SetParam(edtParam->text());
        // An empty combo box reports index -1, which is stored as 0.
        source->SetShowcmd(std::max(0, combRun->currentIndex()));
        const QString picture = m_newPicture.trimmed();
        // The source's icon changes only when a picture is pending, still exists as a file and
        // there is a base folder to copy it into.
        if (!picture.isEmpty() && QFileInfo(picture).isFile() && !BasePath().isEmpty()) {
            // Kept in the theme's icon folder; a different file of that name
            // stays.
            const RImportedFile imported = CopyFileIntoTheme(picture, BasePath(), QStringLiteral("Icons"));
            if (imported.ok()) {
                source->SetIcon(imported.path);
                // Cleared only after a successful copy: a second Apply does not import the same
                // picture again, while a failed copy stays pending for the next save.
                m_newPicture.clear();
            }
        }
    }
    TFmSettingPageBase::SaveData();
}

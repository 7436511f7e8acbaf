/*
 * Frames a settings page with OK, Apply and Cancel. InitFramePage places the page in the dialog
 * and fits the height to it, and Apply forwards to the page's SaveData. OK applies and closes,
 * while Cancel closes without saving and does not undo an earlier Apply.
 */
#include "datasources/SettingsDialog.h"

#include "datasources/SettingPageBase.h"
#include "foundation/Lang.h"
#include "foundation/MsgBox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *makeButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(90, 32);
    return button;
}

} // namespace

TFrmDsShowSetting::TFrmDsShowSetting(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmDsShowSetting"));
    setModal(true);

    // The page area: 15 above, 10 below, then the buttons' row 32 high with
    // 10 below it and 8 at each side.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 15, 0, 10);
    outer->setSpacing(10);

    m_layRoot = new QWidget(this);
    m_layRoot->setObjectName(QStringLiteral("layRoot"));
    m_rootLayout = new QVBoxLayout(m_layRoot);
    m_rootLayout->setContentsMargins(0, 0, 0, 0);
    m_rootLayout->setSpacing(0);
    // The stretch stays last; InitFramePage inserts the page at index 0, above it.
    m_rootLayout->addStretch(1);
    outer->addWidget(m_layRoot, 1);

    auto *buttons = new QHBoxLayout();
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->setSpacing(5);
    buttons->addStretch(1);
    m_btOK = makeButton(this, "btOK");
    m_btApply = makeButton(this, "btApply");
    m_btCancel = makeButton(this, "btCancel");
    buttons->addWidget(m_btOK);
    buttons->addWidget(m_btApply);
    buttons->addWidget(m_btCancel);
    outer->addLayout(buttons);

    connect(m_btApply, &QPushButton::clicked, this, &TFrmDsShowSetting::Apply);
    connect(m_btOK, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(m_btCancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(kClientWidth, kClientHeight);
    // No page is set yet at this point, so InitFramePage calls RefreshLang again to put the page's
    // caption in the title.
    RefreshLang();
}

void TFrmDsShowSetting::RefreshLang()
{
    // "Weather - Vantora": what is set, and by which program.
    const QString program = GetLangText(ApplicationTitle());
    setWindowTitle(m_fm ? Lang(m_fm->Caption()) + QStringLiteral(" - ") + program : program);
    m_btCancel->setText(Lang(QStringLiteral("Cancel")));
    m_btOK->setText(Lang(QStringLiteral("OK")));
    m_btApply->setText(Lang(QStringLiteral("Apply")));
}

// Takes the page over as a child, so it is deleted with the dialog. Null leaves the size alone and
// the title with the program's name alone.
void TFrmDsShowSetting::InitFramePage(TFmSettingPageBase *frame)
{
    m_fm = frame;
    RefreshLang();
    if (!frame)
        return;
    // Read before the layout can resize the page. A page 420 high makes the dialog 420 plus
    // kFrameExtraHeight, which covers margins and buttons.
    const int height = frame->height();
    frame->setParent(m_layRoot);
    frame->setFixedHeight(height);
    m_rootLayout->insertWidget(0, frame);
    setFixedSize(kClientWidth, height + kFrameExtraHeight);
    // Changing the parent hides a widget, so it has to be shown again.
    frame->show();
}

void TFrmDsShowSetting::Apply()
{
    if (m_fm)
        m_fm->SaveData();
}

/*
 * Builds a fixed-size box of four centred labels and fills them from the language table, the
 * program file's version and the settings. The constructor creates the labels and ends in
 * refreshlang, which can be called again to renew the texts. Labels have no plain click signal, so
 * eventFilter catches the mouse releases on three of them and passes them to lburlClick or
 * lbemailClick. SupportMailAddress serves both the shown text and the click, so a rejected address
 * is neither displayed nor opened.
 */
#include "runtime/dialogs/FrmAbout.h"

#include "foundation/IniStore.h"
#include "foundation/Lang.h"
#include "foundation/SystemVersion.h"
#include "platform/os/Launcher.h"
#include "themes/ThemeCatalogue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

TFrmAbout::TFrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint
                   | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(606, 407);

    auto make = [this](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    lbtitle = make("lbtitle");
    QFont big = lbtitle->font();
    big.setPointSize(big.pointSize() * 3);
    big.setWeight(QFont::Light);
    lbtitle->setFont(big);
    lbver = make("lbver");
    lburl = make("lburl");
    lbemail = make("lbemail");
    for (QLabel *link : {lbver, lburl, lbemail}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    // A plain-text label draws in WindowText and ignores the Link role, so the link colour is
    // copied into the role it does use.
    QPalette linkColours = lburl->palette();
    linkColours.setColor(QPalette::WindowText, linkColours.color(QPalette::Link));
    lburl->setPalette(linkColours);
    lbemail->setPalette(linkColours);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 48, 24, 48);
    layout->addStretch(2);
    layout->addWidget(lbtitle);
    layout->addSpacing(12);
    layout->addWidget(lbver);
    layout->addStretch(1);
    layout->addWidget(lburl);
    layout->addWidget(lbemail);
    layout->addStretch(2);

    refreshlang();
}

QString TFrmAbout::SupportMailAddress()
{
    const QString address =
        SettingIni().readStr(QStringLiteral("Web"), QStringLiteral("SupportMail"), QString()).trimmed();
    // One address, nothing a mail program would read as more of the mail.
    static const QRegularExpression plain(QStringLiteral("^[^\\s@?&#%/:]+@[^\\s@?&#%/:]+\\.[^\\s@?&#%/:]+$"));
    // An entry with a second @, a space inside, or a ? that would begin mail headers fails the
    // match and counts as no address.
    return plain.match(address).hasMatch() ? address : QString();
}

void TFrmAbout::refreshlang()
{
    setWindowTitle(Lang(QStringLiteral("About")));
    lbtitle->setText(Lang(QStringLiteral("Vantora")));
    lbver->setText(QStringLiteral("Ver ") + GetFileVersionText(QCoreApplication::applicationFilePath(), false));
    lburl->setText(HomePageAddress());
    lbemail->setText(SupportMailAddress());
}

void TFrmAbout::lburlClick()
{
    OpenHomePage();
}

void TFrmAbout::lbemailClick()
{
    // Fetched and checked again here instead of read from the label; an empty result makes the
    // click do nothing.
    const QString address = SupportMailAddress();
    if (!address.isEmpty())
        CurrentLauncher().openUrl(QUrl(QStringLiteral("mailto:") + address));
}

bool TFrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release of the left button only. The event still goes on to the base class, so
    // the label handles it as usual.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == lburl || watched == lbver)
            lburlClick();
        else if (watched == lbemail)
            lbemailClick();
    }
    return QDialog::eventFilter(watched, event);
}

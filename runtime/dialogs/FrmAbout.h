#pragma once
// The About dialog: the product name, the program's version, the product's
// web page and the support mail address. A click on the version or the web
// page opens the page in the default browser; a click on the mail address
// opens a new mail to it. The page addresses are settings (section "Web" of
// settings.ini: "HomePage", "HomePageZh"), as is the address "SupportMail";
// a label without its address stays empty.
#include <QDialog>

class QLabel;

class TFrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget *parent = nullptr);

    void refreshlang();
    void lburlClick();
    void lbemailClick();

    // The support address from the settings when it is a plain mail address.
    static QString SupportMailAddress();

    QLabel *lbtitle = nullptr;
    QLabel *lbver = nullptr;
    QLabel *lburl = nullptr;
    QLabel *lbemail = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

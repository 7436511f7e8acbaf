#pragma once
// A toggle switch: a rounded track with a thumb that sits right when on, with
// the state's caption ("On", "Off") beside it. The thumb is drawn in the
// highlight colour when on and in the window-text colour when off.
#include <QAbstractButton>

class SwitchButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SwitchButton(QWidget *parent = nullptr);

    void setStateTexts(const QString &on, const QString &off);
    QString stateText() const { return isChecked() ? m_on : m_off; }
    // The thumb's colour for the current state.
    QColor thumbColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_on = QStringLiteral("On");
    QString m_off = QStringLiteral("Off");
};

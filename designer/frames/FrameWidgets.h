// The small widgets the property frames are made of, beside Qt's own: the
// collapsible expander that hosts one frame, a track bar over floating-point
// values, a colour button holding a 32-bit ARGB colour, and a picture box
// holding a theme-relative picture path. Each publishes the member the
// binding engine reads and writes as a Qt property ("value", "color",
// "src") and signals a change made by the user.
#pragma once

#include <QColor>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace vt::frames {

// A header button that folds the content in and out, with an optional check
// box in the header. The expander keeps the full height it was given for
// the next time it is shown expanded.
class TExpander : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool IsExpanded READ isExpanded WRITE setExpanded)
    Q_PROPERTY(bool IsChecked READ isChecked WRITE setChecked)

public:
    explicit TExpander(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool on);
    void toggle() { setExpanded(!m_expanded); }
    // The header check box (hidden unless shown).
    void setShowCheck(bool on);
    bool showCheck() const;
    bool isChecked() const;
    void setChecked(bool on);
    // Sets the check without signalling checkChanged.
    void setCheckedSilently(bool on);
    QCheckBox *checkBox() const { return m_check; }
    QToolButton *headerButton() const { return m_header; }

    // The widget shown below the header (one frame); the expander does not
    // take ownership away from whoever parents it later.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    qreal fullHeight() const { return m_fullHeight; }
    void setFullHeight(qreal h) { m_fullHeight = h; }
    // Any object the owner ties to the expander (the effect frame).
    QObject *tagObject() const { return m_tagObject; }
    void setTagObject(QObject *o) { m_tagObject = o; }

Q_SIGNALS:
    void headerPressed();
    void expandedChanged(bool expanded);
    void checkChanged(bool checked);

private:
    QToolButton *m_header;
    QCheckBox *m_check;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    QObject *m_tagObject = nullptr;
    qreal m_fullHeight = 0;
    bool m_expanded = true;
};

// A horizontal track bar over a floating-point range (a QSlider counting in
// thousandths underneath).
class TFloatTrack : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged USER true)

public:
    explicit TFloatTrack(QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double v);
    void setRange(double min, double max);
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    QSlider *slider() const { return m_slider; }

Q_SIGNALS:
    void valueChanged(double value);

private:
    void fromSlider(int pos);
    QSlider *m_slider;
    double m_min = 0;
    double m_max = 100;
    double m_value = 0;
};

// A button showing a colour; a click asks the owner to pick (clicked).
class TColorButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged USER true)

public:
    explicit TColorButton(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    // A new colour repaints and signals colorChanged.
    void setColor(const QColor &c);
    QToolButton *button() const { return m_button; }

Q_SIGNALS:
    void colorChanged(const QColor &color);
    void clicked();

private:
    void paintSwatch();
    QToolButton *m_button;
    QColor m_color = Qt::white;
};

// A picture path relative to the theme folder with a small preview; the
// path box is editable and "Clear" empties it. Importing a file is the
// host's business (clicked).
class TPictureBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString src READ src WRITE setSrc NOTIFY srcChanged USER true)

public:
    explicit TPictureBox(QWidget *parent = nullptr);

    QString src() const { return m_src; }
    // Shows the path and its preview (resolved against the root folder);
    // signals srcChanged when it differs.
    void setSrc(const QString &src);
    void setRootPath(const QString &root) { m_root = root; }
    QLineEdit *pathBox() const { return m_path; }

Q_SIGNALS:
    void srcChanged(const QString &src);
    void importClicked();

private:
    void showPreview();
    QLabel *m_preview;
    QLineEdit *m_path;
    QString m_src;
    QString m_root;
};

} // namespace vt::frames

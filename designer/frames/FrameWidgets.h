// The small widgets the property frames are made of, beside Qt's own: the
// collapsible expander that hosts one frame, a track bar over floating-point
// values, a colour button holding a 32-bit ARGB colour, and a picture box
// holding a theme-relative picture path. Each publishes the member the
// binding engine reads and writes as a Qt property ("value", "color",
// "src") and signals a change made by the user.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QLineEdit;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace vt::frames {

class TColorQuad;
class THueStrip;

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

    // The least height while expanded (a frame that sizes its own rows).
    void setExpandedMinimum(int h);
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
    int m_expandedMinimum = 0;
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
    // The picture previewed while the path is empty (a program's own icon).
    void setFallbackPicture(const QString &file);
    QLineEdit *pathBox() const { return m_path; }
    // Whether the preview shows a picture now.
    bool hasPreview() const;

Q_SIGNALS:
    void srcChanged(const QString &src);
    void importClicked();

private:
    void showPreview();
    QLabel *m_preview;
    QLineEdit *m_path;
    QString m_src;
    QString m_root;
    QString m_fallback;
};

// The start and stop colours and the direction code of a gradient as
// properties ("StartColor", "StopColor", "Direction"), so a gradient row
// binds them like any other property.
class TGradientAccess : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor StartColor READ startColor WRITE setStartColor)
    Q_PROPERTY(QColor StopColor READ stopColor WRITE setStopColor)
    Q_PROPERTY(int Direction READ direction WRITE setDirection)

public:
    TGradientAccess(QObject *gradient, QObject *parent);
    QColor startColor() const;
    void setStartColor(const QColor &c);
    QColor stopColor() const;
    void setStopColor(const QColor &c);
    int direction() const;
    void setDirection(int code);

private:
    QPointer<QObject> m_gradient;
};

// A colour editor in the panel itself: red, green, blue and alpha boxes
// (0..255), an alpha track, the colour as "r,g,b,a" text, a box showing the
// result and five swatches (white, black, red, lime, $FF20208F). Every
// change of the colour signals colorChanged once; while the panel copies a
// colour into its boxes their own changes do nothing.
class TColorPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged USER true)

public:
    explicit TColorPanel(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    // The labels "Red", "Green", "Blue", "Alpha" in the user's language.
    void setLabels(const QStringList &redGreenBlueAlpha);

    // What the boxes do, as the user's edits reach them.
    void setRgbaText(const QString &text);
    void setChannel(int index, int value); // 0 red, 1 green, 2 blue, 3 alpha
    // A swatch: its alpha multiplied by the current alpha when that is below 1.
    void pickSwatch(const QColor &swatch);
    static const QList<QColor> &Swatches();

    QLineEdit *rgbaBox() const { return m_rgba; }
    QSpinBox *channelBox(int index) const { return m_channels[index]; }
    TColorQuad *quad() const { return m_quad; }
    THueStrip *hueStrip() const { return m_strip; }

Q_SIGNALS:
    void colorChanged(const QColor &color);

private:
    void apply(const QColor &c, bool signal);
    QColor m_color = Qt::white;
    bool m_isColorChanging = false;
    QSpinBox *m_channels[4];
    QLabel *m_labels[4];
    QLineEdit *m_rgba;
    QSlider *m_alpha;
    QLabel *m_box;
    TColorQuad *m_quad = nullptr;
    THueStrip *m_strip = nullptr;
};

// Nine toggle buttons in three rows and columns, at most one pressed, over
// two alignment codes: hAlign chooses the column, vAlign the row. Which
// code stands for which column or row is the owner's table (a text uses 0
// for the centre, a picture 0 for the left).
class TAlignGrid : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int hAlign READ hAlign WRITE setHAlign NOTIFY changed)
    Q_PROPERTY(int vAlign READ vAlign WRITE setVAlign NOTIFY changed)

public:
    // codes: the code of the first, second and third column (and row).
    explicit TAlignGrid(const QList<int> &codes = {0, 1, 2}, QWidget *parent = nullptr);

    int hAlign() const { return m_codes.value(m_col); }
    int vAlign() const { return m_codes.value(m_row); }
    void setHAlign(int code);
    void setVAlign(int code);
    // The pressed cell (row * 3 + column); a user's press signals changed.
    int cell() const { return m_row * 3 + m_col; }
    void press(int cell);
    QToolButton *button(int cell) const { return m_buttons[cell]; }

Q_SIGNALS:
    void changed();

private:
    void showPressed();
    QList<int> m_codes;
    int m_row = 1;
    int m_col = 1;
    QToolButton *m_buttons[9];
};

} // namespace vt::frames

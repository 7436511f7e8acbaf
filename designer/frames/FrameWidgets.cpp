/*
 * Builds the small editing widgets of the property panel and keeps each widget's stored value in
 * step with the Qt controls that show it. A user's edit arrives as a child control's signal,
 * passes through the widget's own method, which stores and redraws the value, and leaves as the
 * widget's own signal. When a widget copies a value back into its controls, it blocks their
 * signals or raises a flag, so the copy does not come back as another edit. The gradient accessor
 * has no controls: it forwards reads and writes to a gradient it does not own.
 */
#include "designer/frames/FrameWidgets.h"

#include "designer/frames/ColorArea.h"

#include "foundation/ControlDrawing.h"
#include "foundation/Paths.h"
#include "foundation/ValueText.h"
#include "platform/ui/SubObjects.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vt::frames {

// ---- TExpander --------------------------------------------------------------

TExpander::TExpander(QWidget *parent)
    : QWidget(parent), m_header(new QToolButton), m_check(new QCheckBox), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    auto *head = new QWidget;
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_header->setParent(this); // the header is the expander's first direct button
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::DownArrow);
    m_header->setAutoRaise(true);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setFixedHeight(25);
    // The window's own text colour: a fixed light grey vanished on the light
    // panel.
    m_header->setStyleSheet(QStringLiteral("QToolButton { text-align: left; font-weight: bold; }"));
    row->addWidget(m_check);
    row->addWidget(m_header, 1);
    m_check->setVisible(false);
    m_layout->addWidget(head);
    // A click is only passed on and does not fold anything here; whoever handles headerPressed has
    // to call toggle() or setExpanded().
    connect(m_header, &QToolButton::clicked, this, &TExpander::headerPressed);
    connect(m_check, &QCheckBox::toggled, this, &TExpander::checkChanged);
}

QString TExpander::text() const
{
    return m_header->text();
}

void TExpander::setText(const QString &text)
{
    m_header->setText(text);
    // The check box has no text of its own, so it borrows the caption as its name for screen
    // readers.
    m_check->setAccessibleName(text);
}

// Arrow, content and minimum height are all updated before expandedChanged goes out, so a slot
// sees the finished state. Setting the current state again does nothing and signals nothing.
void TExpander::setExpanded(bool on)
{
    if (m_expanded == on)
        return;
    m_expanded = on;
    m_header->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
    if (m_content)
        m_content->setVisible(on);
    // Folded, the expander is its header only, whatever height its frame
    // asked for while open.
    setMinimumHeight(on ? m_expandedMinimum : 0);
    Q_EMIT expandedChanged(on);
}

// While folded, the height is only stored; setExpanded(true) applies it later. Applying it at once
// would leave an empty gap under a folded header.
void TExpander::setExpandedMinimum(int h)
{
    m_expandedMinimum = h;
    if (m_expanded)
        setMinimumHeight(h);
}

void TExpander::setShowCheck(bool on)
{
    m_check->setVisible(on);
}

bool TExpander::showCheck() const
{
    // Asks for the check box's own hidden flag. isVisible() would also answer false whenever the
    // expander or one of its parents is not on screen.
    return !m_check->isHidden();
}

bool TExpander::isChecked() const
{
    return m_check->isChecked();
}

void TExpander::setChecked(bool on)
{
    m_check->setChecked(on);
}

void TExpander::setCheckedSilently(bool on)
{
    const QSignalBlocker block(m_check);
    m_check->setChecked(on);
}

void TExpander::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    if (m_content)
        m_layout->removeWidget(m_content);
    m_content = content;
    if (content) {
        m_layout->addWidget(content);
        // New content takes on the current fold state, so a widget put into a folded expander
        // stays hidden until it is opened.
        content->setVisible(m_expanded);
    }
}

// ---- TFloatTrack ------------------------------------------------------------

namespace {
// The slider's whole travel is 1000 steps whatever the range: over 0..100 one step is worth 0.1.
constexpr int TrackSteps = 1000;
}

TFloatTrack::TFloatTrack(QWidget *parent) : QWidget(parent), m_slider(new QSlider(Qt::Horizontal))
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_slider);
    m_slider->setRange(0, TrackSteps);
    connect(m_slider, &QSlider::valueChanged, this, &TFloatTrack::fromSlider);
}

// A maximum below the minimum is raised to it, so setRange(5, 2) gives 5..5. The current value is
// then clamped again, which signals valueChanged if it had to move. Set the range before the
// value: 150 set under the default 0..100 is stored as 100, and widening the range afterwards does
// not bring 150 back.
void TFloatTrack::setRange(double min, double max)
{
    m_min = min;
    m_max = std::max(min, max);
    setValue(m_value);
}

// Infinite and NaN values are ignored; others are clamped to the range. The exact value is kept in
// m_value, and the slider only shows the nearest step.
void TFloatTrack::setValue(double v)
{
    if (!std::isfinite(v))
        return;
    v = std::clamp(v, m_min, m_max);
    const bool changed = v != m_value;
    m_value = v;
    {
        // Without the block, the rounded position would come back through fromSlider and replace
        // the exact value: over 0..3 the value 1 lands on step 333, which reads back as 0.999.
        const QSignalBlocker block(m_slider);
        const double span = m_max - m_min;
        // An empty range (minimum equal to maximum) would divide by zero, so the slider then rests
        // at 0.
        m_slider->setValue(span > 0 ? int(std::lround((v - m_min) / span * TrackSteps)) : 0);
    }
    if (changed)
        Q_EMIT valueChanged(v);
}

// Turns a position the user moved to into a value: over 0..50, step 250 gives 0 + 50 * 250 / 1000
// = 12.5.
void TFloatTrack::fromSlider(int pos)
{
    const double v = m_min + (m_max - m_min) * pos / TrackSteps;
    if (v == m_value)
        return;
    m_value = v;
    Q_EMIT valueChanged(v);
}

// ---- TColorButton -----------------------------------------------------------

TColorButton::TColorButton(QWidget *parent) : QWidget(parent), m_button(new QToolButton)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_button);
    m_button->setFixedSize(40, 20);
    connect(m_button, &QToolButton::clicked, this, &TColorButton::clicked);
    // Draws the initial white here, because a later setColor(white) counts as no change and would
    // leave the button without an icon.
    paintSwatch();
}

void TColorButton::setColor(const QColor &c)
{
    // Validity is compared as well because an invalid QColor reports the same rgba() as opaque
    // black.
    if (c.rgba() == m_color.rgba() && c.isValid() == m_color.isValid())
        return;
    m_color = c;
    paintSwatch();
    Q_EMIT colorChanged(c);
}

void TColorButton::paintSwatch()
{
    QPixmap pm(32, 14);
    pm.fill(Qt::white);
    QPainter p(&pm);
    // a checker under the colour shows its transparency
    for (int y = 0; y < 14; y += 7)
        for (int x = 0; x < 32; x += 7)
            if (((x + y) / 7) % 2)
                p.fillRect(x, y, 7, 7, QColor(0xCC, 0xCC, 0xCC));
    // Painted over the checker with normal blending: an opaque colour hides it, a half transparent
    // one lets it show through.
    p.fillRect(pm.rect(), m_color);
    // The painter has to be finished before the pixmap is handed to the icon.
    p.end();
    m_button->setIcon(QIcon(pm));
    m_button->setIconSize(pm.size());
    m_button->setToolTip(QStringLiteral("%1,%2,%3,%4").arg(m_color.red()).arg(m_color.green()).arg(m_color.blue())
                             .arg(m_color.alpha()));
}

// ---- TPictureBox ------------------------------------------------------------

TPictureBox::TPictureBox(QWidget *parent) : QWidget(parent), m_preview(new QLabel), m_path(new QLineEdit)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_preview->setFixedSize(48, 48);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setStyleSheet(QStringLiteral("background: #606060;"));
    auto *import = new QToolButton;
    import->setText(QStringLiteral("..."));
    auto *clear = new QToolButton;
    clear->setText(QStringLiteral("x"));
    l->addWidget(m_preview);
    l->addWidget(m_path, 1);
    l->addWidget(import);
    l->addWidget(clear);
    // textEdited fires for typing only, not for setText, so a path set by code does not come back
    // through here.
    connect(m_path, &QLineEdit::textEdited, this, [this](const QString &t) { setSrc(t); });
    connect(import, &QToolButton::clicked, this, &TPictureBox::importClicked);
    connect(clear, &QToolButton::clicked, this, [this] { setSrc(QString()); });
}

// Typing, the clear button and the binding all come through here. The preview is resolved against
// the root as it is now, and setRootPath does not redraw, so set the root first.
void TPictureBox::setSrc(const QString &src)
{
    if (src == m_src)
        return;
    m_src = src;
    // While the user types, the box already holds this text; writing it again would move the
    // cursor to the end.
    if (m_path->text() != src) {
        const QSignalBlocker block(m_path);
        m_path->setText(src);
    }
    showPreview();
    Q_EMIT srcChanged(src);
}

void TPictureBox::setFallbackPicture(const QString &file)
{
    m_fallback = file;
    showPreview();
}

bool TPictureBox::hasPreview() const
{
    return !m_preview->pixmap().isNull();
}

// The old picture is cleared first, so every early return leaves the preview empty and
// hasPreview() false. A path of blanks only counts as empty and shows the fallback.
void TPictureBox::showPreview()
{
    m_preview->clear();
    const QString file = ThemeFileToRead(ThemeRead::Picture, m_src.trimmed().isEmpty() ? m_fallback : m_src, m_root);
    if (file.isEmpty())
        return;
    QImageReader reader(file);
    reader.setAutoTransform(true);
    // Asks for the size without decoding the pixels, so the limit below applies before the costly
    // read. A side of exactly 8192 still passes.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > 8192 || size.height() > 8192))
        return; // a preview is not worth decoding a huge picture
    const QImage img = reader.read();
    if (!img.isNull())
        m_preview->setPixmap(QPixmap::fromImage(img.scaled(m_preview->size(), Qt::KeepAspectRatio,
                                                            Qt::SmoothTransformation)));
}

// ---- TGradientAccess ---------------------------------------------------------

TGradientAccess::TGradientAccess(QObject *gradient, QObject *parent) : QObject(parent), m_gradient(gradient) {}

namespace {
// Gives null both for a null object and for one that is not a gradient. The stored QPointer turns
// null when the gradient is deleted; the getters then answer transparent black or 0, and the
// setters do nothing.
vt::ui::Gradient *asGradient(QObject *o)
{
    return qobject_cast<vt::ui::Gradient *>(o);
}
} // namespace

QColor TGradientAccess::startColor() const
{
    auto *g = asGradient(m_gradient);
    return g ? GetGradientStartColor(g) : QColor::fromRgba(0);
}

void TGradientAccess::setStartColor(const QColor &c)
{
    if (auto *g = asGradient(m_gradient))
        SetGradientStartColor(g, c);
}

QColor TGradientAccess::stopColor() const
{
    auto *g = asGradient(m_gradient);
    return g ? GetGradientStopColor(g) : QColor::fromRgba(0);
}

void TGradientAccess::setStopColor(const QColor &c)
{
    if (auto *g = asGradient(m_gradient))
        SetGradientStopColor(g, c);
}

int TGradientAccess::direction() const
{
    auto *g = asGradient(m_gradient);
    return g ? GetGradientDirection(g) : 0;
}

void TGradientAccess::setDirection(int code)
{
    if (auto *g = asGradient(m_gradient))
        SetGradientDirection(g, code);
}

// ---- TColorPanel ------------------------------------------------------------

TColorPanel::TColorPanel(QWidget *parent)
    : QWidget(parent), m_rgba(new QLineEdit), m_alpha(new QSlider(Qt::Horizontal)), m_box(new QLabel)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The square and the hue strip pick with the mouse; the boxes below
    // take numbers and text.
    auto *area = new QHBoxLayout;
    m_quad = new TColorQuad;
    m_quad->setObjectName(QStringLiteral("ColorQuad"));
    m_quad->setAccessibleName(QStringLiteral("Colour area"));
    m_quad->setFixedSize(160, 160);
    m_strip = new THueStrip;
    m_strip->setObjectName(QStringLiteral("HueStrip"));
    m_strip->setAccessibleName(QStringLiteral("Hue"));
    m_strip->setFixedSize(20, 160);
    area->addWidget(m_quad);
    area->addWidget(m_strip);
    area->addStretch(1);
    column->addLayout(area);
    // The strip is not connected to the panel itself: a new hue goes to the square, and the panel
    // takes the result from the square's colorChanged.
    connect(m_strip, &THueStrip::hueChanged, m_quad, &TColorQuad::setHue);
    connect(m_quad, &TColorQuad::colorChanged, this, [this](AlphaColor c) {
        if (!m_isColorChanging)
            apply(QColor::fromRgba(c), true);
    });
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    column->addLayout(grid);
    static const char *names[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(QString::fromLatin1(names[i]));
        m_channels[i] = new QSpinBox;
        m_channels[i]->setRange(0, 255);
        m_channels[i]->setObjectName(QString::fromLatin1(names[i]));
        // Two label and box pairs to a row: Blue (i = 2) gets row 1, columns 0 and 1, and Alpha
        // gets row 1, columns 2 and 3.
        grid->addWidget(m_labels[i], i / 2, (i % 2) * 2);
        grid->addWidget(m_channels[i], i / 2, (i % 2) * 2 + 1);
        connect(m_channels[i], &QSpinBox::valueChanged, this, [this, i](int v) {
            if (!m_isColorChanging)
                setChannel(i, v);
        });
    }
    m_alpha->setRange(0, 1000);
    m_alpha->setObjectName(QStringLiteral("alphatrackbar"));
    grid->addWidget(m_alpha, 2, 0, 1, 3);
    m_box->setFixedSize(40, 20);
    grid->addWidget(m_box, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("RGBA:")), 3, 0);
    m_rgba->setObjectName(QStringLiteral("RGBA"));
    m_rgba->setText(QStringLiteral("255,255,255,255"));
    grid->addWidget(m_rgba, 3, 1, 1, 3);
    auto *swatches = new QHBoxLayout;
    for (const QColor &s : Swatches()) {
        auto *b = new QToolButton;
        b->setFixedSize(18, 18);
        b->setStyleSheet(QStringLiteral("background: %1;").arg(s.name(QColor::HexArgb)));
        connect(b, &QToolButton::clicked, this, [this, s] { pickSwatch(s); });
        swatches->addWidget(b);
    }
    swatches->addStretch();
    grid->addLayout(swatches, 4, 0, 1, 4);
    connect(m_rgba, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!m_isColorChanging)
            setRgbaText(t);
    });
    connect(m_alpha, &QSlider::valueChanged, this, [this](int v) {
        if (m_isColorChanging)
            return;
        QColor c = m_color;
        // The track is finer than 8-bit alpha, so neighbouring positions can mean the same colour:
        // 501 and 502 both give alpha 128. apply() then stores the colour without signalling.
        c.setAlphaF(float(v / 1000.0));
        apply(c, true);
    });
    // Fills every control from the initial white without signalling. It has to come last, since
    // apply() writes to all the controls created above.
    apply(m_color, false);
}

const QList<QColor> &TColorPanel::Swatches()
{
    static const QList<QColor> list = {QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0xFF000000),
                                       QColor::fromRgba(0xFFFF0000), QColor::fromRgba(0xFF00FF00),
                                       QColor::fromRgba(0xFF20208F)};
    return list;
}

// A list shorter than four leaves the remaining labels as they were. The boxes' object names stay
// English.
void TColorPanel::setLabels(const QStringList &redGreenBlueAlpha)
{
    for (int i = 0; i < 4 && i < redGreenBlueAlpha.size(); ++i)
        m_labels[i]->setText(redGreenBlueAlpha.at(i));
}

void TColorPanel::setColor(const QColor &c)
{
    if (c.rgba() == m_color.rgba())
        return;
    apply(c, true);
}

void TColorPanel::setRgbaText(const QString &text)
{
    apply(QColor::fromRgba(TextToColorTrim(text, 0xFFFFFFFF)), true);
}

// Replaces one channel and keeps the other three. The value is clamped to 0..255, and an index
// outside 0..3 is ignored.
void TColorPanel::setChannel(int index, int value)
{
    int ch[4] = {m_color.red(), m_color.green(), m_color.blue(), m_color.alpha()};
    if (index < 0 || index > 3)
        return;
    ch[index] = std::clamp(value, 0, 255);
    apply(QColor(ch[0], ch[1], ch[2], ch[3]), true);
}

// The listed swatches are all opaque, so picking one keeps the panel's transparency: with a
// current alpha of 128 the result is 255 * 128 / 255 = 128.
void TColorPanel::pickSwatch(const QColor &swatch)
{
    QColor c = swatch;
    // the swatch's alpha times the current alpha, truncated
    if (m_color.alpha() < 255)
        c.setAlpha(c.alpha() * m_color.alpha() / 255);
    apply(c, true);
}

// Every colour change ends here: it stores the colour, copies it into all the controls and then
// signals if asked to and if the 8-bit colour differs.
void TColorPanel::apply(const QColor &c, bool signal)
{
    // Has to be worked out before m_color is overwritten on the next line.
    const bool changed = c.rgba() != m_color.rgba();
    m_color = c;
    // While this is set, the controls' handlers return at once. Without it, each write below would
    // enter apply() again in the middle of the copy.
    m_isColorChanging = true;
    const int ch[4] = {c.red(), c.green(), c.blue(), c.alpha()};
    for (int i = 0; i < 4; ++i)
        if (m_channels[i]->value() != ch[i])
            m_channels[i]->setValue(ch[i]);
    // Alpha 128 is 128 / 255 = 0.50196, which puts the track at 502.
    m_alpha->setValue(int(std::lround(c.alphaF() * 1000)));
    const QString text = AlphaColorToText(c.rgba());
    // A focused box is left alone, so the text is not reformatted under the user's typing.
    if (m_rgba->text() != text && !m_rgba->hasFocus())
        m_rgba->setText(text);
    QPixmap pm(m_box->size());
    pm.fill(c);
    m_box->setPixmap(pm);
    // A colour picked in the square already matches, so neither the square nor the strip is
    // written back.
    if (m_quad->color() != c.rgba()) {
        const QColor hsv = c.toHsv();
        // Greys have no hue (Qt reports -1), so the strip keeps its last position instead of
        // jumping.
        if (hsv.hsvSaturationF() > 0 && hsv.hsvHueF() >= 0)
            m_strip->setHue(hsv.hsvHueF());
        // Comes after the strip, because a hue change there also calls the square's setHue; the
        // exact colour has to be written last.
        m_quad->setColor(c.rgba());
    }
    // Lowered before the signal, so a slot that changes one of the boxes is handled like any other
    // edit.
    m_isColorChanging = false;
    if (signal && changed)
        Q_EMIT colorChanged(c);
}

// ---- TAlignGrid -------------------------------------------------------------

TAlignGrid::TAlignGrid(const QList<int> &codes, QWidget *parent) : QWidget(parent), m_codes(codes)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    for (int i = 0; i < 9; ++i) {
        auto *b = new QToolButton;
        b->setCheckable(true);
        b->setFixedSize(24, 24);
        b->setObjectName(QStringLiteral("cell%1").arg(i));
        grid->addWidget(b, i / 3, i % 3);
        connect(b, &QToolButton::clicked, this, [this, i] { press(i); });
        m_buttons[i] = b;
    }
    // An empty fourth column takes the spare width, which keeps the nine buttons together on the
    // left.
    grid->setColumnStretch(3, 1);
    // Needs all nine buttons to exist. The starting cell is the middle one: 1 * 3 + 1 = 4.
    showPressed();
}

// Looks up the column by code: with codes {1, 0, 2}, code 0 is column 1. An unknown code leaves
// the grid as it is. Unlike press(), this does not signal changed.
void TAlignGrid::setHAlign(int code)
{
    const int col = m_codes.indexOf(code);
    if (col < 0 || col == m_col)
        return;
    m_col = col;
    showPressed();
}

void TAlignGrid::setVAlign(int code)
{
    const int row = m_codes.indexOf(code);
    if (row < 0 || row == m_row)
        return;
    m_row = row;
    showPressed();
}

// Splits the cell into row and column: cell 5 is row 1, column 2. Pressing the cell that is
// already chosen signals changed again.
void TAlignGrid::press(int cell)
{
    if (cell < 0 || cell > 8)
        return;
    m_row = cell / 3;
    m_col = cell % 3;
    // A click has already toggled the button by itself, so a second click on the chosen cell would
    // leave it unchecked; this checks it again.
    showPressed();
    Q_EMIT changed();
}

void TAlignGrid::showPressed()
{
    for (int i = 0; i < 9; ++i) {
        // Keeps setChecked from sending toggled. It would not call press() in either case, as that
        // hangs on clicked, which setChecked does not send.
        const QSignalBlocker block(m_buttons[i]);
        m_buttons[i]->setChecked(i == cell());
        // the pressed look: a translucent white fill
        m_buttons[i]->setStyleSheet(i == cell() ? QStringLiteral("background: rgba(255,255,255,90);")
                                                : QString());
    }
}

} // namespace vt::frames

#include "designer/frames/FrameWidgets.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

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
    m_header->setStyleSheet(QStringLiteral("QToolButton { color: #C0C0C0; text-align: left; }"));
    row->addWidget(m_check);
    row->addWidget(m_header, 1);
    m_check->setVisible(false);
    m_layout->addWidget(head);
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
}

void TExpander::setExpanded(bool on)
{
    if (m_expanded == on)
        return;
    m_expanded = on;
    m_header->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
    if (m_content)
        m_content->setVisible(on);
    Q_EMIT expandedChanged(on);
}

void TExpander::setShowCheck(bool on)
{
    m_check->setVisible(on);
}

bool TExpander::showCheck() const
{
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
        content->setVisible(m_expanded);
    }
}

// ---- TFloatTrack ------------------------------------------------------------

namespace {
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

void TFloatTrack::setRange(double min, double max)
{
    m_min = min;
    m_max = std::max(min, max);
    setValue(m_value);
}

void TFloatTrack::setValue(double v)
{
    if (!std::isfinite(v))
        return;
    v = std::clamp(v, m_min, m_max);
    const bool changed = v != m_value;
    m_value = v;
    {
        const QSignalBlocker block(m_slider);
        const double span = m_max - m_min;
        m_slider->setValue(span > 0 ? int(std::lround((v - m_min) / span * TrackSteps)) : 0);
    }
    if (changed)
        Q_EMIT valueChanged(v);
}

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
    paintSwatch();
}

void TColorButton::setColor(const QColor &c)
{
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
    p.fillRect(pm.rect(), m_color);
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
    connect(m_path, &QLineEdit::textEdited, this, [this](const QString &t) { setSrc(t); });
    connect(import, &QToolButton::clicked, this, &TPictureBox::importClicked);
    connect(clear, &QToolButton::clicked, this, [this] { setSrc(QString()); });
}

void TPictureBox::setSrc(const QString &src)
{
    if (src == m_src)
        return;
    m_src = src;
    if (m_path->text() != src) {
        const QSignalBlocker block(m_path);
        m_path->setText(src);
    }
    showPreview();
    Q_EMIT srcChanged(src);
}

void TPictureBox::showPreview()
{
    m_preview->clear();
    if (m_src.trimmed().isEmpty())
        return;
    QString file = m_src;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(file).isRelative() && !m_root.isEmpty())
        file = QDir(m_root).filePath(file);
    if (!QFileInfo(file).isFile())
        return;
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > 8192 || size.height() > 8192))
        return; // a preview is not worth decoding a huge picture
    const QImage img = reader.read();
    if (!img.isNull())
        m_preview->setPixmap(QPixmap::fromImage(img.scaled(m_preview->size(), Qt::KeepAspectRatio,
                                                            Qt::SmoothTransformation)));
}

} // namespace vt::frames

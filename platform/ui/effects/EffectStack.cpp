#include "platform/ui/effects/EffectStack.h"

#include "platform/ui/effects/Effect.h"

#include "platform/ui/Control.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QGraphicsObject>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace vt::ui {

// Child events reach the parent, not the child, and a control has no
// stack before its first effect: one application filter sees them all. It
// only compares the event type for everything else.
class EffectChildWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
            EffectStack::handleChildEvent(watched, static_cast<QChildEvent *>(event));
        return false;
    }
};

namespace {

// Same size, and no channel more than one level apart.
bool nearlyEqual(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull() != b.isNull())
        return false;
    if (a == b)
        return true;
    for (int y = 0; y < a.height(); ++y) {
        const auto *p = reinterpret_cast<const uint32_t *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const uint32_t *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (p[x] == q[x])
                continue;
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int((p[x] >> shift) & 0xff) - int((q[x] >> shift) & 0xff)) > 1)
                    return false;
        }
    }
    return true;
}

} // namespace

EffectStack::EffectStack(QGraphicsObject *control)
    : m_control(control)
{
}

EffectStack::~EffectStack()
{
    // The control is going (or replaced its effect): the effects stay its
    // children but no longer draw.
    for (const QPointer<Effect> &e : std::as_const(m_effects))
        if (e)
            e->m_stack = nullptr;
}

EffectStack *EffectStack::of(const QGraphicsObject *control)
{
    return control ? qobject_cast<EffectStack *>(control->graphicsEffect()) : nullptr;
}

void EffectStack::watchChildren()
{
    static QPointer<EffectChildWatcher> watcher;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || watcher)
        return;
    watcher = new EffectChildWatcher(app);
    app->installEventFilter(watcher);
}

void EffectStack::handleChildEvent(QObject *parent, QChildEvent *event)
{
    // A child being made or destroyed is not an Effect at that moment: it
    // joins from its own constructor and leaves from its destructor.
    Effect *effect = qobject_cast<Effect *>(event->child());
    if (!effect)
        return;
    if (event->added()) {
        if (effect->parent() == parent)
            effect->attach();
    } else if (effect->m_stack && effect->m_stack->m_control == parent) {
        effect->detach();
    }
}

void EffectStack::refresh(QGraphicsObject *control)
{
    if (EffectStack *stack = of(control)) {
        stack->m_sourceDirty = true;
        stack->m_source = Layer{};
        stack->m_resultDirty = true;
        stack->update();
    }
}

QList<Effect *> EffectStack::effects() const
{
    QList<Effect *> out;
    for (const QPointer<Effect> &e : m_effects)
        if (e)
            out.append(e.data());
    return out;
}

EffectStack *EffectStack::attach(QGraphicsObject *control, Effect *effect)
{
    EffectStack *stack = of(control);
    if (!stack) {
        stack = new EffectStack(control);
        // Installed while the list is empty: Qt asks for the bounding
        // rectangle here, and the new effect is not fully made yet.
        control->setGraphicsEffect(stack);
    }
    for (const QPointer<Effect> &e : std::as_const(stack->m_effects))
        if (e == effect)
            return stack;
    stack->m_effects.append(effect);
    stack->m_resultDirty = true;
    stack->scheduleFlush();
    return stack;
}

void EffectStack::detach(Effect *effect)
{
    m_effects.removeIf([effect](const QPointer<Effect> &e) { return !e || e == effect; });
    m_resultDirty = true;
    scheduleFlush();
}

void EffectStack::effectChanged()
{
    m_resultDirty = true;
    // Qt hears of a geometry change only when there is one: telling it
    // makes the control count as changed.
    const QRectF before = m_toldBounds;
    if (m_control && boundingRectFor(sourceBoundingRect(Qt::LogicalCoordinates)) != before)
        updateBoundingRect();
    update();
}

void EffectStack::bringToFront(Effect *effect)
{
    const qsizetype i = m_effects.indexOf(effect);
    if (i < 0 || i == m_effects.size() - 1)
        return;
    m_effects.move(i, m_effects.size() - 1);
    effectChanged();
}

void EffectStack::scheduleFlush()
{
    // Joining and leaving happen inside constructors and destructors of
    // effects (and maybe of the control), where asking the effects for
    // their rectangles is not safe: the geometry is told to Qt afterwards.
    if (m_flushPending)
        return;
    m_flushPending = true;
    QMetaObject::invokeMethod(this, &EffectStack::flush, Qt::QueuedConnection);
}

void EffectStack::flush()
{
    m_flushPending = false;
    if (effects().isEmpty()) {
        if (m_control && m_control->graphicsEffect() == this)
            m_control->setGraphicsEffect(nullptr); // deletes this
        return;
    }
    updateBoundingRect();
    update();
}

void EffectStack::sourceChanged(ChangeFlags flags)
{
    if (flags & (SourceInvalidated | SourceBoundingRectChanged | SourceAttached | SourceDetached))
        m_sourceDirty = true;
}

EffectStack::Active EffectStack::activeEffects() const
{
    Active a;
    for (const QPointer<Effect> &e : m_effects) {
        if (!e || !e->isActive() || e->isNeutral())
            continue;
        if (e->paintStyle() & EffectStyle::DisablePaint)
            a.chain.push_back(e.data());
        else
            a.layers.push_back(e.data());
    }
    return a;
}

QRectF EffectStack::boundingRectFor(const QRectF &rect) const
{
    const Active a = activeEffects();
    if (a.isEmpty()) {
        m_toldBounds = rect;
        return rect;
    }
    // What Qt passes holds the control's repaint overhang; the picture
    // starts from the control's own rectangle.
    QRectF body = qobject_cast<const Control *>(m_control) ? sourceRect() : rect;
    for (Effect *e : a.chain)
        body = e->outputRect(body);
    QRectF total = body | rect;
    for (Effect *e : a.layers)
        total |= e->outputRect(body);
    m_toldBounds = total;
    return total;
}

QRect EffectStack::pixelRect(const QRectF &local) const
{
    const int x0 = int(std::floor(local.left() * m_scaleX + 1e-6));
    const int y0 = int(std::floor(local.top() * m_scaleY + 1e-6));
    const int x1 = int(std::ceil(local.right() * m_scaleX - 1e-6));
    const int y1 = int(std::ceil(local.bottom() * m_scaleY - 1e-6));
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

QRectF EffectStack::localRect(const QRect &pixels) const
{
    return QRectF(pixels.x() / m_scaleX, pixels.y() / m_scaleY, pixels.width() / m_scaleX,
                  pixels.height() / m_scaleY);
}

QRectF EffectStack::sourceRect() const
{
    const auto *c = qobject_cast<const Control *>(m_control);
    if (!c)
        return sourceBoundingRect(Qt::LogicalCoordinates);
    QRectF r = c->localRect();
    if (!c->childItems().isEmpty())
        r |= c->childrenBoundingRect();
    return r;
}

bool EffectStack::renderSource(const QRectF &local)
{
    ++m_sourceRenders;
    Layer fresh;
    const QRect px = pixelRect(local);
    if (!px.isEmpty()) {
        fresh.pixels = px;
        fresh.image = QImage(px.size(), QImage::Format_ARGB32_Premultiplied);
        fresh.image.fill(Qt::transparent);
        QPainter p(&fresh.image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        p.setTransform(QTransform(m_scaleX, 0, 0, m_scaleY, -px.x(), -px.y()));
        // Drawn through another painter, the source keeps its opacity: the
        // picture comes out as the control looks, and is painted at
        // opacity 1.
        drawSource(&p);
    }
    // Qt reports a change for every repaint request, the stack's own and
    // a turn of the control included: the effects run again only when the
    // picture really differs. Turned, the control is drawn through a
    // transform and its inverse, which moves antialiased edges by a level.
    if (fresh.pixels == m_source.pixels && nearlyEqual(fresh.image, m_source.image))
        return false;
    m_source = std::move(fresh);
    return true;
}

bool EffectStack::runEffect(Effect *effect, const Layer &in, Layer &out)
{
    const QRectF inLocal = localRect(in.pixels);
    const QRectF outLocal = effect->outputRect(inLocal);
    const QRect px = pixelRect(outLocal);
    if (px.isEmpty()) {
        out = Layer{};
        return true;
    }
    if (qint64(px.width()) * px.height() > kMaxPixels)
        return false;
    const QPointF at = (outLocal.topLeft() + effect->offset(inLocal));
    const QPoint place = QPoint(int(std::lround(at.x() * m_scaleX)), int(std::lround(at.y() * m_scaleY)))
                         - px.topLeft();
    EffectVisual v;
    v.image = QImage(px.size(), QImage::Format_ARGB32_Premultiplied);
    v.image.fill(Qt::transparent);
    if (!in.image.isNull()) {
        QPainter p(&v.image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(place, in.image);
    }
    v.rect = outLocal;
    v.sourceRect = QRect(place, in.image.size());
    v.scaleX = m_scaleX;
    v.scaleY = m_scaleY;
    ++m_effectRuns;
    effect->process(v);
    if (v.image.size() != px.size() || v.image.format() != QImage::Format_ARGB32_Premultiplied)
        v.image = v.image.convertToFormat(QImage::Format_ARGB32_Premultiplied).scaled(px.size());
    out.image = std::move(v.image);
    out.pixels = px;
    return true;
}

void EffectStack::rebuild(const Active &active)
{
    m_body = m_source;
    for (Effect *e : active.chain) {
        Layer next;
        if (runEffect(e, m_body, next))
            m_body = std::move(next);
    }
    m_layers.clear();
    for (Effect *e : active.layers) {
        Layer layer;
        if (!runEffect(e, m_body, layer) || layer.image.isNull())
            continue;
        layer.over = bool(e->paintStyle() & EffectStyle::AfterPaint);
        m_layers.push_back(std::move(layer));
    }
    m_built = active;
    m_resultDirty = false;
}

void EffectStack::draw(QPainter *painter)
{
    const Active active = activeEffects();
    if (active.isEmpty()) {
        drawSource(painter);
        return;
    }

    const QTransform &t = painter->worldTransform();
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // Rounded, so that a turn (cos^2 + sin^2 a hair off 1) keeps the scale.
    auto snap = [](qreal v) { return std::round(v * 4096.0) / 4096.0; };
    qreal sx = snap(std::hypot(t.m11(), t.m12()) * dpr);
    qreal sy = snap(std::hypot(t.m21(), t.m22()) * dpr);
    if (!(sx > 1e-3) || !(sy > 1e-3))
        return;
    const QRectF local = sourceRect();
    const qreal area = local.width() * sx * local.height() * sy;
    if (area > double(kMaxPixels)) {
        const qreal f = std::sqrt(double(kMaxPixels) / area);
        sx *= f;
        sy *= f;
    }
    const qreal opacity = painter->opacity();
    if (sx != m_scaleX || sy != m_scaleY || opacity != m_opacity || local != m_sourceLocal)
        m_sourceDirty = true;
    if (m_sourceDirty) {
        m_scaleX = sx;
        m_scaleY = sy;
        m_opacity = opacity;
        m_sourceLocal = local;
        if (renderSource(local))
            m_resultDirty = true;
        m_sourceDirty = false;
    }
    if (m_resultDirty || !(active == m_built))
        rebuild(active);

    auto paint = [&](const Layer &layer) {
        if (!layer.image.isNull())
            painter->drawImage(localRect(layer.pixels), layer.image);
    };
    painter->save();
    painter->setOpacity(1.0);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const Layer &l : m_layers)
        if (!l.over)
            paint(l);
    if (!active.chain.empty()) {
        paint(m_body);
    } else {
        painter->restore();
        drawSource(painter);
        painter->save();
        painter->setOpacity(1.0);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    }
    for (const Layer &l : m_layers)
        if (l.over)
            paint(l);
    painter->restore();
}

} // namespace vt::ui

// The one QGraphicsEffect of a control that carries the control's effects.
//
// Made when the first effect becomes a child of the control and removed when
// the last one leaves. It renders the control with its children in local
// coordinates at the device scale (so moving or turning the control does not
// re-render it), runs the DisablePaint effects one after the other on that
// picture, makes the layers of the other effects from the result, and paints
// the layers behind, the picture (or the control itself when no DisablePaint
// effect is active), and the AfterPaint layers over it.
//
// Both the rendered control and the effects' results are cached: the control
// is rendered again only when Qt reports it or a child changed (or the
// device scale or the opacity it is painted with changed), and the effects
// run again only when one of them changed or the new picture differs from
// the last. Moving the control, or a repaint for any other reason, reuses
// the images.
//
// An effect joins when it becomes a child of the control, whether made with
// the control as parent or moved under it by setParent() later, and leaves
// when it stops being one.
//
// The picture starts from the control's own rectangle (for a Control, its
// local rectangle, without the overhang it reserves for repaints) and its
// children's area.
#pragma once

#include <QGraphicsEffect>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>

#include <vector>

class QChildEvent;
class QGraphicsObject;

namespace vt::ui {

class Effect;

class EffectStack : public QGraphicsEffect
{
    Q_OBJECT

public:
    ~EffectStack() override;

    // The stack of a control, or null when it has no effects.
    static EffectStack *of(const QGraphicsObject *control);

    // Renders the control and runs its effects again at the next paint
    // (the "effects refreshed" of the commands and bindings); nothing
    // happens for a control without effects.
    static void refresh(QGraphicsObject *control);

    QGraphicsObject *control() const { return m_control; }
    // The effects in the order they apply.
    QList<Effect *> effects() const;

    // How often the control was rendered into an image, and how often the
    // effects ran, since the stack was made.
    int sourceRenders() const { return m_sourceRenders; }
    int effectRuns() const { return m_effectRuns; }

    // The largest image the stack makes, in pixels; beyond it the control
    // is rendered at a lower scale and an effect whose picture would be
    // larger is skipped.
    static constexpr qint64 kMaxPixels = qint64(4096) * 4096;

protected:
    QRectF boundingRectFor(const QRectF &rect) const override;
    void draw(QPainter *painter) override;
    void sourceChanged(ChangeFlags flags) override;

private:
    friend class Effect;
    friend class EffectChildWatcher;

    // A picture in pixels: `pixels` is its place at the device scale, in
    // the control's local coordinates times (scaleX, scaleY).
    struct Layer
    {
        QImage image;
        QRect pixels;
        bool over = false;
    };
    struct Active
    {
        std::vector<Effect *> chain;
        std::vector<Effect *> layers;
        bool isEmpty() const { return chain.empty() && layers.empty(); }
        bool operator==(const Active &) const = default;
    };

    explicit EffectStack(QGraphicsObject *control);
    static EffectStack *attach(QGraphicsObject *control, Effect *effect);
    // Effects becoming or leaving children of a control, whoever moved them.
    static void watchChildren();
    static void handleChildEvent(QObject *parent, QChildEvent *event);
    QRectF sourceRect() const;
    void detach(Effect *effect);
    void effectChanged();
    void bringToFront(Effect *effect);
    void scheduleFlush();
    void flush();

    Active activeEffects() const;
    QRect pixelRect(const QRectF &local) const;
    QRectF localRect(const QRect &pixels) const;
    // False when the picture came out as it was.
    bool renderSource(const QRectF &local);
    bool runEffect(Effect *effect, const Layer &in, Layer &out);
    void rebuild(const Active &active);

    QGraphicsObject *m_control = nullptr;
    QList<QPointer<Effect>> m_effects;
    bool m_flushPending = false;

    // Cache. The source picture depends on the control's content and the
    // key below; the results on the source and the effects.
    bool m_sourceDirty = true;
    bool m_resultDirty = true;
    qreal m_scaleX = 0.0;
    qreal m_scaleY = 0.0;
    qreal m_opacity = -1.0;
    QRectF m_sourceLocal;
    Layer m_source;
    Layer m_body;
    std::vector<Layer> m_layers;
    Active m_built;
    mutable QRectF m_toldBounds;

    int m_sourceRenders = 0;
    int m_effectRuns = 0;
};

} // namespace vt::ui

// The small objects that controls publish as sub-objects (Position, Scale,
// RotationCenter, Margins, Padding, Font, Fill, Stroke, Gradient, Bitmap).
// They are QObjects so that dotted property paths ("Fill.Color",
// "Position.X", "Font.Size") reach their members through the resolver.
// Each one signals `changed` once per change, or once per update bracket.
#pragma once

#include "platform/ui/UiTypes.h"

#include <memory>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QVector>


namespace vt::ui {

class SubObject : public QObject
{
    Q_OBJECT
public:
    explicit SubObject(QObject *parent = nullptr);

    // Takes a whole value from text ("10,20" for a point, "l,t,r,b" for
    // bounds); false when the text does not fit, and nothing changes.
    virtual bool assignText(const QString &text);
    virtual QString toText() const;
    // Copies the members of another object of the same class.
    virtual bool assign(const SubObject *other);

    // Changes inside the bracket signal `changed` once at its end.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateCount > 0; }

Q_SIGNALS:
    void changed();

protected:
    // Called by setters after a real change.
    void notifyChanged();

private:
    int m_updateCount = 0;
    bool m_pendingChange = false;
};

class Position : public SubObject
{
    Q_OBJECT
    Q_PROPERTY(qreal X READ x WRITE setX)
    Q_PROPERTY(qreal Y READ y WRITE setY)
    Q_PROPERTY(QPointF Point READ point WRITE setPoint)
public:
    explicit Position(QObject *parent = nullptr, QPointF initial = {});

    qreal x() const { return m_point.x(); }
    qreal y() const { return m_point.y(); }
    QPointF point() const { return m_point; }
    void setX(qreal v) { setPoint({v, m_point.y()}); }
    void setY(qreal v) { setPoint({m_point.x(), v}); }
    void setPoint(QPointF p);
    // Sets both coordinates without signalling the change.
    void setPointNoChange(QPointF p) { m_point = p; }

    bool assignText(const QString &text) override;
    QString toText() const override;
    bool assign(const SubObject *other) override;

private:
    QPointF m_point;
};

// Four distances (Margins, Padding, nine-slice margins).
class Bounds : public SubObject
{
    Q_OBJECT
    Q_PROPERTY(qreal Left READ left WRITE setLeft)
    Q_PROPERTY(qreal Top READ top WRITE setTop)
    Q_PROPERTY(qreal Right READ right WRITE setRight)
    Q_PROPERTY(qreal Bottom READ bottom WRITE setBottom)
public:
    explicit Bounds(QObject *parent = nullptr);

    qreal left() const { return m_l; }
    qreal top() const { return m_t; }
    qreal right() const { return m_r; }
    qreal bottom() const { return m_b; }
    void setLeft(qreal v) { set(v, m_t, m_r, m_b); }
    void setTop(qreal v) { set(m_l, v, m_r, m_b); }
    void setRight(qreal v) { set(m_l, m_t, v, m_b); }
    void setBottom(qreal v) { set(m_l, m_t, m_r, v); }
    void set(qreal l, qreal t, qreal r, qreal b);
    bool isEmpty() const { return m_l == 0 && m_t == 0 && m_r == 0 && m_b == 0; }
    // rect shrunk by the four distances
    QRectF applyTo(const QRectF &rect) const;

    bool assignText(const QString &text) override;
    QString toText() const override;
    bool assign(const SubObject *other) override;

private:
    qreal m_l = 0, m_t = 0, m_r = 0, m_b = 0;
};

class Font : public SubObject
{
    Q_OBJECT
    Q_PROPERTY(QString Family READ family WRITE setFamily)
    Q_PROPERTY(qreal Size READ size WRITE setSize)
    Q_PROPERTY(vt::ui::FontStyles Style READ style WRITE setStyle)
public:
    explicit Font(QObject *parent = nullptr);

    QString family() const { return m_family; }
    qreal size() const { return m_size; }
    FontStyles style() const { return m_style; }
    void setFamily(const QString &f);
    void setSize(qreal s);
    void setStyle(FontStyles s);

    // Sizes are device-independent pixels, never points. The same QFont
    // until the family, size or style changes, so that the font engine it
    // resolved to on its first use is reused by every paint and layout.
    QFont toQFont() const;
    bool assign(const SubObject *other) override;

private:
    QString m_family;
    qreal m_size = 12;
    FontStyles m_style;
    mutable QFont m_resolved;
    mutable bool m_resolvedValid = false;
};

// A picture with a change signal; empty is 0 by 0. Pixels are kept as
// premultiplied ARGB32 so that painting and effects need no conversion.
class Bitmap : public SubObject
{
    Q_OBJECT
    Q_PROPERTY(int Width READ naturalWidth)
    Q_PROPERTY(int Height READ naturalHeight)
public:
    explicit Bitmap(QObject *parent = nullptr);

    // The pixels held.
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    QSize size() const { return m_image.size(); }
    // The picture's own size: that of the pixels, unless the file was
    // decoded at the smaller size it is drawn (loadFromFileLater).
    QSize naturalSize() const { return m_natural.isValid() ? m_natural : m_image.size(); }
    int naturalWidth() const { return naturalSize().width(); }
    int naturalHeight() const { return naturalSize().height(); }
    bool isEmpty() const { return m_image.isNull() || m_image.width() <= 0 || m_image.height() <= 0; }
    const QImage &image() const { return m_image; }

    void setImage(const QImage &image);
    void setSize(int w, int h);   // transparent pixels
    void clear(const QColor &color = Qt::transparent);
    // Loaders answer false and leave the picture empty for a missing or
    // undecodable file; errorString() names the file and the problem.
    bool loadFromFile(const QString &path);
    bool loadFromData(const QByteArray &data);
    // Loads a picture file as the picture cache hands it: a large file not
    // decoded yet arrives later, and the bitmap keeps its picture until
    // then. `loaded` tells the outcome either way, at once or later; on
    // failure the picture stays as it was. A picture set meanwhile wins
    // over a load still running. With a valid `scaledTo`, the file is
    // decoded at that size and `natural` is its own.
    void loadFromFileLater(const QString &path, const QSize &scaledTo = QSize(), const QSize &natural = QSize());
    // Marks a load that the caller starts a little later (with
    // loadFromFileLater): isLoading() from now on. The serial it answers is
    // loadSerial() until a picture is set meanwhile.
    quint64 markLoading() { return m_loadingSerial = ++m_serial; }
    quint64 loadSerial() const { return m_serial; }
    // A load of loadFromFileLater still runs and will set the picture.
    bool isLoading() const { return m_loadingSerial != 0 && m_loadingSerial == m_serial; }
    QString errorString() const { return m_error; }
    // Mirrors the picture; false (with the reason in errorString()) when the
    // theme's budget has no room for the mirrored copy.
    bool flipHorizontal();
    QImage copyRect(const QRect &rect) const;

    bool assign(const SubObject *other) override;

signals:
    void loaded(bool ok);

private:
    void setDecoded(const QImage &image, const QSize &natural);

    QImage m_image;
    QSize m_natural; // invalid: the size of m_image
    std::shared_ptr<const void> m_ownCopy; // the budget's share of a copy of its own
    QString m_error;
    // Counts the pictures set, so that a late load knows it was overtaken.
    quint64 m_serial = 0;
    // The serial of the load still running, or 0.
    quint64 m_loadingSerial = 0;
};

class BrushBitmap : public SubObject
{
    Q_OBJECT
    Q_PROPERTY(vt::ui::WrapMode WrapMode READ wrapMode WRITE setWrapMode)
    Q_PROPERTY(vt::ui::Bitmap *Bitmap READ bitmap CONSTANT)
public:
    explicit BrushBitmap(QObject *parent = nullptr);

    vt::ui::WrapMode wrapMode() const { return m_wrap; }
    void setWrapMode(vt::ui::WrapMode m);
    vt::ui::Bitmap *bitmap() const { return m_bitmap; }
    bool assign(const SubObject *other) override;

private:
    vt::ui::WrapMode m_wrap = vt::ui::WrapMode::Tile;
    vt::ui::Bitmap *m_bitmap;
};

struct GradientPoint
{
    QColor color;
    qreal offset = 0;
    bool operator==(const GradientPoint &o) const { return color == o.color && offset == o.offset; }
};

// A gradient between StartPosition and StopPosition, both in fractions of the
// filled rectangle; the default runs from opaque black at the top to opaque
// white at the bottom.
class Gradient : public SubObject
{
    Q_OBJECT
    Q_PROPERTY(vt::ui::GradientStyle Style READ style WRITE setStyle)
    Q_PROPERTY(vt::ui::Position *StartPosition READ startPosition CONSTANT)
    Q_PROPERTY(vt::ui::Position *StopPosition READ stopPosition CONSTANT)
public:
    explicit Gradient(QObject *parent = nullptr);

    GradientStyle style() const { return m_style; }
    void setStyle(GradientStyle s);
    Position *startPosition() const { return m_start; }
    Position *stopPosition() const { return m_stop; }

    const QList<GradientPoint> &points() const { return m_points; }
    void setPoints(const QList<GradientPoint> &points);
    // false when there is no point i
    bool setPointColor(int i, const QColor &color);
    QColor pointColor(int i) const;

    bool assign(const SubObject *other) override;

private:
    GradientStyle m_style = GradientStyle::Linear;
    Position *m_start;
    Position *m_stop;
    QList<GradientPoint> m_points;
};

class Brush : public SubObject
{
    Q_OBJECT
    Q_PROPERTY(vt::ui::BrushKind Kind READ kind WRITE setKind)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(vt::ui::Gradient *Gradient READ gradient CONSTANT)
    Q_PROPERTY(vt::ui::BrushBitmap *Bitmap READ bitmap CONSTANT)
public:
    Brush(BrushKind kind, const QColor &color, QObject *parent = nullptr);

    BrushKind kind() const { return m_kind; }
    void setKind(BrushKind k);
    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    vt::ui::Gradient *gradient() const { return m_gradient; }
    BrushBitmap *bitmap() const { return m_bitmap; }

    // The brush for filling `rect` (gradient positions and bitmap stretching
    // depend on it); Qt::NoBrush for kind None or an empty bitmap.
    QBrush toQBrush(const QRectF &rect) const;
    bool assign(const SubObject *other) override;

private:
    BrushKind m_kind;
    QColor m_color;
    vt::ui::Gradient *m_gradient;
    BrushBitmap *m_bitmap;
};

class StrokeBrush : public Brush
{
    Q_OBJECT
    Q_PROPERTY(qreal Thickness READ thickness WRITE setThickness)
    Q_PROPERTY(vt::ui::StrokeCap Cap READ cap WRITE setCap)
    Q_PROPERTY(vt::ui::StrokeDash Dash READ dash WRITE setDash)
    Q_PROPERTY(vt::ui::StrokeJoin Join READ join WRITE setJoin)
public:
    StrokeBrush(BrushKind kind, const QColor &color, QObject *parent = nullptr);

    qreal thickness() const { return m_thickness; }
    void setThickness(qreal t);
    StrokeCap cap() const { return m_cap; }
    void setCap(StrokeCap c);
    StrokeDash dash() const { return m_dash; }
    void setDash(StrokeDash d);
    StrokeJoin join() const { return m_join; }
    void setJoin(StrokeJoin j);
    // dash and gap lengths in units of the thickness, used by Dash::Custom
    QVector<qreal> customDash() const { return m_custom; }
    void setCustomDash(const QVector<qreal> &pattern);

    // Qt::NoPen for kind None or zero thickness.
    QPen toQPen(const QRectF &rect) const;
    bool assign(const SubObject *other) override;

private:
    qreal m_thickness = 1;
    StrokeCap m_cap = StrokeCap::Flat;
    StrokeDash m_dash = StrokeDash::Solid;
    StrokeJoin m_join = StrokeJoin::Miter;
    QVector<qreal> m_custom;
};

} // namespace vt::ui

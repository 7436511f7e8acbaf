#pragma once
// The spectrum view ("Spectrum"): a rectangle control that draws the band
// heights of the spectrum source it is bound to, as vertical bars along its
// bottom edge (HorzLine), as rays out of a ring (RingLine), as rays with a
// dot at each tip (RingLineDot), or nothing (Wave). Bars and rays are drawn
// with ItemStroke; LineSize is its thickness.
#include "datasources/SpectrumData.h"
#include "scene/KindRegistry.h"
#include "scene/controls/VtRectangle.h"
#include "scene/kinds/YRectangleBase.h"

#include <QLineF>
#include <QPointer>

class TVtSpectrum : public vt::scene::TVtRectangle
{
    Q_OBJECT

public:
    // Stored as 0 .. 3.
    enum TSpectrumStyle { HorzLine, RingLine, RingLineDot, Wave };
    Q_ENUM(TSpectrumStyle)

private:
    Q_PROPERTY(TSpectrumStyle Style READ Style WRITE SetStyle)
    Q_PROPERTY(qreal LineSize READ LineSize WRITE SetLineSize)
    Q_PROPERTY(vt::ui::StrokeBrush *ItemStroke READ ItemStroke CONSTANT)
    Q_PROPERTY(qreal DotSize READ DotSize WRITE SetDotSize)
    Q_PROPERTY(QObject *DataSource READ DataSourceObject WRITE SetDataSourceObject)
    Q_PROPERTY(QString DataSourceName READ DataSourceName WRITE SetDataSourceName)
    Q_PROPERTY(QString ItemStrokeBitmapSrc READ ItemStrokeBitmapSrc WRITE SetItemStrokeBitmapSrc)

public:
    explicit TVtSpectrum(QObject *aOwner = nullptr);
    ~TVtSpectrum() override;

    TSpectrumStyle Style() const { return m_style; }
    void SetStyle(TSpectrumStyle s);
    qreal LineSize() const;
    void SetLineSize(qreal v);
    vt::ui::StrokeBrush *ItemStroke() const { return m_itemStroke; }
    // Copies the brush.
    void SetItemStroke(const vt::ui::StrokeBrush *v);
    qreal DotSize() const { return m_dotSize; }
    void SetDotSize(qreal v);
    QString ItemStrokeBitmapSrc() const { return m_itemStrokeBitmapSrc; }
    void SetItemStrokeBitmapSrc(const QString &v) { m_itemStrokeBitmapSrc = v; }

    TVtSpectrumData *DataSource() const { return m_source; }
    // Leaves the old source's views and joins the new one's; null unbinds.
    void SetDataSource(TVtSpectrumData *source);
    QObject *DataSourceObject() const { return m_source.data(); }
    // Anything but a spectrum source leaves the binding as it is.
    void SetDataSourceObject(QObject *source);
    // The bound source's name, empty without one.
    QString DataSourceName() const;
    // Looks the name up at the host; a spectrum source found is bound, any
    // other answer leaves the binding as it is.
    void SetDataSourceName(const QString &name);

    // Called by the source after each reading: repaints only when a bar or
    // ray would be drawn at another length than the one on screen (or due
    // to be), so flat bars in silence cost no painting. Then: it is going
    // away.
    void SourceChanged();
    void SourceGone(TVtSpectrumData *source);

    // The ring's centre and inner radius (RingLine, RingLineDot).
    QPointF RingCentre() const;
    qreal RingRadius() const;

protected:
    void paintContent(QPainter *painter) override;
    qreal paintOverhang() const override { return m_overhang; }

private:
    void updateOverhang();
    // The heights a paint shows now: the source's, none in Wave style.
    QVector<int> drawnHeights() const;
    // Bar or ray i of n at a height, in local coordinates (HorzLine and the
    // ring styles), and the area its paint covers.
    QLineF itemLine(int i, int n, int value) const;
    QRectF itemBounds(int i, int n, int value) const;
    // The area the stroke covers around the box of two points.
    QRectF tipBounds(QPointF a, QPointF b) const;

    TSpectrumStyle m_style = HorzLine;
    vt::ui::StrokeBrush *m_itemStroke;
    qreal m_dotSize = 2.5;
    QPointer<TVtSpectrumData> m_source;
    QString m_itemStrokeBitmapSrc;
    qreal m_overhang = 1;
    // The heights painted or due to be painted by the pending repaint.
    QVector<int> m_shownHeights;
};

// The behaviour of the "Spectrum" kind: the item stroke's layout members.
class YSpectrumObject : public vt::scene::YRectangleBase
{
    Q_OBJECT

public:
    YSpectrumObject(QObject *aOwner, QObject *aObj);
    TVtSpectrum *sp() const { return m_sp; }

    void SetProperty(const QString &n, const QVariant &v) override;
    void SavePropertys(JsonNode *js) override;

private:
    QPointer<TVtSpectrum> m_sp;
};

class YSpectrum : public vt::scene::YKind<TVtSpectrum, YSpectrumObject>
{
    Q_OBJECT

public:
    using YKind::YKind;
    static vt::scene::KindDescriptor Describe();
};

// The picture control of the "Image" kind, the base of the animated picture,
// the GIF player and the page backgrounds, and the wallpaper picture with its
// background grid.
//
// A picture comes from a file (Src, kept as a full path), from a web address
// (URL, downloaded on a worker thread, one download at a time per control)
// and may have an overlay picture stretched over the whole control. How the
// picture fills the control is decided by DrawBitmap: seven wrap modes, a
// three-by-three alignment and nine-slice margins. Pictures that cannot be
// read never throw and never empty the picture shown: the control keeps
// what it had and tells why in LastError() and the debug log.
#pragma once

#include <atomic>
#include <memory>

#include "platform/ui/PictureCache.h"
#include "scene/controls/VtRectangle.h"

#include <QImage>
#include <QPointer>

class QPainter;

namespace vt::scene {

class TvtImage;

// A scaled copy of a whole picture, kept between paints while the picture and
// its size on the device stay the same.
struct ScaledPictureCopy
{
    qint64 key = 0;
    QRectF source;
    QSize size;
    bool highSpeed = false;
    QImage image;
    // The copy's share of the theme's budget.
    vt::ui::PictureCache::Reservation reservation;
    int made = 0; // how often a copy was made
};

// The one call by which DrawBitmap hands each piece of a picture to a
// canvas: `source` in pixels of `image`, `target` in local units. Tests
// record the pieces; painting draws them.
class BitmapCanvas
{
public:
    virtual ~BitmapCanvas() = default;
    virtual void DrawBitmap(const QImage &image, const QRectF &source, const QRectF &target, qreal opacity,
                            bool highSpeed) = 0;
    // The tiled centre of a nine-slice picture: `source` repeated from the
    // top-left of `area` and cut by it. A canvas that can fill it at once
    // (a pattern fill) does so and answers true; otherwise it gets the
    // tiles one by one through DrawBitmap.
    virtual bool FillTiles(const QImage &, const QRectF & /*source*/, const QRectF & /*area*/, qreal /*opacity*/)
    {
        return false;
    }
};

// The part of a picture a pattern fill repeats, copied once per picture
// and part.
struct TilePictureCopy
{
    qint64 key = 0;
    QRect source;
    QImage image;
};

// A whole picture as it is drawn turned: with a clear border of one pixel,
// so that the smooth scaling itself softens its edges and the painter's
// antialiasing (twice the cost of the drawing) is not needed. The copy is
// the picture cache's, one per picture and part for every object.
struct TurnedPictureCopy
{
    qint64 key = 0;
    QRect source;
    QImage image;
    int made = 0; // how often a copy was made
};

// Nine-slice margins in pixels of the picture. Every change signals
// `changed` and then lets the image repaint.
class TYBitmapMargins : public vt::ui::Bounds
{
    Q_OBJECT
public:
    explicit TYBitmapMargins(TvtImage *image);
    TvtImage *Image() const { return m_image; }

private:
    TvtImage *m_image;
};

class TvtImage : public TVtRectangle
{
    Q_OBJECT
public:
    // The numbers are what layouts store.
    enum TvtImageWrapMode { Original, Fit, FitMax, Stretch, Tile, Center, StretchFit };
    Q_ENUM(TvtImageWrapMode)
    enum TYImageAlign { iaNear, iaCenter, iaFar };
    Q_ENUM(TYImageAlign)

private:
    Q_PROPERTY(QString Src READ Src WRITE SetSrc)
    Q_PROPERTY(QString OverlaySrc READ OverlaySrc WRITE SetOverlaySrc)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
    Q_PROPERTY(TvtImageWrapMode WrapMode READ WrapMode WRITE SetWrapMode)
    Q_PROPERTY(TvtImageWrapMode MarginWrapMode READ MarginWrapMode WRITE SetMarginWrapMode)
    Q_PROPERTY(vt::scene::TYBitmapMargins *BitmapMargins READ BitmapMargins CONSTANT)
    Q_PROPERTY(TYImageAlign hAlign READ hAlign WRITE SethAlign)
    Q_PROPERTY(TYImageAlign vAlign READ vAlign WRITE SetvAlign)
    Q_PROPERTY(bool Autosize READ Autosize WRITE SetAutosize)
    Q_PROPERTY(bool HighSpeed READ HighSpeed WRITE SetHighSpeed)
    Q_PROPERTY(bool IsAlwaysReload READ IsAlwaysReload WRITE SetIsAlwaysReload)
    Q_PROPERTY(vt::ui::Brush *Background READ fill CONSTANT)
    Q_PROPERTY(vt::ui::StrokeBrush *Border READ stroke CONSTANT)
    Q_PROPERTY(vt::ui::Bitmap *Bitmap READ Bitmap CONSTANT)
    Q_PROPERTY(vt::ui::Bitmap *OverlayBitmap READ OverlayBitmap CONSTANT)
    Q_PROPERTY(QString Data READ Src WRITE SetSrc)
    Q_PROPERTY(bool IsDownloading READ IsDownloading)

public:
    explicit TvtImage(QObject *aOwner = nullptr);
    ~TvtImage() override;

    // ---- sources ----------------------------------------------------------
    QString Src() const { return m_src; }
    // The value made a full path; the same path again (blanks and letter
    // case aside) does nothing unless IsAlwaysReload. A missing file empties
    // the picture; an unreadable one keeps the picture and sets LastError().
    virtual void SetSrc(const QString &Value);
    // Reads the current Src again (undoes a flip of the picture).
    virtual void ReloadSrc();
    QString OverlaySrc() const { return m_overlaySrc; }
    void SetOverlaySrc(const QString &Value);
    QString URL() const { return m_url; }
    // A different address is stored and fetched, unless a download runs:
    // then it is fetched when that download ends.
    void SetURL(const QString &Value);
    void UpdateByURL();
    bool IsDownloading() const { return m_isDownloading; }
    // Why the last picture file or download could not be used; empty after
    // a success.
    QString LastError() const { return m_lastError; }

    // ---- how the picture fills the control --------------------------------
    TvtImageWrapMode WrapMode() const { return m_wrapMode; }
    void SetWrapMode(TvtImageWrapMode m);
    TvtImageWrapMode MarginWrapMode() const { return m_marginWrapMode; }
    void SetMarginWrapMode(TvtImageWrapMode m);
    TYBitmapMargins *BitmapMargins() const { return m_margins; }
    TYImageAlign hAlign() const { return m_hAlign; }
    void SethAlign(TYImageAlign a);
    TYImageAlign vAlign() const { return m_vAlign; }
    void SetvAlign(TYImageAlign a);
    bool Autosize() const { return m_autosize; }
    void SetAutosize(bool on);
    bool HighSpeed() const { return m_highSpeed; }
    void SetHighSpeed(bool on);
    bool IsAlwaysReload() const { return m_alwaysReload; }
    void SetIsAlwaysReload(bool on) { m_alwaysReload = on; }

    vt::ui::Bitmap *Bitmap() const { return m_bitmap; }
    // Made when first asked for: few pictures have an overlay.
    vt::ui::Bitmap *OverlayBitmap() const;
    static bool hasBitmap(const vt::ui::Bitmap *bmp) { return bmp && !bmp->isEmpty(); }

    // Where every pixel drawn is the picture's own and opaque: the whole
    // control, for a picture without an alpha channel stretched or tiled
    // over it in one piece, upright, nothing cut out of it; else nothing.
    QPainterPath opaqueArea() const override;

    // Draws B into R by the margins, the wrap mode and the alignment.
    void DrawBitmap(BitmapCanvas &canvas, const QRectF &R, qreal opacity, const vt::ui::Bitmap *B) const;
    // Where the pieces of a picture of that size would land.
    void DrawBitmapSized(BitmapCanvas &canvas, const QRectF &R, const QSize &size) const;

    // Effects refreshed and a repaint.
    virtual void DoChanged();
    // With Autosize on (and alignment not disabled): DoAdjustAutoSize.
    void AdjustSize();
    virtual void DoAdjustAutoSize();

    // How often a scaled copy of the picture was made for painting; a copy
    // is reused while the picture and its size on the device stay the same.
    int ScaledCopiesMade() const { return m_scaled.made; }
    // Pictures of more pixels than this are scaled for painting on a
    // worker (an 8192 by 8192 picture takes a second under a sanitizer).
    static constexpr qint64 kScaleOnWorkerPixels = qint64(2048) * 2048;

Q_SIGNALS:
    // A download ended; ok when its picture is shown now.
    void DownloadFinished(bool ok);

protected:
    void paintContent(QPainter *painter) override;
    void resized() override;
    qreal paintOverhang() const override { return m_overhang; }
    // For pictures that read their source themselves (animated pictures).
    void StoreSrc(const QString &Value) { m_src = Value; }

private:
    void BitmapChanged();
    // Shows a picture's changes and tells its failures.
    void watchBitmap(vt::ui::Bitmap *b);
    void DoEndDownload(const QString &fetched, bool ok, const QImage &image, const QString &error);
    void report(const QString &error);
    // The picture may reach beyond the control (alignment, StretchFit):
    // the repainted area follows it.
    void updateOverhang();
    void placementChanged();
    void drawPieces(BitmapCanvas &canvas, const QRectF &R, qreal opacity, const QImage &img,
                    const QSize &natural) const;
    // Makes the scaled copy on a worker; a repaint follows. False when the
    // budget has no room for the copy.
    bool scaleLater(const QImage &image, const QRectF &source, const QSize &size, bool highSpeed);
    // The size a picture of its own size `own` is best decoded at for how
    // it is drawn now; invalid: its own size.
    QSize decodeSizeFor(const QSize &own) const;
    // Loads the picture file at the size it is drawn.
    void loadPicture(const QString &file);
    // Decodes the picture again when it is drawn larger than it was
    // decoded (the screen or the control grew), or much smaller.
    void checkDecodeSize();

    QString m_src;
    QString m_overlaySrc;
    QString m_url;
    QString m_lastError;
    QString m_file; // the picture file shown, empty when none
    bool m_fileScalable = false; // it may be decoded at another size
    vt::ui::Bitmap *m_bitmap;
    mutable vt::ui::Bitmap *m_overlay = nullptr;
    TYBitmapMargins *m_margins;
    TvtImageWrapMode m_wrapMode = FitMax;
    TvtImageWrapMode m_marginWrapMode = Stretch;
    TYImageAlign m_hAlign = iaNear;
    TYImageAlign m_vAlign = iaNear;
    bool m_autosize = false;
    bool m_highSpeed = false;
    bool m_alwaysReload = false;
    bool m_isDownloading = false;
    // Raised when the control goes, so its download stops instead of
    // holding a worker (and the program's end) until the server times out.
    std::shared_ptr<std::atomic<bool>> m_cancelDownload;
    qreal m_overhang = 1;
    ScaledPictureCopy m_scaled;
    ScaledPictureCopy m_scaleWanted; // the copy a worker makes now, when any
    TilePictureCopy m_tile;
    TurnedPictureCopy m_turned;
};

// The background picture of a theme and of every page: a picture with a
// background grid for the designer.
class TvtWallpaperImage : public TvtImage
{
    Q_OBJECT
    Q_PROPERTY(vt::ui::StrokeBrush *Grid READ Grid CONSTANT)
    Q_PROPERTY(qreal GridFrequency READ GridFrequency WRITE SetGridFrequency)
    Q_PROPERTY(qreal GridMarks READ GridMarks WRITE SetGridMarks)

public:
    explicit TvtWallpaperImage(QObject *aOwner = nullptr);

    vt::ui::StrokeBrush *Grid() const { return m_grid; }
    qreal GridFrequency() const { return m_gridFrequency; }
    void SetGridFrequency(qreal v);
    qreal GridMarks() const { return m_gridMarks; }
    void SetGridMarks(qreal v);

protected:
    void paintContent(QPainter *painter) override;

private:
    vt::ui::StrokeBrush *m_grid;
    qreal m_gridFrequency;
    qreal m_gridMarks = 1000;
};

} // namespace vt::scene

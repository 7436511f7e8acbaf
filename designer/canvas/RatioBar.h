// The screen-ratio box under the canvas: one item per layout file of the
// theme and a last one to add a ratio. Choosing a layout loads the whole
// theme again with it, 200 ms later, so that the box closes first.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QTimer;
class TvtThemeInfo;
struct TSubLayoutInfo;

namespace designer {

class TFrmQuillmark;
class TDesignCanvas;

struct RRatioItem
{
    QString text;
    double ratio = 0;
    QString fileName; // empty for the last item
    int image = 46;
};

// The items for a theme and its sub-layouts, in the box's order.
QList<RRatioItem> ThemeRatioItems(const TvtThemeInfo &info, const QList<TSubLayoutInfo> &subLayouts);

class TRatioController : public QObject
{
    Q_OBJECT
public:
    static constexpr int SwitchDelayMs = 200;

    TRatioController(TFrmQuillmark &form, TDesignCanvas *canvas);

    void InitThemeRatioList();
    void cbbRatioChange(int index);
    void tmdTimer();
    void sbtRemoveRatioClick();
    QTimer *tmd() const { return m_tmd; }
    // The index of the layout shown.
    int shownIndex() const { return m_shown; }
    // The new-ratio dialog: the layout file it made, empty when cancelled.
    std::function<QString()> newRatioDialog;

private:
    TFrmQuillmark &m_form;
    TDesignCanvas *m_canvas;
    QTimer *m_tmd;
    QString m_pendingFile;
    int m_shown = 0;
    bool m_filling = false;
};

} // namespace designer

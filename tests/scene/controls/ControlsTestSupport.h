#pragma once
// Small helpers of the scene-control tests: pictures made in the test,
// waiting on the event loop, and rendering a scene.
#include "platform/ui/Scene.h"
#include "support/EventLoopWait.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

#include <functional>

namespace controls_test {

inline QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

inline QByteArray pngBytes(const QImage &img)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// Runs the event loop until cond holds or the time is up.
inline bool waitUntil(const std::function<bool()> &cond, int timeoutMs = 10000)
{
    return vt_test::waitUntil(cond, timeoutMs);
}

inline void spin(int ms)
{
    vt_test::pump(ms);
}

// A new control of class T at the top of the scene (which owns it).
template <class T>
T *addControl(vt::ui::Scene &scene, const QRectF &bounds)
{
    auto *c = new T;
    scene.addItem(c);
    c->setBounds(bounds);
    return c;
}

inline QImage render(vt::ui::Scene &scene, QSize size)
{
    scene.setSceneRect(0, 0, size.width(), size.height());
    return scene.renderToImage(size, Qt::transparent);
}

} // namespace controls_test

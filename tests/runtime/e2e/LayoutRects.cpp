/*
 * Turns a theme's two files into a flat list of screen rectangles for the end-to-end tests. The
 * theme's design width and the screen width give one scale; a recursive walk over the first page
 * then adds up positions in design units and scales each object as it is stored. Visibility is
 * handed down the same walk, so a child of a hidden layer counts as hidden.
 */
#include "LayoutRects.h"

#include "platform/json/JsonNode.h"

#include <QDir>

#include <cmath>

namespace layoutrects {

namespace {

// Looks at the object's direct string members only. Nested controls get their own call from
// collect, so a tag in a child does not mark its parent as bound.
bool holdsTag(const JsonNode &node)
{
    for (const auto &member : node.items()) {
        if (!member->isString())
            continue;
        const QString text = member->toText();
        if (text.contains(QLatin1String("${")) && text.contains(QLatin1Char('}')))
            return true;
    }
    return false;
}

double number(const JsonNode &node, const char *name)
{
    const JsonNode *member = node.find(QString::fromLatin1(name));
    return member ? member->toFloat(0) : 0;
}

void collect(const JsonNode &controls, QPointF origin, bool parentShown, double scale, QList<LayoutObject> &out)
{
    for (const auto &item : controls.items()) {
        if (!item->isObject())
            continue;
        // Kept unscaled and passed on as the children's origin, so rounding does not build up with
        // depth.
        const QPointF at = origin + QPointF(number(*item, "left"), number(*item, "top"));
        LayoutObject o;
        const JsonNode *name = item->find(QStringLiteral("name"));
        o.name = name ? name->toText() : QString();
        const JsonNode *visible = item->find(QStringLiteral("visible"));
        o.shown = parentShown && (!visible || visible->toBool(true));
        o.bound = holdsTag(*item);
        // Positions round down and sizes round up: at scale 0.5, a left of 101 becomes 50 and a
        // width of 31 becomes 16.
        o.rect = QRect(int(std::floor(at.x() * scale)), int(std::floor(at.y() * scale)),
                       int(std::ceil(number(*item, "width") * scale)),
                       int(std::ceil(number(*item, "height") * scale)));
        out << o;
        if (const JsonNode *children = item->find(QStringLiteral("controls")))
            collect(*children, at, o.shown, scale, out);
    }
}

} // namespace

QList<LayoutObject> FirstPageObjects(const QString &themeFolder, int screenWidth, QString *error)
{
    const QDir folder(themeFolder);
    QString why;
    const auto info = JsonNode::loadFile(folder.filePath(QStringLiteral("theme.vnt")), &why);
    const auto layout = JsonNode::loadFile(folder.filePath(QStringLiteral("layout.jui")), &why);
    if (!info || !layout) {
        if (error)
            *error = why;
        return {};
    }
    const JsonNode *width = info->find(QStringLiteral("width"));
    const double designWidth = width ? width->toFloat(0) : 0;
    // A missing, zero or negative design width leaves the scale at 1 instead of dividing by it.
    const double scale = designWidth > 0 ? screenWidth / designWidth : 1.0;
    const JsonNode *pages = layout->findPath(QStringLiteral("layout.pages"));
    if (!pages || pages->count() == 0 || !pages->at(0)->find(QStringLiteral("controls"))) {
        if (error)
            *error = QStringLiteral("%1: the layout has no page with controls").arg(folder.filePath("layout.jui"));
        return {};
    }
    QList<LayoutObject> out;
    collect(*pages->at(0)->find(QStringLiteral("controls")), QPointF(0, 0), true, scale, out);
    return out;
}

// The first match in layout order wins. The pointer refers into the caller's list, so it is valid
// only while that list lives unchanged.
const LayoutObject *FindObject(const QList<LayoutObject> &objects, const QString &name)
{
    for (const LayoutObject &o : objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

} // namespace layoutrects

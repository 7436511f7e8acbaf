#pragma once
// Where the objects of a theme's first page lie on the screen, read from the
// installed layout.jui: each object's left, top, width and height added up
// through its parent layers and multiplied by the window scale (the screen
// width divided by the theme's design width, as the program scales).
//
// Enough for themes that place their objects by position, as the shipped
// theme does; alignment, rotation and scaling members are not applied.
#include <QList>
#include <QRect>
#include <QString>

namespace layoutrects {

struct LayoutObject
{
    QString name;
    QRect rect;         // screen pixels
    bool shown = true;  // it and every parent visible at load
    bool bound = false; // a member holds a "${source.label}" tag
};

// The objects of the first page in layout order, parents before their
// children; empty, with the reason in *error, when the theme cannot be read.
QList<LayoutObject> FirstPageObjects(const QString &themeFolder, int screenWidth, QString *error);

// The object of that name (compared without case), or null.
const LayoutObject *FindObject(const QList<LayoutObject> &objects, const QString &name);

} // namespace layoutrects

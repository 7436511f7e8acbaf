#pragma once
// A picture of a theme's first page as it is laid out: the layout read by a
// theme loader in edit mode with its script left unread, so that no code of
// the theme runs, no data source starts and no action fires.
//
// The loader makes the theme the process's current one (its folder, its
// information, its fonts), as every load does: this belongs in a process of
// its own that shows nothing else, never beside a theme being shown.
#include <QImage>
#include <QString>

// The first page of the theme folder of that name under ThemesPath, drawn at
// its design size and scaled down to at most maxWidth pixels wide. A null
// picture, with the reason in *error, when there is no such theme or its
// layout cannot be read.
QImage RenderThemeFirstPage(const QString &themeName, int maxWidth, QString *error = nullptr);

// The pictures an author may pick: copying one into the theme is
// CopyFileIntoTheme (foundation/Paths.h).
#pragma once

#include <QString>

namespace vt::frames {

// The open-dialog filter of every picture format the program can read.
QString PictureFileFilter();

} // namespace vt::frames

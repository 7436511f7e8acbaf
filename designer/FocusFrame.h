// A thin frame in the highlight colour along the inside of a scroll area's
// viewport while the area has the keyboard, so the author sees whether
// arrows and keys go to the tree or to the canvas. It takes no room and no
// mouse input, and nothing of the area changes while it has no focus.
#pragma once

class QAbstractScrollArea;

namespace designer {

void ShowFocusFrame(QAbstractScrollArea *area);

} // namespace designer

// Where a theme's objects lie, as the runtime's screen checks read them.
#include "runtime/e2e/LayoutRects.cpp"

// The canvas shows a theme as the desktop shows it, on a 1366 x 768 screen,
// where the desktop scales the theme down and the canvas is small.
#include "designer/journey_canvas/CanvasJourney.h"

namespace {

TEST(CanvasJourney768, TheRoundedCardsOverAWallpaperLookAsTheRuntimeShowsThem)
{
    canvasjourney::canvasLooksAsTheRuntime(canvasjourney::roundedFixture());
}

TEST(CanvasJourney768, TheShippedThemeLooksAsTheRuntimeShowsIt)
{
    canvasjourney::canvasLooksAsTheRuntime(canvasjourney::shippedDefault());
}

} // namespace

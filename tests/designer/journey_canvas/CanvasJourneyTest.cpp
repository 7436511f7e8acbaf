// The canvas shows a theme as the desktop shows it, on a 1920 x 1080 screen.
#include "CanvasJourney.h"

namespace {

TEST(CanvasJourney, TheRoundedCardsOverAWallpaperLookAsTheRuntimeShowsThem)
{
    canvasjourney::canvasLooksAsTheRuntime(canvasjourney::roundedFixture());
}

TEST(CanvasJourney, TheShippedThemeLooksAsTheRuntimeShowsIt)
{
    canvasjourney::canvasLooksAsTheRuntime(canvasjourney::shippedDefault());
}

} // namespace

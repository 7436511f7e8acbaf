#pragma once
// The screen's size, scale and aspect ratio, read from the primary QScreen
// in device pixels.
#include <QString>

int ScreenWidth();   // 640 before the first read
int ScreenHeight();  // 900 before the first read
int ScaledScreenWidth();
int ScaledScreenHeight();
float ScreenScale();  // the screen's device pixel ratio (1 without a screen)
float ScreenRatio();  // width / height
int ScreenPercent();  // trunc(width / height * 100), 0 when either is 0
QString ResolutionText(); // "1920x1080"

// Reads the screen again and answers ResolutionText.
QString GetResolutionText();
// Stores the current size in the scaled pair.
void UpdateScreenSize();
float GetScreenScale();
// trunc(a / b * 100), 0 when a or b is 0.
int PercentOf(double a, double b);
// Reads scale and size (done on the first read of any value).
void InitScreen();
// Takes a size as if the screen had it (the sizes of a screen that is not
// there, for tests and for the designer's screen-ratio variants).
void ApplyScreenSize(int width, int height);

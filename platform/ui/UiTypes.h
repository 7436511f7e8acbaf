// Enumerations of the control layer. Their ordinal values are what theme
// files store ("background.kind": 1, "align": 9 ...), so the order of every
// member is part of the file format: append, never reorder.
#pragma once

#include <QFlags>
#include <QObject>

namespace vt::ui {
Q_NAMESPACE

// Layout alignment of a control inside its parent's client area.
enum class AlignLayout {
    None, Top, Left, Right, Bottom, MostTop, MostBottom, MostLeft, MostRight,
    Client, Contents, Center, VertCenter, HorzCenter, Horizontal, Vertical,
    Scale, Fit, FitLeft, FitRight
};
Q_ENUM_NS(AlignLayout)

enum class BrushKind { None, Solid, Gradient, Bitmap, Resource };
Q_ENUM_NS(BrushKind)

enum class GradientStyle { Linear, Radial };
Q_ENUM_NS(GradientStyle)

// How a bitmap brush covers the area it fills.
enum class WrapMode { Tile, TileOriginal, TileStretch };
Q_ENUM_NS(WrapMode)

enum class StrokeDash { Solid, Dash, Dot, DashDot, DashDotDot, Custom };
Q_ENUM_NS(StrokeDash)

enum class StrokeJoin { Miter, Round, Bevel };
Q_ENUM_NS(StrokeJoin)

enum class StrokeCap { Flat, Round };
Q_ENUM_NS(StrokeCap)

enum class CornerType { Round, Bevel, InnerRound, InnerLine };
Q_ENUM_NS(CornerType)

enum class Corner { TopLeft = 0x1, TopRight = 0x2, BottomLeft = 0x4, BottomRight = 0x8 };
Q_DECLARE_FLAGS(Corners, Corner)
Q_FLAG_NS(Corners)

enum class Side { Top = 0x1, Left = 0x2, Bottom = 0x4, Right = 0x8 };
Q_DECLARE_FLAGS(Sides, Side)
Q_FLAG_NS(Sides)

enum class TextAlign { Center, Leading, Trailing };
Q_ENUM_NS(TextAlign)

enum class TextTrimming { None, Character, Word };
Q_ENUM_NS(TextTrimming)

enum class FontStyle { Bold = 0x1, Italic = 0x2, Underline = 0x4, StrikeOut = 0x8 };
Q_DECLARE_FLAGS(FontStyles, FontStyle)
Q_FLAG_NS(FontStyles)

enum class MouseButton { Left, Right, Middle };
Q_ENUM_NS(MouseButton)

// Keys and buttons held during a mouse event; Double marks the second press
// of a double click, which still arrives as a mouse down.
enum class ShiftFlag {
    Shift = 0x1, Alt = 0x2, Ctrl = 0x4, Left = 0x8, Right = 0x10, Middle = 0x20, Double = 0x40
};
Q_DECLARE_FLAGS(ShiftState, ShiftFlag)
Q_FLAG_NS(ShiftState)

// Categories of the class registry: object kinds, effects and transition
// effects are looked up separately so that a name of one never builds another.
enum class ClassCategory { Control, ObjectKind, Effect, Transition, Animation };
Q_ENUM_NS(ClassCategory)

} // namespace vt::ui

Q_DECLARE_OPERATORS_FOR_FLAGS(vt::ui::Corners)
Q_DECLARE_OPERATORS_FOR_FLAGS(vt::ui::Sides)
Q_DECLARE_OPERATORS_FOR_FLAGS(vt::ui::FontStyles)
Q_DECLARE_OPERATORS_FOR_FLAGS(vt::ui::ShiftState)

// The colour picker: texts, boxes, swatches and the area agree on one ARGB
// colour; the button follows while the user picks and Cancel restores it.
#include "designer/DesignerTestFixture.h"
#include "designer/pickers/FrmSelectColor.h"
#include "designer/frames/FrameWidgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>

using namespace designer;

namespace {

class ColorPickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        button = new vt::frames::TColorButton(&window);
        button->move(250, 40);
        button->setColor(QColor::fromRgba(0x80102030u));
        window.show();
        picker = ShowSelectColor(button, button->color().rgba());
        ASSERT_TRUE(picker);
        picker->OnColorChange = [this](QObject *, AlphaColor c) { heard << c; };
    }
    void TearDown() override { FreeSelectColor(); }

    void typeRgba(const QString &text)
    {
        picker->edtRGBA()->setText(text);
        Q_EMIT picker->edtRGBA()->textEdited(text);
    }
    std::array<int, 4> boxes() const
    {
        return {picker->nbR()->value(), picker->nbG()->value(), picker->nbB()->value(), picker->nbA()->value()};
    }

    DesignerFixture env;
    QWidget window;
    vt::frames::TColorButton *button = nullptr;
    TFrmSelectColor *picker = nullptr;
    QList<AlphaColor> heard;
};

TEST_F(ColorPickerTest, OpensWithTheButtonsColourBesideIt)
{
    EXPECT_EQ(picker->color(), 0x80102030u);
    EXPECT_EQ(boxes(), (std::array<int, 4>{0x10, 0x20, 0x30, 0x80}));
    EXPECT_EQ(picker->atb()->value(), 0x80);
    EXPECT_EQ(picker->edtRGBA()->text(), QStringLiteral("16,32,48,128"));
    // Its right edge at the button's left, its top at the button's top.
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(picker->x() + picker->width(), at.x());
    EXPECT_EQ(picker->y(), at.y());
    // One picker for the designer.
    EXPECT_EQ(ShowSelectColor(button, 0xFF000000u), picker);
}

TEST_F(ColorPickerTest, TheRgbaTextSetsTheColourAndEveryControl)
{
    struct Case
    {
        const char *text;
        AlphaColor color;
        std::array<int, 4> boxes;
    };
    const Case cases[] = {
        {"255,0,0", 0xFFFF0000u, {255, 0, 0, 255}},
        {"10,20,30,40", 0x280A141Eu, {10, 20, 30, 40}},
        {" 0 , 128 , 255 , 0 ", 0x000080FFu, {0, 128, 255, 0}},
        // No comma: the colour the picker opened with.
        {"red", 0x80102030u, {16, 32, 48, 128}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        heard.clear();
        typeRgba(QString::fromLatin1(c.text));
        EXPECT_EQ(picker->color(), c.color);
        EXPECT_EQ(boxes(), c.boxes);
        EXPECT_EQ(picker->atb()->value(), c.boxes[3]);
        EXPECT_EQ(button->color().rgba(), c.color);
        ASSERT_FALSE(heard.isEmpty());
        EXPECT_EQ(heard.last(), c.color);
    }
}

// Typed key by key into the box, as a person types: the box keeps what is
// being typed (the colour follows each keystroke), and Return takes the
// colour typed and closes the picker instead of cancelling it.
TEST_F(ColorPickerTest, TypingKeyByKeyAndReturnKeepTheTypedColour)
{
    auto key = [this](int k, const QString &text = QString()) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(picker->edtRGBA(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(picker->edtRGBA(), &release);
    };
    struct Case
    {
        const char *typed;
        AlphaColor color;
    };
    const Case cases[] = {
        {"255,200,0", 0xFFFFC800u},
        {"10,20,30,40", 0x280A141Eu},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        picker = ShowSelectColor(button, 0x80102030u);
        picker->edtRGBA()->setFocus();
        picker->edtRGBA()->selectAll();
        for (const QChar ch : QString::fromLatin1(c.typed))
            key(ch == QLatin1Char(',') ? Qt::Key_Comma : Qt::Key_0 + (ch.unicode() - '0'), QString(ch));
        EXPECT_EQ(picker->edtRGBA()->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(button->color().rgba(), c.color);
        key(Qt::Key_Return);
        EXPECT_EQ(button->color().rgba(), c.color) << "Return cancelled the typed colour";
        EXPECT_FALSE(picker->isVisible());
        ASSERT_FALSE(heard.isEmpty());
        EXPECT_EQ(heard.last(), c.color);
    }
}

TEST_F(ColorPickerTest, BoxesSwatchesAlphaAndTheAreaDriveTheButtonLive)
{
    picker->nbG()->setValue(200);
    EXPECT_EQ(button->color().rgba(), 0x8010C830u);
    EXPECT_EQ(picker->edtRGBA()->text(), QStringLiteral("16,200,48,128"));

    // A swatch keeps the alpha the area has.
    picker->swatch(2)->click();
    EXPECT_EQ(button->color().rgba(), 0x80FF0000u);
    picker->atb()->setValue(255);
    EXPECT_EQ(button->color().rgba(), 0xFFFF0000u);
    EXPECT_EQ(picker->nbA()->value(), 255);
    picker->swatch(4)->click();
    EXPECT_EQ(button->color().rgba(), 0xFF0000FFu);

    // The area's top left is white, its bottom black, at the same alpha.
    picker->atb()->setValue(100);
    picker->cq()->pickAt(QPointF(0, 0));
    EXPECT_EQ(button->color().rgba(), qRgba(255, 255, 255, 100));
    picker->cq()->pickAt(QPointF(50, 199));
    EXPECT_EQ(button->color().rgba(), qRgba(0, 0, 0, 100));
    // Full saturation and brightness under a hue picked on the strip.
    picker->cq()->pickAt(QPointF(199, 0));
    picker->cp()->pickAt(QPointF(0, 0));
    EXPECT_EQ(button->color().rgba(), qRgba(255, 0, 0, 100));
    picker->cp()->pickAt(QPointF(0, 199.0 / 3));
    EXPECT_EQ(button->color().rgba(), qRgba(0, 255, 0, 100));
}

TEST_F(ColorPickerTest, CancelAndEscGiveTheButtonItsFirstColourBack)
{
    for (int way = 0; way < 2; ++way) {
        picker = ShowSelectColor(button, 0x80102030u);
        button->setColor(QColor::fromRgba(0x80102030u));
        typeRgba(QStringLiteral("1,2,3,4"));
        EXPECT_EQ(button->color().rgba(), 0x04010203u);
        heard.clear();
        if (way == 0) {
            picker->btnCancel()->click();
        } else {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(picker, &esc);
        }
        EXPECT_EQ(button->color().rgba(), 0x80102030u);
        EXPECT_EQ(heard, QList<AlphaColor>{0x80102030u});
        // Hidden, not freed: the next opening reuses it.
        EXPECT_FALSE(picker->isVisible());
        EXPECT_EQ(FrmSelectColor(), picker);
    }
}

TEST_F(ColorPickerTest, ASecondButtonLeavesTheFirstAsItWas)
{
    auto *other = new vt::frames::TColorButton(&window);
    other->setColor(QColor::fromRgba(0xFF00FF00u));
    typeRgba(QStringLiteral("9,9,9"));
    ShowSelectColor(other, other->color().rgba());
    EXPECT_EQ(button->color().rgba(), 0xFF090909u);
    EXPECT_EQ(other->color().rgba(), 0xFF00FF00u);
    picker->nbR()->setValue(255);
    EXPECT_EQ(other->color().rgba(), 0xFFFFFF00u);
    EXPECT_EQ(button->color().rgba(), 0xFF090909u);
}

} // namespace

// The vantora program with themes whose inputs cost more than they look:
// animated pictures on one huge strip, and a small layout of a million empty
// objects. It answers its first text command about as soon as with the
// default theme, every later one within a second of the slowest reply
// without the theme, stays within the theme budget, and says why it left
// something out.
#include "platform/ipc/TextCommandClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include "ChildProgram.h"

#include <algorithm>
#include <functional>

namespace {

// The theme budget's share for pictures, with room for what the program
// holds besides.
constexpr qint64 PictureBudgetMb = 768;
constexpr qint64 SlackMb = 250;

struct Row
{
    const char *name;
    // Writes the theme's files into its folder.
    std::function<bool(const QString &folder)> write;
    const char *logged; // a reason the program gives, or null
};

bool sixAnimationsOnOneHugeStrip(const QString &folder)
{
    QImage strip(8192, 8192, QImage::Format_RGB32);
    strip.fill(QColor(200, 80, 30));
    if (!strip.save(folder + "strip.png", "PNG"))
        return false;
    QByteArray controls;
    for (int i = 0; i < 6; ++i)
        controls += QStringLiteral(R"(%1{"type":"animateImage","name":"A%2","left":%3,"top":10,"width":200,)"
                                   R"("height":200,"frameCount":8,"interval":50,"play":true,"src":"strip.png"})")
                        .arg(i ? "," : "")
                        .arg(i)
                        .arg(i * 210)
                        .toUtf8();
    return WriteTestFile(folder + "layout.jui", R"({"layout":{"pages":{"p":{"controls":[)" + controls + "]}}}}");
}

bool aMillionEmptyObjects(const QString &folder)
{
    QByteArray controls;
    controls.reserve(3 * 1000 * 1000);
    for (int i = 0; i < 1000 * 1000; ++i)
        controls += i ? ",{}" : "{}";
    return WriteTestFile(folder + "layout.jui", R"({"layout":{"pages":{"p":{"controls":[)" + controls + "]}}}}");
}

using BudgetThemeTest = VantoraChildTest;

TEST_F(BudgetThemeTest, CostlyInputsLeaveTheProgramAnsweringWithinTheBudget)
{
    const Answers base = baseline();
    const Row rows[] = {
        // Once decoded and cut on the user-interface thread by each object,
        // which held its own copy of the frames.
        {"SixAnimationsOnOneHugeStrip", sixAnimationsOnOneHugeStrip, nullptr},
        // Three megabytes that once made half a gigabyte of nodes, read
        // before the first answer.
        {"AMillionEmptyObjects", aMillionEmptyObjects, "values"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString log =
            expectAnswering(QString::fromLatin1(row.name), row.write, base, 8000, PictureBudgetMb + SlackMb);
        if (row.logged) {
            EXPECT_TRUE(log.contains(QStringLiteral("layout.jui")) && log.contains(QLatin1String(row.logged)))
                << log.left(2000).toStdString();
        }
    }
}

} // namespace

// What a loaded theme keeps per object: only the designer, which saves
// layouts, keeps each entry of the layout as read and the writer's view of
// it; the runtime keeps the scene alone. Measured as the heap a load adds,
// the same loader with and without the designer flag, in the same run.
#include "foundation/EditMode.h"
#include "support/ThemeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <malloc.h>
#include <vector>

namespace {

double heapKb()
{
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / 1024.0;
}

QByteArray layoutOf(int objects)
{
    QByteArray controls;
    for (int i = 0; i < objects; ++i) {
        if (i)
            controls += ',';
        controls += QStringLiteral(R"({"type":"text","name":"T%1","left":%2,"top":%3,"width":90,"height":40,)"
                                   R"("text":"Card %1","font.size":20,"font.color":"255,255,255,255","onClick":"tap"})")
                        .arg(i)
                        .arg((i % 20) * 95)
                        .arg((i / 20) * 45)
                        .toUtf8();
    }
    return R"({"layout":{"pages":{"page1":{"controls":[)" + controls
           + R"(]}}},"actions":{"tap":{"enabled":true,"commands":[]}}})";
}

} // namespace

TEST(LoadedThemeMemory, OnlyTheDesignerKeepsTheLayoutAsRead)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator gives no heap figures";
#endif
    ThemeFixture env;
    const QByteArray vnt = R"({"name":"M","width":1920,"height":1080,"ratio":"16:9"})";
    ASSERT_TRUE(env.write(QStringLiteral("Empty"), {{"theme.vnt", vnt}, {"layout.jui", layoutOf(0)}}));
    ASSERT_TRUE(env.write(QStringLiteral("Many"), {{"theme.vnt", vnt}, {"layout.jui", layoutOf(400)}}));
    const auto added = [](bool designer) {
        SetDesignerBuild(designer);
        ThemeStage stage(1920, 1080);
        stage.loader->loadTheme(QStringLiteral("Empty"));
        const double before = heapKb();
        stage.loader->loadTheme(QStringLiteral("Many"));
        const double kb = heapKb() - before;
        SetDesignerBuild(false);
        return kb;
    };
    added(false); // the first load also fills the classes' caches
    std::vector<double> runtime, designer;
    for (int i = 0; i < 3; ++i) {
        runtime.push_back(added(false));
        designer.push_back(added(true));
    }
    std::sort(runtime.begin(), runtime.end());
    std::sort(designer.begin(), designer.end());
    ASSERT_GT(designer[1], 0.0);
    // The copies are about a fifth of what a text object takes.
    EXPECT_LT(runtime[1], designer[1] * 0.9) << runtime[1] << " KB in the runtime, " << designer[1]
                                             << " KB in the designer";
}

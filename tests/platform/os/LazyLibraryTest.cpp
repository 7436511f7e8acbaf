// A library loaded at its first use: absent libraries and missing calls fail
// cleanly and for good, a present one gives working calls, and threads that
// race to the first use load it once.
#include "platform/os/LazyLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using ZlibVersion = const char *(*)();

TEST(LazyLibrary, AbsentLibraryFailsWithItsReasonAndIsNotTriedAgain)
{
    vt::os::LazyLibrary lib(QStringLiteral("vantora-no-such-library"), 7);
    int resolved = 0;
    const auto resolve = [&](vt::os::LazyLibrary &) { ++resolved; };
    EXPECT_FALSE(lib.ensure(resolve));
    EXPECT_FALSE(lib.ensure(resolve));
    // The callback that looks up the calls is not run at all when the library cannot be loaded.
    EXPECT_EQ(resolved, 0);
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_TRUE(lib.error().contains(QStringLiteral("vantora-no-such-library"))) << qPrintable(lib.error());
}

TEST(LazyLibrary, MissingCallFailsNamingIt)
{
    vt::os::LazyLibrary lib(QStringLiteral("z"), 1);
    ZlibVersion version = nullptr;
    ZlibVersion missing = nullptr;
    // The first call exists in zlib and the second does not; one missing call makes the whole
    // library count as not loaded.
    EXPECT_FALSE(lib.ensure([&](vt::os::LazyLibrary &l) {
        l.take(version, "zlibVersion");
        l.take(missing, "vantoraNoSuchCall");
    }));
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(lib.error().contains(QStringLiteral("vantoraNoSuchCall"))) << qPrintable(lib.error());
    // This callback asks for nothing and could not fail by itself, so the false shows that the
    // earlier failure is remembered.
    EXPECT_FALSE(lib.ensure([](vt::os::LazyLibrary &) {}));
}

TEST(LazyLibrary, RacingFirstUsesLoadOnceAndGiveWorkingCalls)
{
    vt::os::LazyLibrary lib(QStringLiteral("z"), 1);
    // A plain pointer is enough: it is written inside the callback, which runs once, and read here
    // after all threads have been joined.
    ZlibVersion version = nullptr;
    std::atomic<int> resolved = 0;
    std::atomic<int> ok = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            if (lib.ensure([&](vt::os::LazyLibrary &l) {
                    ++resolved;
                    l.take(version, "zlibVersion");
                }))
                ++ok;
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(resolved.load(), 1);
    // The seven threads that did not run the callback also have to get true.
    EXPECT_EQ(ok.load(), 8);
    EXPECT_TRUE(lib.isLoaded());
    EXPECT_TRUE(lib.error().isEmpty());
    ASSERT_NE(version, nullptr);
    // zlib's version text starts with its major number, 1, so the pointer leads to the real
    // function.
    EXPECT_EQ(version()[0], '1');
}

} // namespace

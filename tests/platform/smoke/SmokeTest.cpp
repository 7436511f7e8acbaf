/*
 * Checks that a Qt application object exists while tests run.
 */
#include <QGuiApplication>
#include <gtest/gtest.h>

TEST(TestProgram, RunsWithAnApplicationObject)
{
    EXPECT_NE(QCoreApplication::instance(), nullptr);
}

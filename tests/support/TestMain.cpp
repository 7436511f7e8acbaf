// The main of every test program: a QApplication (offscreen unless an X
// session was given) so that widgets, fonts and the event loop are there.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

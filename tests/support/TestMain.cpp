// The main of every test program: a QApplication (offscreen unless an X
// session was given) so that widgets, fonts and the event loop are there.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Test programs run side by side under CTest, and the program's single
    // instance lock and its sockets live in the runtime folder: one shared
    // folder would let one test's program answer another test's start.
    QTemporaryDir runtimeDir;
    if (runtimeDir.isValid()) {
        QFile::setPermissions(runtimeDir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

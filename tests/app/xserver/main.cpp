#include "xdisplay.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

// The tests of this program run the program's windows on a private X server
// with a window manager, as a desktop shows them: the window manager maps
// each window and gives it the keyboard in its own time, and keys come
// through the server. A machine without the server fails them, saying why.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        // Listing the tests needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return RUN_ALL_TESTS();
    }
    PrivateDisplay display;
    QString why;
    if (!display.start(&why)) {
        std::fprintf(stderr, "Cannot start the private X display: %s\n", qPrintable(why));
        return 1;
    }
    qputenv("DISPLAY", display.name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 1;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}

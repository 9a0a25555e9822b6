#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

// Every test program runs with a headless QApplication, as widgets, the SQL
// driver and fonts all need one.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

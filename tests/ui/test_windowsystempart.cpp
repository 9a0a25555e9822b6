// The build without the input rules' X11 part is meant for other window
// systems: under X11 it says, once at the start, that it lacks the part;
// the build with it, and any build elsewhere, says nothing.

#include "ui/inputrules_windowsystem.h"

#include <gtest/gtest.h>

TEST(WindowSystemPart, OnlyTheBuildWithoutTheX11PartSaysSoAndOnlyUnderX11)
{
    struct Case {
        const char *platform;
        bool said;
    };
    const Case cases[] = {
        {"xcb", !LODREK_X11_PART}, {"wayland", false}, {"offscreen", false}, {"windows", false}, {"cocoa", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.platform);
        const QString said = inputrules::windowsystem::partLackingUnder(QString::fromLatin1(c.platform));
        EXPECT_EQ(!said.isEmpty(), c.said);
        if (c.said) {
            EXPECT_TRUE(said.contains(QStringLiteral("ilma X11 osata"))) << said.toStdString();
        }
    }
}

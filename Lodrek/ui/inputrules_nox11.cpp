#include "ui/inputrules_windowsystem.h"

// A window system other than X11 hands the keyboard on as windows close,
// and gives each key and click to the window it was made in, itself.

void inputrules::windowsystem::start() {}

void inputrules::windowsystem::watch(QWindow *) {}

QWindow *inputrules::windowsystem::windowWithTheKeyboard() { return nullptr; }

bool inputrules::windowsystem::holdsTheKeyboard() { return false; }

QString inputrules::windowsystem::partLackingUnder(const QString &platform)
{
    if (platform != QLatin1String("xcb"))
        return {};
    return QStringLiteral("See programm on ehitatud ilma X11 osata ja on mõeldud teistele aknasüsteemidele. X11 all "
                          "võib akna sulgemise järel kohe trükitud klahv kaduda või minna teise aknasse ning "
                          "aknahalduri kinni hoitud klõps jõuda pärast hiljem trükitud klahve. X11 all kasuta X11 osaga "
                          "ehitatud programmi.");
}

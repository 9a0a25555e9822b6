// Feeds arbitrary bytes to every reader of the settings frame (the settings
// file, the per-company blob, slot texts) and of the saved window and grid
// states: none may crash, read out of bounds or change what it refuses.

#include "settings_state_input.h"

#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static fuzzinput::StateWindows windows;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString fault = fuzzinput::frameFaults(bytes);
    const QString state = fuzzinput::stateFaults(bytes, windows);
    if (!state.isEmpty())
        fault += (fault.isEmpty() ? QString() : QStringLiteral("; ")) + state;
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "settings fault: %s\n", qPrintable(fault));
        std::abort();
    }
    return 0;
}

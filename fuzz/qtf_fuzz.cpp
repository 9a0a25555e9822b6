// Feeds arbitrary bytes to the QTF parser and lays the result out on pages:
// neither may crash, hang or read out of bounds.

#include "qtf_input.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString fault = fuzzinput::qtfFaults(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "layout fault: %s\n", qPrintable(fault));
        std::abort();
    }
    return 0;
}

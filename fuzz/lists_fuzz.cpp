// Feeds arbitrary bytes as the company list and the template list: reading
// may fail but never crash, and what is read is written back unchanged.

#include "lists_input.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    const QString fault =
        fuzzinput::listFaults(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), folder.path());
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "list fault: %s\n", qPrintable(fault));
        std::abort();
    }
    return 0;
}

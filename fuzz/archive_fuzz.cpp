// Feeds arbitrary bytes as a backup archive to the import and the restore,
// in a private folder: neither may crash, write outside the folder, damage
// what it does not replace or report success it did not have.

#include "archive_input.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir root;
    static fuzzinput::ArchiveRun run(root.path());
    const QString fault = run.faults(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "archive fault: %s\n", qPrintable(fault));
        std::abort();
    }
    return 0;
}

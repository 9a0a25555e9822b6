#include "../../fuzz/archive_input.h"
#include "../../fuzz/replay.h"

#include <QTemporaryDir>

// The archive fuzzer's cases through the import and both restores.
TEST(ArchiveFuzzCorpus, EveryCaseLeavesTheBooksWhole)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    fuzzinput::ArchiveRun run(root.path());
    EXPECT_GE(fuzzinput::replayCorpus("archive", [&](QByteArrayView bytes) { return run.faults(bytes); }), 6);
}

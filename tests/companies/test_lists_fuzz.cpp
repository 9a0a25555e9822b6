#include "../../fuzz/lists_input.h"
#include "../../fuzz/replay.h"

#include <QTemporaryDir>

// The list fuzzer's cases as company and template lists.
TEST(ListsFuzzCorpus, EveryCaseReadsAndWritesBack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_GE(fuzzinput::replayCorpus("lists", [&](QByteArrayView bytes) { return fuzzinput::listFaults(bytes, folder.path()); }),
              5);
}

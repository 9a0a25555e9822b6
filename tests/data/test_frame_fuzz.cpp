#include "../../fuzz/replay.h"
#include "../../fuzz/settings_input.h"

// The settings fuzzer's cases through the frame readers: a refused frame
// leaves the record as it was, a loaded one stores and loads back.
TEST(SettingsFuzzCorpus, EveryCaseReadsOrIsRefusedWhole)
{
    EXPECT_GE(fuzzinput::replayCorpus("settings", [](QByteArrayView bytes) { return fuzzinput::frameFaults(bytes); }), 9);
}

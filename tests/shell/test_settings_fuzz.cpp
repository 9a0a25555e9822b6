#include "../../fuzz/replay.h"
#include "../../fuzz/settings_state_input.h"

// The settings fuzzer's cases as saved states: list filters, grid columns,
// the company dialogs' and the help window's states.
TEST(SettingsFuzzCorpus, EveryCaseRestoresOrIsRefused)
{
    fuzzinput::StateWindows windows;
    EXPECT_GE(fuzzinput::replayCorpus("settings", [&](QByteArrayView bytes) { return fuzzinput::stateFaults(bytes, windows); }),
              9);
    EXPECT_EQ(windows.grid.StoreAsString(), windows.gridDefault);
}

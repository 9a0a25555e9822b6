#pragma once

#include "payments/dialogs/paydocdlg.h"

// What the tests ask of the payment window (payments/dialogs/paydocdlg.h);
// the program itself asks none of it.

namespace paydocdlg {

// Runs instead of the picker's modal run; empty, the default, runs it.
void setPickerRunner(PayDocDlg::PickerRunner runner);

} // namespace paydocdlg

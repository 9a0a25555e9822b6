#pragma once

#include "ui/reportdlg.h"

// What the tests ask of the report window (ui/reportdlg.h); the program
// itself asks none of it.

namespace reportdlg {

// Runs instead of the system print dialog; empty, the default, runs it.
void setPrintDialogRunner(ReportDlg::PrintDialogRunner runner);

} // namespace reportdlg

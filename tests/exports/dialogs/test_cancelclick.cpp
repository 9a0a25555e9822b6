// A click on "Katkesta" of an export's progress window stops the export as
// it comes, as Esc does: the KMD INF annex of the tax report, and the SEPA
// payment file as its orders are read and as it is written. Nothing is
// written and no order is marked paid.

#include "cancelclickexports.h"

namespace {

class CancelClick : public cancelclick::ExportsCompany, public ::testing::WithParamInterface<int> {};

} // namespace

TEST_P(CancelClick, AClickOnKatkestaStopsTheExportAsItComes)
{
    const StoppedTask t = tasks()[GetParam()];
    SCOPED_TRACE(t.what);
    expectAClickStops(t);
}

INSTANTIATE_TEST_SUITE_P(EveryExport, CancelClick, ::testing::Range(0, cancelclick::kExportTasks));

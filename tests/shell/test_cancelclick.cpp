// A click on "Katkesta" of a task's progress window stops the task, as Esc
// does: the click acts as it comes, while the program still works on the
// click that started the task, not once the task has ended.

#include "cancelclicktasks.h"

namespace {

using CancelClick = cancelclick::TasksCompany;

} // namespace

TEST_F(CancelClick, AClickOnKatkestaStopsEveryTaskAsItComes)
{
    for (const StoppedTask &t : cancelclick::tasks()) {
        SCOPED_TRACE(t.what);
        expectAClickStops(t);
        EXPECT_TRUE(companyDb().isOpen());
    }
}

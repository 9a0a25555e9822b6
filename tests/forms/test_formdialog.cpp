// The small windows' shared keys and their filter record's one rule of
// being active.

#include "forms/formdialog.h"
#include "forms/perioddlg.h"
#include "core/filtersettings.h"

#include "../ui/uitest.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Four plain controls in one dialog and a count of confirmations. The controls are members, so
// they are destroyed before the FormDialog base and detach themselves, and the dialog has no child
// left to delete.
class TwoFields : public FormDialog {
public:
    TwoFields()
    {
        // The order of these calls is also the Tab order the test walks: first, second, choose,
        // last.
        first.setParent(this);
        second.setParent(this);
        choose.setParent(this);
        last.setParent(this);
        // Only choose is handed over as the button where plain Enter confirms; last is a button
        // too, but Enter there must leave the count alone.
        RouteKeys([this] { ++confirmed; }, choose);
    }
    QLineEdit first;
    QLineEdit second;
    QPushButton choose;
    QPushButton last;
    int confirmed = 0;
};

} // namespace

TEST(FormDialogTest, EnterMovesCtrlEnterAndEnterOnTheChoiceConfirmEscCancels)
{
    TwoFields dlg;
    ASSERT_TRUE(showActive(dlg));
    dlg.first.setFocus();
    QTest::keyClick(&dlg.first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), &dlg.second);
    QTest::keyClick(&dlg.second, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &dlg.choose);
    QTest::keyClick(&dlg.choose, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &dlg.last);
    QTest::keyClick(&dlg.last, Qt::Key_Return); // the last control: it stays
    EXPECT_EQ(QApplication::focusWidget(), &dlg.last);
    EXPECT_EQ(dlg.confirmed, 0);
    // Shift+Enter walks backwards, from last to choose and then from choose to second, so with
    // Shift held choose does not confirm.
    QTest::keyClick(&dlg.last, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(&dlg.choose, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &dlg.second);
    QTest::keyClick(&dlg.second, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &dlg.first);
    // Ctrl+Enter confirms from a field as well, so the count goes to 1 without the focus being on
    // choose.
    QTest::keyClick(&dlg.first, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dlg.confirmed, 1);
    // Enter that has led the focus to the button that chooses chooses there.
    QTest::keyClick(&dlg.first, Qt::Key_Return);
    QTest::keyClick(&dlg.second, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), &dlg.choose);
    QTest::keyClick(&dlg.choose, Qt::Key_Return);
    EXPECT_EQ(dlg.confirmed, 2);
    QTest::keyClick(&dlg.first, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), IDCANCEL);
}

TEST(FormDialogTest, FilterIsActiveWhenAnyFieldNarrowsTheList)
{
    FilterSettings f;
    f.UpdateActive();
    EXPECT_FALSE(f.active);
    const std::function<void(FilterSettings &)> narrowing[] = {
        [](FilterSettings &s) { s.dateFrom = QStringLiteral("2026-01-01"); },
        [](FilterSettings &s) { s.dateTo = QStringLiteral("2026-12-31"); },
        [](FilterSettings &s) { s.client = QStringLiteral("OSTJA"); },
        [](FilterSettings &s) { s.account = QStringLiteral("1200"); },
        [](FilterSettings &s) { s.department = QStringLiteral("A"); },
        [](FilterSettings &s) { s.project = QStringLiteral("P"); },
        [](FilterSettings &s) { s.paid = FilterSettings::Unpaid; },
    };
    for (const auto &narrow : narrowing) {
        // A fresh record for each case, so that the one field set has to make it active by itself.
        FilterSettings s;
        narrow(s);
        s.UpdateActive();
        EXPECT_TRUE(s.active);
    }
    EXPECT_TRUE(f.Restricts() == false && !f.HasPeriod());
    // The period filter window shows and takes the dates the same way.
    FilterSettings dated;
    // The record keeps the date year first and the window shows it day first; Accept() turns it
    // back, so the text comes out as it went in.
    dated.dateFrom = QStringLiteral("2026-02-01");
    PeriodFilterDlg dlg(dated);
    EXPECT_EQ(dlg.dateFromEdit.text(), QStringLiteral("01.02.2026"));
    dlg.Accept();
    EXPECT_TRUE(dlg.filter.active);
    EXPECT_EQ(dlg.filter.dateFrom, QStringLiteral("2026-02-01"));
    EXPECT_EQ(dlg.result(), IDOK);
}

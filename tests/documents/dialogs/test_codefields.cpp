// The code fields of an invoice as the user types into them: each takes the
// code or the beginning of the name, as the help's "Kasutamine" says.

#include "docfixture.h"

#include "documents/dialogs/docdlg.h"
#include "shell/companydata.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/period.h"
#include "ui/uitest.h"
#include "core/periodpresets_fortests.h"

#include <QApplication>
#include <QTest>

namespace {

// Opens the template company with a second supplier and a fixed date, so that the typed codes and
// names have known matches.
class CodeFields : public DocCompanyTest {
protected:
    void SetUp() override
    {
        DocCompanyTest::SetUp();
        // A supplier whose code is no beginning of its name.
        ASSERT_TRUE(company->exec(QStringLiteral("insert into CLIENT (CLIENTID, NAME) values ('TARN1', 'Tarnija Kaks OÜ')")));
        // The new client is inserted before LoadCompanyData runs, so the loaded data can already
        // include TARN1.
        SetLookupColumns();
        ASSERT_TRUE(LoadCompanyData());
        PeriodPresets::setClock([] { return QDate(2015, 7, 31); });
    }
    void TearDown() override
    {
        // The clock is set outside the fixture object and would stay at 31 July 2015 for later
        // tests unless it is cleared here.
        PeriodPresets::setClock({});
        DocCompanyTest::TearDown();
    }
};

} // namespace

TEST_F(CodeFields, InvoiceHeaderFieldsTakeTheCodeOrTheBeginningOfTheName)
{
    qint64 id = -1;
    DocDlg dlg(id, QStringLiteral("B"));
    ASSERT_TRUE(showActive(dlg));
    const struct {
        const char *field;
        // A reference to the dialog's own field, so the three client cases work on one control in
        // turn.
        xCombo &edit;
        const char *typed;
        const char *shown; // as typed, before the field is left
        // What GetData must return both while typing and after the field is left.
        const char *key;
        // The text after Tab: the client field changes to the name, the other fields to the code.
        const char *leftAs;
    } cases[] = {
        {"Klient by code", dlg.clientEdit, "TARN1", "TARN1", "TARN1", "Tarnija Kaks OÜ"},
        {"Klient by name", dlg.clientEdit, "Tarnija K", "Tarnija Kaks OÜ", "TARN1", "Tarnija Kaks OÜ"},
        {"Klient by the other code", dlg.clientEdit, "TARNIJA", "TARNIJA", "TARNIJA", "Tarnija OÜ"},
        {"Konto by code", dlg.accountEdit, "2100", "2100", "2100", "2100"},
        {"Konto by name", dlg.accountEdit, "Kassa", "Kassa", "1000", "1000"},
        {"Osakond by name", dlg.departmentEdit, "Müü", "Müügiosakond", "MYYK", "MYYK"},
        {"Projekt by name", dlg.projectEdit, "Näidis", "Näidisprojekt", "P001", "P001"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        c.edit.setFocus();
        ASSERT_EQ(QApplication::focusWidget(), &c.edit);
        // Clears what the dialog or an earlier case left in the field; otherwise the typed text
        // would be added to it.
        QTest::keyClick(&c.edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&c.edit, Qt::Key_Backspace);
        ASSERT_EQ(c.edit.text(), QString());
        // "Tarnija K" is long enough to tell Tarnija Kaks OÜ from Tarnija OÜ. "TARNIJA" is a full
        // code, so it wins over names that begin with the same letters and is not completed.
        typeText(&c.edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(c.edit.text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(c.edit.GetData(), QVariant(QString::fromUtf8(c.key)));
        QTest::keyClick(&c.edit, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), &c.edit);
        EXPECT_EQ(c.edit.text(), QString::fromUtf8(c.leftAs));
        // Leaving the field may rewrite its text but must not change the chosen key.
        EXPECT_EQ(c.edit.GetData(), QVariant(QString::fromUtf8(c.key)));
    }
    // The client typed by its code is the invoice's.
    dlg.clientEdit.setFocus();
    // The last client case chose TARNIJA, so typing TARN1 over the selected text is a real change,
    // which must reach the document's header and not just the field.
    QTest::keyClick(&dlg.clientEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&dlg.clientEdit, QStringLiteral("TARN1"));
    QTest::keyClick(&dlg.clientEdit, Qt::Key_Tab);
    EXPECT_EQ(dlg.Document().header.CLIENTID, QVariant(QStringLiteral("TARN1")));
}

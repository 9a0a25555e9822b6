// Payment documents as plain data: postings, validation, numbering, the
// save and delete with the remainders of the invoices they settle.

#include "payfixture.h"

#include "data/transaction.h"
#include "core/convert.h"

#include <QRandomGenerator>
#include <map>

namespace {

// The lines of a posting list as "ACCOUNT D|C amount client idocno", in order.
QStringList lines(const Entries &e)
{
    QStringList out;
    for (const EntryLine &l : e.lines) {
        // Lines marked for deletion are no longer part of the posting, so they are left out of the
        // comparison.
        if (l.statusCode() == EntryLine::ToDelete)
            continue;
        QString side;
        // A line can carry both sides at once, and then both are printed, as in "1020 D 100,00 C
        // 40,00 7 L-9".
        if (l.DSUM != 0)
            side += QStringLiteral(" D ") + AmountText(l.DSUM);
        if (l.CSUM != 0)
            side += QStringLiteral(" C ") + AmountText(l.CSUM);
        out << l.ACCOUNT.toString() + side + QStringLiteral(" ") + l.CLIENTID.toString() + QStringLiteral(" ")
                + l.IDOCNO.toString();
    }
    return out;
}

// Builds a payment in memory with rows of 60 and 40 for invoices A-15 and A-16, without a
// database. The header account is 1020 and the total comes to 100; only the type and the rows'
// account vary.
PaymentDocument example(const QString &type, const QString &rowAccount)
{
    PaymentDocument d;
    d.docType = type;
    d.header.DOCNO = QStringLiteral("L-9");
    d.header.ACCOUNT = QStringLiteral("1020");
    d.header.CLIENTID = QStringLiteral("7");
    for (const auto &[sum, no] : {std::pair{60.0, "A-15"}, std::pair{40.0, "A-16"}}) {
        PayRow r;
        r.SUM = sum;
        r.ACCOUNT = rowAccount;
        r.IDOCNO = QString::fromLatin1(no);
        d.rows.push_back(r);
    }
    // The header's entry is expected to equal the rows' sum, so the total is brought up to date
    // before the document is handed out.
    payCalc::recalcTotal(d);
    return d;
}

// The two types mirror each other. A receipt (F) debits the header account with 100 and credits
// the rows with 60 and 40; an order (E) swaps the sides. The header line comes first and carries
// the document's own number L-9, while the row lines carry their invoices' numbers.
TEST(PaymentPostings, ReceiptAndOrderOfTheWorkedExample)
{
    Entries e;
    BuildPostings(example(QStringLiteral("F"), QStringLiteral("1210")), e);
    EXPECT_EQ(lines(e),
              (QStringList{QStringLiteral("1020 D 100,00 7 L-9"), QStringLiteral("1210 C 60,00 7 A-15"),
                           QStringLiteral("1210 C 40,00 7 A-16")}));
    Entries o;
    BuildPostings(example(QStringLiteral("E"), QStringLiteral("2110")), o);
    EXPECT_EQ(lines(o),
              (QStringList{QStringLiteral("1020 C 100,00 7 L-9"), QStringLiteral("2110 D 60,00 7 A-15"),
                           QStringLiteral("2110 D 40,00 7 A-16")}));
    // For the cash types only the number of lines is checked: one for the header and one for each
    // of the two rows, since their invoice numbers differ and keep them apart.
    for (const char *type : {"G", "H"}) {
        Entries c;
        BuildPostings(example(QString::fromLatin1(type), QStringLiteral("2110")), c);
        EXPECT_EQ(lines(c).size(), 3) << type;
    }
}

// Each case changes a fresh copy of the example receipt, so the cases do not depend on each other
// or on their order.
TEST(PaymentPostings, EdgeCases)
{
    struct Case {
        const char *name;
        std::function<void(PaymentDocument &)> change;
        QStringList expected;
    };
    const Case cases[] = {
        {"no rows", [](PaymentDocument &d) { d.rows.clear(); }, {}},
        {"rows merge on equal keys",
         [](PaymentDocument &d) { d.rows[1].IDOCNO = d.rows[0].IDOCNO; },
         {QStringLiteral("1020 D 100,00 7 L-9"), QStringLiteral("1210 C 100,00 7 A-15")}},
        {"a row on the header account merges into the header line",
         [](PaymentDocument &d) {
             // A row without an invoice number is posted under the document's number L-9. With the
             // header's account as well, its key equals the header line's, so 40 lands on the
             // credit side of that line. The two sides are kept and not netted to 60.
             d.rows[1].ACCOUNT = QStringLiteral("1020");
             d.rows[1].IDOCNO = QVariant();
         },
         {QStringLiteral("1020 D 100,00 C 40,00 7 L-9"), QStringLiteral("1210 C 60,00 7 A-15")}},
        {"empty and zero amounts post nothing",
         [](PaymentDocument &d) {
             // An unset amount and a zero are treated alike. The total is then zero too, so not
             // even the header line is expected.
             d.rows[0].SUM = QVariant();
             d.rows[1].SUM = 0.0;
         },
         {}},
        {"deleted rows post nothing",
         [](PaymentDocument &d) { d.rows[1].state = RowToDelete; },
         {QStringLiteral("1020 D 60,00 7 L-9"), QStringLiteral("1210 C 60,00 7 A-15")}},
        // Amounts are cents: the header is the rows' sum, debits equal credits.
        {"sub-cent amounts",
         [](PaymentDocument &d) {
             // Each amount is rounded to the cent: 0.125 gives 0.13 and 0.25 stays, so the header
             // must be 0.38 to match the two credits.
             d.rows[0].SUM = 0.125;
             d.rows[1].SUM = 0.25;
         },
         {QStringLiteral("1020 D 0,38 7 L-9"), QStringLiteral("1210 C 0,13 7 A-15"), QStringLiteral("1210 C 0,25 7 A-16")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PaymentDocument d = example(QStringLiteral("F"), QStringLiteral("1210"));
        c.change(d);
        // The change may have altered or removed amounts, so the total is worked out again;
        // otherwise the header line would still be posted from the old 100.
        payCalc::recalcTotal(d);
        Entries e;
        BuildPostings(d, e);
        EXPECT_EQ(lines(e), c.expected);
        double debit = 0, credit = 0;
        for (const EntryLine &l : e.lines) {
            debit += RoundCents(l.DSUM);
            credit += RoundCents(l.CSUM);
        }
        // Compared after rounding, because adding doubles can leave tiny differences. A document
        // with no lines passes as 0 against 0.
        EXPECT_DOUBLE_EQ(RoundCents(debit), RoundCents(credit));
    }
}

// The cases are ordered as the rules are tried, and several leave later rules broken on purpose.
// The unchanged document lacks department and project on both the header and the second row, yet
// the header's department must be the one reported. Moving a rule in check() shows up here as a
// different message.
TEST_F(PayCompanyTest, ValidationRulesInTheirOrder)
{
    // Both flags are switched on for the header account 1010 and the second row's account 2100.
    // The first row's account 5000 is left as it is, which is why only the second row needs
    // filling.
    ASSERT_TRUE(company->execAll({
        QStringLiteral("update ACCOUNTS set DEPARTMENTCHECK = '1', PROJECTCHECK = '1' where ACCOUNT in ('1010', '2100')"),
    }));
    struct Case {
        const char *name;
        std::function<void(PaymentDocument &)> change;
        QString message;
        int row;
    };
    // Fills whatever the switched-on flags ask for, so a case that calls it first and then spoils
    // one value can only be refused for that value.
    const auto full = [](PaymentDocument &d) {
        d.header.DEPARTMENTID = QStringLiteral("YLD");
        d.header.PROJECTID = QStringLiteral("P001");
        d.rows[1].DEPARTMENTID = QStringLiteral("YLD");
        d.rows[1].PROJECTID = QStringLiteral("P001");
    };
    // The last member is the index of the refused row, counted from 0, and -1 when the refusal
    // concerns the header or the document as a whole.
    const Case cases[] = {
        {"client", [](PaymentDocument &d) { d.header.CLIENTID = MakeError(QStringLiteral("x")); },
         QStringLiteral("Klient peab olema täidetud"), -1},
        {"header account", [](PaymentDocument &d) { d.header.ACCOUNT = QStringLiteral("9999"); },
         QStringLiteral("Päise konto peab olema täidetud"), -1},
        {"header department", [](PaymentDocument &) {}, QStringLiteral("Päise kontol peab olema Osakond: 1010"), -1},
        {"header project", [](PaymentDocument &d) { d.header.DEPARTMENTID = QStringLiteral("YLD"); },
         QStringLiteral("Päise kontol peab olema Projekt: 1010"), -1},
        {"row account",
         [&](PaymentDocument &d) {
             full(d);
             d.rows[1].ACCOUNT = QVariant();
         },
         QStringLiteral("Rea konto peab olema täidetud"), 1},
        {"row department",
         [&](PaymentDocument &d) {
             full(d);
             d.rows[1].DEPARTMENTID = QVariant();
         },
         QStringLiteral("Kontol peab olema Osakond: 2100"), 1},
        {"row project",
         [&](PaymentDocument &d) {
             full(d);
             d.rows[1].PROJECTID = QVariant();
         },
         QStringLiteral("Kontol peab olema Projekt: 2100"), 1},
        // A sum account takes no postings: the row's drop-down offers detail accounts only.
        {"sum account on a row",
         [&](PaymentDocument &d) {
             full(d);
             d.rows[0].ACCOUNT = QStringLiteral("10");
         },
         QStringLiteral("Sisestatud vigane väärtus!"), 0},
        {"sum account on the header",
         [&](PaymentDocument &d) {
             full(d);
             d.header.ACCOUNT = QStringLiteral("10");
         },
         QStringLiteral("Sisestatud vigane väärtus!"), -1},
        {"date",
         [&](PaymentDocument &d) {
             full(d);
             d.header.DOCDATE = QVariant();
         },
         QStringLiteral("Sisesta kuupäev!"), -1},
        {"total past the amount limit",
         [&](PaymentDocument &d) {
             // The other row still holds 20, so the rows add up to 1000000000019.
             full(d);
             d.rows[0].SUM = 999999999999.0;
         },
         QStringLiteral("Dokumendi summa on liiga suur"), -1},
        {"deleted row takes no part",
         [&](PaymentDocument &d) {
             // The added row has no account, so it would be refused if it were checked. Expecting
             // no message proves that rows marked for deletion are skipped.
             full(d);
             d.rows.push_back(PayRow{});
             d.rows.back().state = RowToDelete;
         },
         QString(), -1},
        {"everything filled", [&](PaymentDocument &d) { full(d); }, QString(), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PaymentDocument d = newPayment(QStringLiteral("E"));
        d.rows.push_back(manualRow(QStringLiteral("5000"), 10));
        d.rows.push_back(manualRow(QStringLiteral("2100"), 20));
        c.change(d);
        // The total is not recalculated after the change, so the case with the huge amount is
        // refused only if check() looks at the rows' amounts itself.
        const std::optional<store::Refusal> f = store->check(d);
        EXPECT_EQ(f ? f->message : QString(), c.message);
        // Without a refusal there is no row to compare; the -1 in the accepted cases is only a
        // filler.
        if (f) {
            EXPECT_EQ(f->row, c.row);
        }
    }
}

// A chart that cannot be read must not pass for an empty one, or the user would be told to fill in
// an account that is already filled. The database's own error has to come through instead.
TEST_F(PayCompanyTest, FailedChartReadStopsTheCheckWithTheDatabaseError)
{
    PaymentDocument d = newPayment(QStringLiteral("E"));
    d.rows.push_back(manualRow(QStringLiteral("5000"), 10));
    // Renaming the table makes the next read of ACCOUNTS fail while the rest of the database goes
    // on working.
    ASSERT_TRUE(company->exec(QStringLiteral("alter table ACCOUNTS rename to ACCOUNTS_OLD")));
    const std::optional<store::Refusal> f = store->check(d);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->message.startsWith(QStringLiteral("[* "))) << f->message.toStdString();
    EXPECT_TRUE(f->message.contains(QStringLiteral("ACCOUNTS"))) << f->message.toStdString();
}

// Rows that a float sum gets wrong: one near the amount limit, then 89 small
// ones, all paying one invoice. The total, the header's entry and the merged
// row entry all hold the rows' sum to the cent, so the document balances and
// the invoice is paid in full.
TEST_F(PayCompanyTest, NinetyRowsAtTheLimitAddUpToTheCent)
{
    // Created with a small total first; the real figure is then written into the SQL digit by
    // digit.
    const qint64 inv = purchase(QStringLiteral("B-90"), 1);
    ASSERT_TRUE(company->exec(
        QStringLiteral("update DOCHEADER set TOTALSUM = 999999999995.34, PAYSUM = 999999999995.34 where ID = %1").arg(inv)));
    PaymentDocument d = newPayment(QStringLiteral("G"));
    // 999999999990.00 plus 89 times 0.06, which is 5.34, gives 999999999995.34, exactly the
    // invoice's total. All ninety rows share account, client and invoice number, so they merge
    // into a single entry line.
    d.rows.push_back(invoiceRow(inv, 999999999990.00));
    for (int i = 0; i < 89; ++i)
        d.rows.push_back(invoiceRow(inv, 0.06));
    payCalc::recalcTotal(d);
    // Compared as whole cents, so a deviation of a single cent in the sum is seen.
    EXPECT_EQ(CentsOf(ValueToDouble(d.header.TOTALSUM)), 99999999999534);
    ASSERT_FALSE(store->check(d).has_value());
    QString error;
    ASSERT_TRUE(store->save(d, &error)) << error.toStdString();
    const auto cents = [&](const QString &sqlText) { return CentsOf(value(sqlText).toDouble()); };
    EXPECT_EQ(cents(QStringLiteral("select TOTALSUM from DOCHEADER where ID = %1").arg(d.id)), 99999999999534);
    EXPECT_EQ(cents(QStringLiteral("select CSUM from ENTRIES where DOCID = %1 and ACCOUNT = '1000'").arg(d.id)), 99999999999534);
    EXPECT_EQ(cents(QStringLiteral("select DSUM from ENTRIES where DOCID = %1 and ACCOUNT = '2100'").arg(d.id)), 99999999999534);
    // If the rows were summed with an error of even one cent, the invoice would be left with a
    // remainder or be overpaid.
    EXPECT_EQ(cents(QStringLiteral("select PAYSUM from DOCHEADER where ID = %1").arg(inv)), 0);

    // Ninety rows each at the limit: past it the total can be held to the
    // cent by no stored figure, so the payment is refused.
    PaymentDocument big = newPayment(QStringLiteral("G"));
    // These rows pay no invoice, so nothing but the size of the total can bring the refusal about.
    for (int i = 0; i < 90; ++i)
        big.rows.push_back(manualRow(QStringLiteral("5000"), 999999999998.99));
    const std::optional<store::Refusal> f = store->check(big);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->message, QStringLiteral("Dokumendi summa on liiga suur"));
}

// The next number lives in SETTINGS and moves on only when a document takes a number while
// numbering is automatic. It then becomes the saved number plus one: the preset 57 leaves 58, a
// typed 70 leaves 71.
TEST_F(PayCompanyTest, NumberingFromSettings)
{
    ASSERT_TRUE(company->exec(QStringLiteral("update SETTINGS set ENTRYNO = 57")));
    struct Case {
        bool automatic;
        QVariant typed; // invalid: the number shown is kept
        QVariant saved;
        int next;
    };
    const Case cases[] = {
        {true, QVariant(), 57, 58},
        {true, qint64(70), 70, 71},
        {true, QVariant(QString()), QVariant(), 57}, // an emptied field leaves SETTINGS
        {false, QVariant(), QVariant(), 57},
    };
    for (const Case &c : cases) {
        // The previous case may have moved the number on, so each case starts again from 57.
        ASSERT_TRUE(company->exec(QStringLiteral("update SETTINGS set ENTRYNO = 57")));
        autoEntryNumbering() = c.automatic;
        PaymentDocument d = newPayment(QStringLiteral("H"));
        EXPECT_EQ(d.entryNoPreset, c.automatic);
        // An invalid QVariant means the user did not touch the field. QVariant(QString()) is valid
        // although its text is empty, so the third case does get here and clears the preset
        // number.
        if (c.typed.isValid())
            d.header.ENTRYNO = c.typed;
        ASSERT_TRUE(store->save(d));
        // Compared as text, so that a stored NULL and the expected invalid value both read as
        // empty.
        EXPECT_EQ(value(QStringLiteral("select ENTRYNO from DOCHEADER where ID = %1").arg(d.id)).toString(), c.saved.toString());
        EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS")).toInt(), c.next);
        // Saving it again moves nothing on.
        d.header.ENTRYNO = qint64(90);
        // The document is stored already, so even a new number of 90 must not set SETTINGS to 91.
        ASSERT_TRUE(store->save(d));
        EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS")).toInt(), c.next);
    }
}

// Follows one order through its life: saved, saved again with a row removed, loaded, and deleted.
// After each step the remainders must equal the invoices' totals less the rows then stored.
TEST_F(PayCompanyTest, SaveSettlesWhatTheRowsPayAndDeleteGivesItBack)
{
    const qint64 a = purchase(QStringLiteral("O-1"), 124);
    const qint64 b = purchase(QStringLiteral("O-2"), 62);
    PaymentDocument d = newPayment(QStringLiteral("E"));
    d.header.paymentState = true;
    d.rows.push_back(invoiceRow(a, 124));
    // Pays only part of the second invoice: 62 less 30 leaves 32, while the first is paid off. The
    // order's total is 154.
    d.rows.push_back(invoiceRow(b, 30));
    ASSERT_TRUE(store->save(d));
    EXPECT_DOUBLE_EQ(unpaid(a), 0.0);
    EXPECT_DOUBLE_EQ(unpaid(b), 32.0);
    EXPECT_EQ(value(QStringLiteral("select PAYMENTSTATE from DOCHEADER where ID = %1").arg(d.id)).toString(),
              QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select TOTALSUM from DOCHEADER where ID = %1").arg(d.id)).toDouble(), 154.0);
    // SQLite gives 1 for an equal comparison and NULL if either date is missing, so this also
    // proves that both dates were stored.
    EXPECT_EQ(value(QStringLiteral("select DOCDATE = TRDATE from DOCHEADER where ID = %1").arg(d.id)).toInt(), 1);
    EXPECT_EQ(entryLines(d.id),
              (QStringList{QStringLiteral("1010 C 154,00 TARNIJA P1"), QStringLiteral("2100 D 124,00 TARNIJA O-1"),
                           QStringLiteral("2100 D 30,00 TARNIJA O-2")}));

    // The row of b deleted and saved: b open in full again.
    d.rows[1].state = RowToDelete;
    // The second save must first undo the 30 stored earlier. It also drops the deleted row from
    // the document in memory, so indexes into d.rows taken before a save no longer hold after it.
    ASSERT_TRUE(store->save(d));
    EXPECT_DOUBLE_EQ(unpaid(b), 62.0);
    EXPECT_EQ(d.rows.size(), 1u);

    // The SEPA export cleared the mark; a re-save of what was loaded keeps it.
    ASSERT_TRUE(company->exec(QStringLiteral("update DOCHEADER set PAYMENTSTATE = '0' where ID = %1").arg(d.id)));
    // Loaded afresh because d still carries the old flag set to true in memory, and saving d would
    // put the mark back.
    std::optional<PaymentDocument> loaded = store->load(d.id);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->header.paymentState);
    ASSERT_TRUE(store->save(*loaded));
    EXPECT_EQ(value(QStringLiteral("select PAYMENTSTATE from DOCHEADER where ID = %1").arg(d.id)).toString(),
              QStringLiteral("0"));

    // Other types store "0" whatever the flag says.
    PaymentDocument g = newPayment(QStringLiteral("G"));
    g.header.paymentState = true;
    ASSERT_TRUE(store->save(g));
    EXPECT_EQ(value(QStringLiteral("select PAYMENTSTATE from DOCHEADER where ID = %1").arg(g.id)).toString(),
              QStringLiteral("0"));

    // Only the row for the first invoice is left by now, so its 124 comes back; the second was
    // already open in full. The rows and entries have to go together with the document.
    ASSERT_TRUE(store->remove(d.id));
    EXPECT_DOUBLE_EQ(unpaid(a), 124.0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from DOCROW where DOCID = %1").arg(d.id)).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from ENTRIES where DOCID = %1").arg(d.id)).toInt(), 0);
}

// Two rows of one order paid 100.00 and 50.00 of an invoice of 150.00.
TEST_F(PayCompanyTest, DeletingAnOrderGivesEveryRowBack)
{
    // Both rows name the same invoice, so giving back only one of them would leave 100 or 50 open
    // instead of 150. The third row pays no invoice and must not disturb the count.
    const qint64 inv = purchase(QStringLiteral("O-1"), 150);
    PaymentDocument d = newPayment(QStringLiteral("E"));
    d.rows.push_back(invoiceRow(inv, 100));
    d.rows.push_back(invoiceRow(inv, 50));
    d.rows.push_back(manualRow(QStringLiteral("5000"), 7));
    ASSERT_TRUE(store->save(d));
    EXPECT_DOUBLE_EQ(unpaid(inv), 0.0);
    ASSERT_TRUE(store->remove(d.id));
    EXPECT_DOUBLE_EQ(unpaid(inv), 150.0);
}

// openInvoices must combine what is stored with what the open editor holds but has not saved. The
// rows stored under the given document are left out, and the amounts in live are subtracted in
// their place, so no row is counted twice.
TEST_F(PayCompanyTest, OpenInvoicesAsTheEditorWouldLeaveThem)
{
    const qint64 a = sale(QStringLiteral("A-1"), 100);
    const qint64 b = sale(QStringLiteral("A-2"), -20);
    // Inserting the payment row by hand leaves PAYSUM at 10. The invoice must still be missing
    // from the lists, so what is open has to come from the stored rows and not from PAYSUM.
    const qint64 paid = sale(QStringLiteral("A-3"), 10);
    // Paid in full by a payment row of another document.
    ASSERT_TRUE(
        company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, SUM) values (999, 'R', %1, 10)").arg(paid)));
    purchase(QStringLiteral("O-1"), 55);
    PaymentDocument d = newPayment(QStringLiteral("F"));
    d.rows.push_back(invoiceRow(a, 60));
    ASSERT_TRUE(store->save(d));
    // Passing -1 means no stored document is being edited, so all stored rows count. EXPECT is
    // used inside because ASSERT cannot return from a lambda that gives back a value.
    auto listed = [&](qint64 docId, const QHash<qint64, double> &live) {
        std::vector<OpenInvoice> out;
        EXPECT_TRUE(store->openInvoices(QStringLiteral("OSTJA"), QStringLiteral("F"), docId, live, out));
        QStringList s;
        for (const OpenInvoice &i : out)
            s << i.DOCNO.toString() + QLatin1Char(' ') + AmountText(i.unpaid);
        return s;
    };
    // The stored receipt pays 60 of 100, which leaves 40. The credit invoice stays listed with its
    // negative amount.
    EXPECT_EQ(listed(-1, {}), (QStringList{QStringLiteral("A-1 40,00"), QStringLiteral("A-2 -20,00")}));
    // The saved receipt open again with its row: the same.
    EXPECT_EQ(listed(d.id, {{a, 60}}), (QStringList{QStringLiteral("A-1 40,00"), QStringLiteral("A-2 -20,00")}));
    // Its row deleted in the editor: the invoice is open in full.
    EXPECT_EQ(listed(d.id, {}), (QStringList{QStringLiteral("A-1 100,00"), QStringLiteral("A-2 -20,00")}));
    // Everything picked: nothing of it listed.
    EXPECT_EQ(listed(d.id, {{a, 100}, {b, -20}}), QStringList{});
    // A different, new document picks the last 40: 100 less the stored 60 less the live 40 is
    // zero, so A-1 drops out.
    EXPECT_EQ(listed(-1, {{a, 40}}), QStringList{QStringLiteral("A-2 -20,00")});
    std::vector<OpenInvoice> none;
    // A type that settles no invoices is not an error: the call succeeds and the list stays empty.
    EXPECT_TRUE(store->openInvoices(QStringLiteral("OSTJA"), QStringLiteral("X"), -1, {}, none));
    EXPECT_TRUE(none.empty());
}

// A statement that fails midway leaves the company file exactly as it was.
TEST_F(PayCompanyTest, FailedStatementMidwayChangesNothing)
{
    // Without automatic numbering a new save would leave SETTINGS alone, and the trigger on that
    // table would never fire.
    autoEntryNumbering() = true;
    const qint64 a = purchase(QStringLiteral("O-1"), 124);
    PaymentDocument stored = newPayment(QStringLiteral("E"));
    // Pays 24 of 124, so 100 stays open. That is the figure the last check expects, and it is also
    // what the attempts below try to pay.
    stored.rows.push_back(invoiceRow(a, 24));
    ASSERT_TRUE(store->save(stored));
    enum Op { NewSave, Resave, Remove };
    struct Case {
        const char *trigger;
        std::vector<Op> ops;
    };
    // In SQLite, raise(abort) undoes only the statement that hit the trigger; earlier ones in the
    // same transaction stay until it is rolled back. Each trigger thus stops the work at a
    // different point, and ops lists the operations that run into it.
    const Case cases[] = {
        {"create trigger t_fail before insert on DOCHEADER begin select raise(abort, 'päis keelatud'); end", {NewSave}},
        {"create trigger t_fail before update on SETTINGS begin select raise(abort, 'numbrid keelatud'); end", {NewSave}},
        {"create trigger t_fail before insert on DOCROW begin select raise(abort, 'rida keelatud'); end", {NewSave, Resave}},
        {"create trigger t_fail before delete on DOCROW begin select raise(abort, 'kustutamine keelatud'); end",
         {Resave, Remove}},
        {"create trigger t_fail before insert on ENTRIES begin select raise(abort, 'kanne keelatud'); end", {NewSave}},
        {"create trigger t_fail before delete on ENTRIES begin select raise(abort, 'kande kustutamine keelatud'); end", {Remove}},
        {"create trigger t_fail before update of PAYSUM on DOCHEADER begin select raise(abort, 'jääk keelatud'); end",
         {NewSave, Resave, Remove}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trigger);
        ASSERT_TRUE(company->exec(QString::fromUtf8(c.trigger)));
        // Taken after the trigger is created, so that the trigger itself cannot make the two dumps
        // differ.
        const QString before = company->dump();
        for (const Op op : c.ops) {
            SCOPED_TRACE(int(op));
            QString error;
            if (op == NewSave) {
                PaymentDocument fresh = newPayment(QStringLiteral("E"));
                fresh.rows.push_back(invoiceRow(a, 50));
                EXPECT_FALSE(store->save(fresh, &error));
                // The ID must remain -1 after the failure, so that the document still counts as
                // new and another attempt inserts it.
                EXPECT_EQ(fresh.id, -1);
            } else if (op == Resave) {
                PaymentDocument again = stored;
                // Removing one row and adding another makes the same save both delete from and
                // insert into DOCROW, so the triggers on either step are reached.
                again.rows[0].state = RowToDelete;
                again.rows.push_back(invoiceRow(a, 100));
                EXPECT_FALSE(store->save(again, &error));
                // Deleted rows leave the document in memory only when a save succeeds. After a
                // failure the marked row must still be there, or a second attempt would not know
                // to delete it.
                EXPECT_EQ(again.rows.size(), 2u);
            } else {
                // The removal runs inside a transaction opened by the caller, where a false result
                // has to undo the statements already done. save() is called without one and must
                // leave nothing behind on its own.
                EXPECT_FALSE(runInTransaction(
                    companyDb(), [&] { return store->remove(stored.id, &error); }, &error));
            }
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(company->dump(), before);
        }
        // All cases use the same trigger name, so the next create would fail if this one were
        // still there.
        ASSERT_TRUE(company->exec(QStringLiteral("drop trigger t_fail")));
    }
    EXPECT_DOUBLE_EQ(unpaid(a), 100.0);
}

// Random picks, deletes, saves, cancels and deletes of whole payments: every
// payment balances and every invoice's remainder is its total less what the
// stored rows pay it.
TEST_F(PayCompanyTest, RemaindersAlwaysFollowTheRows)
{
    // The fixed seed repeats the same sequence on each run, so the step named in a failure can be
    // reached again. Adding or removing a call to rnd changes everything that follows it.
    QRandomGenerator rnd(20261212);
    std::vector<qint64> invoices;
    for (int i = 0; i < 6; ++i)
        invoices.push_back(sale(QStringLiteral("A-%1").arg(i), 10 + 17.5 * i));
    // A negative total covers credit invoices, whose remainder climbs towards zero from below.
    invoices.push_back(sale(QStringLiteral("A-K"), -20));
    QStringList ids;
    for (const qint64 inv : invoices)
        ids << QString::number(inv);
    const QString invoiceIds = ids.join(u',');
    std::vector<qint64> payments;
    for (int step = 0; step < 120; ++step) {
        // 0 to 5 edit a receipt and 6 or 7 delete a stored one if there is any; otherwise the step
        // changes nothing and only the checks run.
        const int action = int(rnd.bounded(10));
        if (action < 6) {
            // Open (or start) a receipt, pick and delete in memory, then save or cancel.
            PaymentDocument d = newPayment(QStringLiteral("F"));
            if (!payments.empty() && rnd.bounded(2) == 0) {
                std::optional<PaymentDocument> l = store->load(payments[rnd.bounded(quint32(payments.size()))]);
                ASSERT_TRUE(l);
                d = *l;
            }
            for (int k = int(rnd.bounded(4)); k > 0; --k) {
                if (!d.rows.empty() && rnd.bounded(3) == 0) {
                    // May hit a row that is already marked, which does no harm, since marking it
                    // twice changes nothing.
                    d.rows[rnd.bounded(quint32(d.rows.size()))].state = RowToDelete;
                    continue;
                }
                // Sums the document's unsaved rows for each invoice. The call below leaves out
                // this document's stored rows, so without these sums it would offer the same
                // amount again.
                QHash<qint64, double> live;
                for (const PayRow &r : d.rows)
                    if (r.isLive() && r.paysInvoice())
                        live[r.invoiceId()] += ValueToDouble(r.SUM);
                std::vector<OpenInvoice> open;
                ASSERT_TRUE(store->openInvoices(QStringLiteral("OSTJA"), QStringLiteral("F"), d.id, live, open));
                if (open.empty())
                    continue;
                const OpenInvoice &inv = open[rnd.bounded(quint32(open.size()))];
                // Takes one to four quarters of what is open: a quarter of 27.50 is 6.875, booked
                // as 6.88. Four quarters pay the invoice off, so full settlements occur as well.
                const double share = RoundCents(inv.unpaid * (rnd.bounded(4) + 1) / 4.0);
                // A quarter of a single cent rounds to zero, and such a row would pay nothing.
                if (share != 0)
                    d.rows.push_back(invoiceRow(inv.id, share));
            }
            // One time in three the changes are simply dropped, as on a cancel. The database must
            // then be just as it was, which the checks below confirm.
            if (rnd.bounded(3) != 0) {
                // Read before the save, because saving gives the document its ID and it then no
                // longer counts as new.
                const bool isNew = d.isNew();
                ASSERT_TRUE(store->save(d));
                if (isNew)
                    payments.push_back(d.id);
            }
        } else if (action < 8 && !payments.empty()) {
            const size_t at = rnd.bounded(quint32(payments.size()));
            ASSERT_TRUE(runInTransaction(companyDb(), [&] { return store->remove(payments[at]); }));
            payments.erase(payments.begin() + qsizetype(at));
        }
        // Each invoice's total, remainder and what the stored rows pay it, read at once.
        const QList<QVariantList> figures = company->rows(
            QStringLiteral("select ID, TOTALSUM, PAYSUM, (select coalesce(sum(SUM), 0) from DOCROW where IDOCID = h.ID) "
                           "from DOCHEADER h where ID in (%1) order by ID")
                .arg(invoiceIds));
        // A failed query would give an empty list and the loop below would check nothing, so the
        // number of rows is compared first.
        ASSERT_EQ(figures.size(), qsizetype(invoices.size())) << "step " << step;
        for (const QVariantList &f : figures) {
            const double total = f.at(1).toDouble(), unpaid = f.at(2).toDouble(), rows = f.at(3).toDouble();
            // Compares the stored remainder with one worked out from the rows: a total of 45 with
            // rows of 11.25 and 20 must leave 13.75.
            ASSERT_DOUBLE_EQ(unpaid, RoundCents(total - rows)) << "step " << step << ", invoice " << f.at(0).toLongLong();
            // Never paid beyond what the picker offered.
            ASSERT_TRUE(total >= 0 ? unpaid >= -1e-9 : unpaid <= 1e-9) << "step " << step << ", invoice " << f.at(0).toLongLong();
        }
        // The documents whose entries do not balance, and the payments whose
        // total is not their rows' sum.
        const QList<QVariantList> wrong = company->rows(
            QStringLiteral("select (select count(*) from (select DOCID from ENTRIES group by DOCID "
                           "having round(sum(coalesce(DSUM, 0)) - sum(coalesce(CSUM, 0)), 2) <> 0)), "
                           "(select count(*) from DOCHEADER h where DOCTYPE = 'F' and round(coalesce(TOTALSUM, 0) - "
                           "(select coalesce(sum(SUM), 0) from DOCROW r where r.DOCID = h.ID), 2) <> 0)"));
        // The query always yields one row of two counts, so any other size means that the read
        // failed; first() may not be called on an empty list.
        ASSERT_EQ(wrong.size(), 1) << "step " << step;
        ASSERT_EQ(wrong.first().at(0).toInt(), 0) << "step " << step;
        ASSERT_EQ(wrong.first().at(1).toInt(), 0) << "step " << step;
    }
    // Guards against a run that ends with no payments left, in which the checks would have had
    // little to look at.
    EXPECT_GT(payments.size(), 0u);
}

} // namespace

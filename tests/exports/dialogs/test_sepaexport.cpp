/*
 * Tests the export of bank payment orders to a SEPA file: reading and checking the orders, then
 * the commit that puts the file in place and takes the orders' PAYMENTSTATE from 1 to 0, either
 * both or neither. Some tests call ReadSepaOrders, SepaDebtorProblem and CommitSepaExport
 * directly, others run the whole of ExportSepaPayments. For such a run the answers must be queued
 * beforehand, because its modal windows block until closed: ModalScript acts on the program's own
 * windows, ScriptedDialogs answers the messages and the file dialog. The fixture gives the tests a
 * company database, a separate folder for payment files and a fixed date.
 */
#include "exports/dialogs/sepaexport.h"
#include "exports/sepaorders.h"
#include "exportsfixture.h"
#include "exports/schemacheck.h"

#include "data/savefile.h"
#include "data/sql.h"
#include "support/commitsteps.h"
#include "forms/smalldialogs.h"
#include "shell/instancelock.h"
#include "support/filesizelimit.h"
#include "support/lockedfile.h"
#include "support/owncopies.h"
#include "support/statementwatch.h"
#include "support/takenin.h"
#include "ui/busyrun.h"
#include "ui/messages.h"
#include "ui/period.h"
#include "core/periodpresets_fortests.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

// The day the tests take for today. read() and several tests write the same day out as
// "2025-05-20", so a change here must be made there too.
const QDate kToday(2025, 5, 20);

// Acts on the modal windows the code under test opens, one action each, in order.
class ModalScript : public QObject {
public:
    // The timer starts at once and needs a running event loop. A modal window runs one of its own,
    // so poll() is called even while the code under test is blocked inside that window.
    ModalScript()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(5);
    }
    // Must be called before the code that opens the window, and in the order in which the windows
    // will appear.
    void then(std::function<void(QWidget *)> action) { m_actions.append(std::move(action)); }
    // Zero after a run means that each queued action met its window. A test that leaves this
    // unchecked would not notice a window that was not shown.
    int pending() const { return int(m_actions.size()); }

private:
    // Gives the next action to a modal window not yet handled. With nothing queued the window is
    // left open and the code under test stays blocked in it, so a test must queue an action for
    // each window it expects.
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        // The timer fires again while a handled window is still closing. Without the comparison
        // with m_last, that window would use up the action meant for the next one.
        if (!w || w == m_last || m_actions.isEmpty())
            return;
        // Noted before the action runs, since the action may close the window and leave nothing to
        // compare with.
        m_last = w;
        m_actions.takeFirst()(w);
    }
    QTimer m_timer;
    // A QPointer turns null when its window is destroyed, so a later window that happens to get
    // the same address still counts as new.
    QPointer<QWidget> m_last;
    QList<std::function<void(QWidget *)>> m_actions;
};

// Queues closing the error list; its text goes to listed.
void closeErrorList(ModalScript &modals, QString &listed)
{
    // listed is captured by reference and filled only when the window appears, so the caller's
    // string has to outlive the run.
    modals.then([&listed](QWidget *w) {
        auto *errors = qobject_cast<ErrListDlg *>(w);
        // An ASSERT inside a lambda leaves only the lambda. The test itself goes on, with the
        // error list still open.
        ASSERT_NE(errors, nullptr);
        // Read while the window is open. The text comes back as markup: a colon is written with a
        // backtick before it, and each paragraph ends in " &".
        listed = errors->errEdit.GetQTF();
        errors->closeBtn.click();
    });
}

// The fixture of these tests. Orders go into the company's books through order(), payment files go
// into folder, and state(), files() and contents() tell what an export has changed in either.
class SepaExport : public ExportsTest {
protected:
    void SetUp() override
    {
        ExportsTest::SetUp();
        // The payment date window offers this date, and the questions about past and distant
        // payment days are measured from it. With the real clock the expected questions would
        // change from day to day.
        PeriodPresets::setClock([] { return kToday; });
        // Slot 51 holds the folder of the payment file: a finished export stores the chosen file's
        // folder there, and a cancelled one leaves it as it was.
        Params().setSlot(51, folder.path());
    }
    // Undoes SetUp in reverse. The clock and the parameters are shared by the whole process, so a
    // fixed date left behind would reach the tests run after this one.
    void TearDown() override
    {
        PeriodPresets::setClock({});
        Params().clear();
        ExportsTest::TearDown();
    }

    // A bank payment order from account 1010, marked for payment.
    qint64 order(const QString &docNo, const QVariant &client, double sum, const QString &docDate = kToday.toString(Qt::ISODate),
                 const QVariant &info = QStringLiteral("Arve"), const QVariant &refNo = QVariant(),
                 const QString &account = QStringLiteral("1010"), const QString &state = QStringLiteral("1"))
    {
        // The one date fills both DOCDATE and TRDATE. EXPECT is used because ASSERT can't stand in
        // a function that returns a value; a refused insert therefore fails the test, but the id
        // returned is then that of an earlier order.
        EXPECT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, "
                                                 "REFNO, ACCOUNT, TOTALSUM, PAYMENTSTATE, INFO) values "
                                                 "('E', %1, %2, %2, %3, %4, %5, %6, %7, %8)")
                                      .arg(sqlText(docNo), sqlText(docDate), sqlText(client), sqlText(refNo), sqlText(account),
                                           sqlText(sum), sqlText(state), sqlText(info))));
        // Takes the highest ID for the row just inserted, which holds as long as IDs grow with
        // each insert.
        return company->scalar(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
    }
    // "1" is an order marked for payment, "0" one that has been exported.
    QString state(qint64 id) const
    {
        return company->scalar(QStringLiteral("select PAYMENTSTATE from DOCHEADER where ID = %1").arg(id)).toString();
    }
    // The defaults match those of order(): account 1010 and a payment day equal to the document's
    // date, so a plain order raises no date problem.
    SepaOrders read(const QString &paymentDate = QStringLiteral("2025-05-20"))
    {
        return ReadSepaOrders(companyDb(), QStringLiteral("1010"), paymentDate);
    }
    // Hidden files are included because the temporary files of a write begin with a dot. Without
    // the flag a leftover would go unseen.
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }
    // A file that can't be opened gives a text of its own, so a missing file is not taken for an
    // empty one.
    static QByteArray contents(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // Exports an order over the payment file at path, which holds "<vana
    // makse/>", its marking refused when fails: the new file and the order
    // marked, or the earlier file put back and the order as it was.
    void exportOverEarlierFile(const QString &path, bool fails)
    {
        // The trigger stops updates of PAYMENTSTATE only. The order below is inserted with its
        // state already set, so it can still be added after the trigger exists.
        if (fails) {
            ASSERT_TRUE(company->exec(QStringLiteral("create trigger NOPAY before update of PAYMENTSTATE on DOCHEADER "
                                                     "begin select raise(abort, 'keelatud'); end")));
        }
        const qint64 a = order("M1", "TARNIJA", 10);
        QString error;
        EXPECT_EQ(CommitSepaExport(companyDb(), path, "<uus/>", {a}, &error), !fails) << error.toStdString();
        EXPECT_EQ(contents(path), fails ? QByteArray("<vana makse/>") : QByteArray("<uus/>"));
        EXPECT_EQ(state(a), fails ? QStringLiteral("1") : QStringLiteral("0"));
        // Callers run this in a loop, and a trigger left behind would make the next successful
        // round fail. "If exists" covers the round that created none.
        ASSERT_TRUE(company->exec(QStringLiteral("drop trigger if exists NOPAY")));
    }

    // Removed with its contents when the fixture goes. The company's database lies elsewhere, so
    // files() shows nothing but what the test and the export put here.
    QTemporaryDir folder;
};

} // namespace

// One order is read among three that must be left out, each differing from it in a single respect:
// the account, the payment mark or the document type.
TEST_F(SepaExport, OrdersOfTheAccountAreReadWithClientAndRemittance)
{
    // No description and no reference number of its own, so the remittance text has to come from
    // the rows and the reference from the client.
    const qint64 a = order("M1", "TARNIJA", 868, "2025-05-20", QVariant());
    // Rows are trimmed, blank ones dropped and the rest joined by a semicolon: " P1 ", "  " and
    // "P2" give "P1;P2".
    ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, DESCRIPTION) values (%1, 'R', ' P1 '), "
                                             "(%1, 'R', '  '), (%1, 'R', 'P2')")
                                  .arg(a)));
    // The account number is stored in lower case and in groups of four. The read is expected to
    // give it in capitals without spaces, as the file needs it.
    ASSERT_TRUE(company->exec(QStringLiteral("update CLIENT set REFNO = '777', ACCOUNTNO = 'ee05 7700 7710 0012 3458' "
                                             "where CLIENTID = 'TARNIJA'")));
    order("M2", "TARNIJA", 10, "2025-05-20", "x", QVariant(), QStringLiteral("1020"));                      // other account
    order("M3", "TARNIJA", 10, "2025-05-20", "x", QVariant(), QStringLiteral("1010"), QStringLiteral("0")); // not marked
    tradeDoc("B", "M4", "2025-05-20", "2025-05-20", "TARNIJA", {});                                         // other type
    const SepaOrders o = read();
    ASSERT_FALSE(o.readFailed) << o.error.toStdString();
    EXPECT_TRUE(o.problems.isEmpty()) << o.problems.join(u'|').toStdString();
    ASSERT_EQ(o.payments.size(), 1);
    const SepaPayment &p = o.payments[0];
    EXPECT_EQ(p.id, a);
    EXPECT_EQ(p.info, QStringLiteral("P1;P2"));
    EXPECT_EQ(p.refNo, QStringLiteral("777"));
    EXPECT_EQ(p.accountNo, QStringLiteral("EE057700771000123458"));
    EXPECT_EQ(p.name, QStringLiteral("Tarnija OÜ"));
    // Amounts are carried as whole cents, 868 becoming 86800, so that adding them up has no
    // rounding error.
    EXPECT_EQ(p.cents, 86800);
}

// The list follows the orders as they were entered, and within one order the checks have a fixed
// sequence: bank details, country, description, date, then amount, number and reference. The test
// compares the whole list, so moving a check changes the result.
TEST_F(SepaExport, ProblemsAreListedInOrder)
{
    // VIGANE has an account whose last digit is wrong, a bank code one character short and a
    // country name in place of a code. The first two together give one line about bank details.
    // NIMETU has good details but no name, and is therefore listed by its code.
    ASSERT_TRUE(company->exec(QStringLiteral("insert into CLIENT (CLIENTID, NAME, ACCOUNTNO, BANK, COUNTRYCODE) values "
                                             "('VIGANE', 'Vigane & Co', 'EE38 2200 2210 2014 5680', 'HABAEE2', 'Eesti'), "
                                             "('NIMETU', '', 'EE382200221020145685', 'HABAEE2X', 'EE')")));
    // Fails five checks at once: both client checks, no description, dated a day before the
    // payment day, and a negative amount.
    order("V1", "VIGANE", -5, "2025-05-19", QVariant());
    // 0.004 rounds to 0 cents, so the amount counts as null although the stored number is not
    // zero.
    order("", "TARNIJA", 0.004);
    order("N1", "NIMETU", 10);
    // No client has this code. The order must still appear in the list, under the code, and not
    // vanish for want of a client row.
    order("X1", "PUUDUB", 10);
    // A client without a code but with good bank details. The next order has no client code
    // either, and the two must not be matched: its line is expected to end in an empty name.
    ASSERT_TRUE(company->exec(QStringLiteral("insert into CLIENT (NAME, ACCOUNTNO, BANK, COUNTRYCODE) values "
                                             "('Koodita', 'EE382200221020145685', 'HABAEE2X', 'EE')")));
    order("X2", QVariant(), 10);
    // 36 characters are too many for the document number and the reference number alike, and each
    // gets a line of its own.
    order(QString(36, u'D'), "TARNIJA", 10, "2025-05-20", "x", QString(36, u'7'));
    order("C1", "TARNIJA", 10, "2025-05-20", QStringLiteral("\x01\x02"), QStringLiteral("\t")); // nothing the file can carry
    const SepaOrders o = read();
    ASSERT_FALSE(o.readFailed);
    const QString d36(36, u'D');
    EXPECT_EQ(
        o.problems,
        QStringList({"Kliendi pangaandmed on puudulikud: Vigane & Co", "Kliendi maakood on sisestamata: Vigane & Co",
                     "Dokumendi selgitus puudu: V1 Vigane & Co", "Dokumendi kuupäev on väiksem maksepäevast: V1 Vigane & Co",
                     "Dokumendi summa negatiivne: V1 Vigane & Co", "Dokumendi summa on null:  Tarnija OÜ",
                     "Dokumendi number puudu:  Tarnija OÜ", "Kliendi pangaandmed on puudulikud: NIMETU",
                     "Kliendi pangaandmed on puudulikud: PUUDUB",
                     "Kliendi pangaandmed on puudulikud: ", "Dokumendi number liiga pikk: " + d36 + " Tarnija OÜ",
                     "Viitenumber liiga pikk: " + d36 + " Tarnija OÜ", "Dokumendi selgitus puudu: C1 Tarnija OÜ"}));
    // Names reach the error list as text, one paragraph each.
    EXPECT_TRUE(SepaProblemsQtf(o.problems).startsWith(QStringLiteral("Kliendi pangaandmed on puudulikud`: Vigane `& Co &")));
}

// An empty selection gives two lines, one for the missing orders and one for the null total. The
// second can also come alone, when orders exist but cancel out.
TEST_F(SepaExport, NoOrderListsExactlyTwoLinesAndCentsDecideTheZeroTotal)
{
    EXPECT_EQ(read().problems, QStringList({"Sobivaid maksedokumente polnud", "Ülekandesumma null"}));
    // Two orders of 0.40 make 80 cents. Rounded to whole units each would be 0, and the total
    // would wrongly count as null.
    order("M1", "TARNIJA", 0.40);
    order("M2", "TARNIJA", 0.40);
    EXPECT_TRUE(read().problems.isEmpty());
    // 40 + 40 - 80 = 0 cents. Only the last line is compared because the negative order also has a
    // line of its own before it.
    order("M3", "TARNIJA", -0.80);
    EXPECT_EQ(read().problems.last(), QStringLiteral("Ülekandesumma null"));
}

// SepaDebtorProblem returns the first thing wrong with the paying company, or an empty text when
// nothing is.
TEST_F(SepaExport, PayingSideChecksNameTheFieldThatFails)
{
    const QVariant ee = QStringLiteral("EE"), eur = QStringLiteral("EUR"), name = QStringLiteral("Näidis OÜ");
    struct Case {
        SepaAccount account;
        QVariant name, country, currency;
        const char *problem;
    };
    const QString iban = QStringLiteral("EE38 2200 2210 2014 5685"), bic = QStringLiteral("HABAEE2X");
    const char *noName = "Ettevõtte nimi on sisestamata";
    // The cases change one value of a good set at a time. The account ending in 5686 differs from
    // the good one in its last digit alone, so only the IBAN's check digits can tell them apart. A
    // name of control characters or blanks counts as none, while "A\x01" passes because one usable
    // character remains. The last case lacks both account and name, and the account is reported
    // first.
    for (const Case &c :
         {Case{{"1010", iban, bic}, name, ee, eur, ""}, Case{{"1010", "", bic}, name, ee, eur, "Pangakonto number sisetamata"},
          Case{{"1010", "EE38 2200 2210 2014 5686", bic}, name, ee, eur, "Pangakonto number sisetamata"},
          Case{{"1010", iban, ""}, name, ee, eur, "Panga kood number on sisestamata"},
          Case{{"1010", iban, "HABA"}, name, ee, eur, "Panga kood number on sisestamata"},
          Case{{"1010", iban, bic}, name, QVariant(), eur, "Ettevõtte riigikood on sisestamata"},
          Case{{"1010", iban, bic}, name, "Eesti", eur, "Ettevõtte riigikood on sisestamata"},
          Case{{"1010", iban, bic}, name, ee, QVariant(), "Ettevõtte rahaühik on sisestamata"},
          Case{{"1010", iban, bic}, name, ee, "€", "Ettevõtte rahaühik on sisestamata"},
          Case{{"1010", iban, bic}, QVariant(), ee, eur, noName}, Case{{"1010", iban, bic}, "", ee, eur, noName},
          Case{{"1010", iban, bic}, "\x01\x02\x7f", ee, eur, noName}, Case{{"1010", iban, bic}, " \t\r\n ", ee, eur, noName},
          Case{{"1010", iban, bic}, "A\x01", ee, eur, ""}, Case{{"1010", "", bic}, "", ee, eur, "Pangakonto number sisetamata"}})
        EXPECT_EQ(SepaDebtorProblem(c.account, c.name, c.country, c.currency), QString::fromUtf8(c.problem))
            << c.name.toString().toStdString();
}

// Two orders are exported together, first to a place that can't be written and then to a good one.
// The same orders serve both runs, which works only because the failed run leaves them marked.
TEST_F(SepaExport, CommitMarksTheOrdersOnlyWithTheFileInPlace)
{
    const qint64 a = order("M1", "TARNIJA", 10), b = order("M2", "TARNIJA", 20);
    QString error;
    // A folder that is a file: nothing written, nothing marked.
    const QString plain = folder.filePath(QStringLiteral("plain"));
    // Opening the file for writing is enough to create it. A path below it then can't exist,
    // whatever rights the user running the tests has.
    QFile(plain).open(QIODevice::WriteOnly);
    EXPECT_FALSE(CommitSepaExport(companyDb(), plain + QStringLiteral("/makse.xml"), "x", {a, b}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(state(a), QStringLiteral("1"));
    EXPECT_EQ(state(b), QStringLiteral("1"));
    // Just the file the test made itself: the failed export left no temporary file beside it.
    EXPECT_EQ(files(), QStringList{QStringLiteral("plain")});

    const QString path = folder.filePath(QStringLiteral("makse.xml"));
    ASSERT_TRUE(CommitSepaExport(companyDb(), path, "<x/>", {a, b}, &error)) << error.toStdString();
    EXPECT_EQ(state(a), QStringLiteral("0"));
    EXPECT_EQ(state(b), QStringLiteral("0"));
    EXPECT_TRUE(QFile::exists(path));
}

// The first order's mark is allowed and the second's refused, so the export fails with part of its
// work possibly done.
TEST_F(SepaExport, FailingStatusUpdateWritesNoFile)
{
    const qint64 a = order("M1", "TARNIJA", 10), b = order("M2", "TARNIJA", 20);
    // The condition on new.ID lets order a through. Finding a still at 1 afterwards shows that its
    // update was rolled back along with b's.
    ASSERT_TRUE(company->exec(QStringLiteral("create trigger NOPAY before update of PAYMENTSTATE on DOCHEADER "
                                             "when new.ID = %1 begin select raise(abort, 'keelatud'); end")
                                  .arg(b)));
    QString error;
    EXPECT_FALSE(CommitSepaExport(companyDb(), folder.filePath(QStringLiteral("makse.xml")), "x", {a, b}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("keelatud"))) << error.toStdString();
    EXPECT_EQ(state(a), QStringLiteral("1"));
    EXPECT_TRUE(files().isEmpty());
}

// Covers the last moment at which the books can refuse. The payment file is in place by then, so
// the export has to take it away again.
TEST_F(SepaExport, FailingCommitRemovesTheFile)
{
    const qint64 a = order("M1", "TARNIJA", 10);
    // A deferred foreign key broken by the update fails only at the commit.
    QSqlQuery q(companyDb());
    // SQLite keeps this setting per connection and ignores a change made inside a transaction, so
    // it has to be set before the export begins its own.
    ASSERT_TRUE(q.exec(QStringLiteral("pragma foreign_keys = on")));
    ASSERT_TRUE(company->exec(QStringLiteral("create table PARENT (ID integer primary key)")));
    // "Initially deferred" puts the check off until the commit. An immediate key would already
    // fail at the update, which is the case tested above.
    ASSERT_TRUE(
        company->exec(QStringLiteral("create table CHILD (PID integer references PARENT(ID) deferrable initially deferred)")));
    // PARENT is empty, so 42 refers to nothing. The update and this insert both succeed, and the
    // commit is refused.
    ASSERT_TRUE(company->exec(QStringLiteral("create trigger ORPHAN after update of PAYMENTSTATE on DOCHEADER "
                                             "begin insert into CHILD values (42); end")));
    QString error;
    EXPECT_FALSE(CommitSepaExport(companyDb(), folder.filePath(QStringLiteral("makse.xml")), "x", {a}, &error));
    EXPECT_FALSE(error.isEmpty());
    // Turned off again before the checks, so that the broken reference set up here affects nothing
    // that follows on this connection.
    q.exec(QStringLiteral("pragma foreign_keys = off"));
    EXPECT_EQ(state(a), QStringLiteral("1"));
    EXPECT_TRUE(files().isEmpty());
}

// The dates are missing, empty, not in the calendar (30 February), padded with a space at the
// front or the end, or in another notation. Each is listed by its order, as is an amount too large
// for the file.
TEST_F(SepaExport, OrdersWithoutARealDateOrWithAnAmountBeyondTheFileAreListed)
{
    const qint64 a = order("D1", "TARNIJA", 10);
    ASSERT_TRUE(company->exec(QStringLiteral("update DOCHEADER set DOCDATE = NULL where ID = %1").arg(a)));
    order("D2", "TARNIJA", 10, "");
    order("D3", "TARNIJA", 10, "2025-02-30");
    order("D4", "TARNIJA", 10, " 999-01-01");
    order("D5", "TARNIJA", 10, "20.05.2025");
    order("D6", "TARNIJA", 10, "2025-05-20 ");
    order("S1", "TARNIJA", 1e13);
    // Not in the expected list: the limit lies above this amount and below the 1e13 of S1.
    order("S2", "TARNIJA", 999999999999.0); // the largest amount the program takes
    const QString date = QStringLiteral("Dokumendi kuupäev puudu või vigane: ");
    const QStringList listed = {date + "D1 Tarnija OÜ",
                                date + "D2 Tarnija OÜ",
                                date + "D3 Tarnija OÜ",
                                date + "D4 Tarnija OÜ",
                                date + "D5 Tarnija OÜ",
                                date + "D6 Tarnija OÜ",
                                "Dokumendi summa liiga suur: S1 Tarnija OÜ"};
    // An empty payment date (the user went on past the question) checks no
    // order's date against it, but still every date for the file.
    EXPECT_EQ(read(QString()).problems, listed);
    // The same list with a payment date. An unusable date is reported as such and not also as
    // earlier than the payment day, though " 999-01-01" would sort before it.
    EXPECT_EQ(read().problems, listed);
}

// Runs the whole export with a good order, so the company's name is the only thing that can stop
// it.
TEST_F(SepaExport, CompanyWithoutANameTheFileCanCarryIsRefusedBeforeTheFileDialog)
{
    const qint64 a = order("M1", "TARNIJA", 868);
    // Null, empty, and nothing but control characters: three ways of having no name that the file
    // could carry.
    for (const QVariant &name : {QVariant(), QVariant(QString()), QVariant(QStringLiteral("\x01\x02\x1f"))}) {
        SCOPED_TRACE(name.toString().toStdString());
        OrgData().setValue(col::NAME, name);
        // Made anew in each round, so that the count below starts from zero.
        ScriptedDialogs dialogs;
        ModalScript modals;
        modals.then([](QWidget *w) { qobject_cast<SepaPayDateDlg *>(w)->selectBtn.click(); });
        ExportSepaPayments();
        EXPECT_EQ(modals.pending(), 0);
        // One dialog in all, and it is the warning. Had the file dialog been shown, it would have
        // been counted as well.
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_EQ(dialogs.shown()[0].kind, ShownDialog::Warning);
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("Ettevõtte nimi on sisestamata"));
        EXPECT_EQ(state(a), QStringLiteral("1"));
        EXPECT_TRUE(files().isEmpty());
    }
}

// The user empties the payment date and goes on in spite of the question. The order's own missing
// date must still stop the export.
TEST_F(SepaExport, OrderWithoutDatesIsListedAndNothingWritten)
{
    const qint64 a = order("M1", "TARNIJA", 868);
    ASSERT_TRUE(company->exec(QStringLiteral("update DOCHEADER set DOCDATE = NULL where ID = %1").arg(a)));
    ScriptedDialogs dialogs;
    dialogs.answer(ScriptedDialogs::Yes); // an empty payment date is in the past
    ModalScript modals;
    QString listed;
    modals.then([](QWidget *w) {
        auto *dlg = qobject_cast<SepaPayDateDlg *>(w);
        // An empty value in the date field is let through by the button and then treated like a
        // day in the past, which raises the question answered Yes above.
        dlg->dateEdit.SetData(QVariant());
        dlg->selectBtn.click();
    });
    closeErrorList(modals, listed);
    ExportSepaPayments();
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Maksepäev on minevikus! Kas jätkame?")});
    EXPECT_EQ(listed, QStringLiteral("Dokumendi kuupäev puudu või vigane`: M1 Tarnija OÜ &"));
    EXPECT_EQ(state(a), QStringLiteral("1"));
    EXPECT_TRUE(files().isEmpty());
}

// Makes the export fail at two points, at the update and at the commit, over a file that already
// exists, and then lets one succeed over the same file.
TEST_F(SepaExport, FailedExportLeavesTheEarlierFileByteForByte)
{
    struct Case {
        const char *what;
        QStringList setUp; // statements that make the export fail
        bool foreignKeys;
    };
    const QList<Case> cases = {
        {"a status update refused",
         {"create trigger NOPAY before update of PAYMENTSTATE on DOCHEADER begin select raise(abort, 'keelatud'); end"},
         false},
        {"the commit refused",
         {"create table PARENT (ID integer primary key)",
          "create table CHILD (PID integer references PARENT(ID) deferrable initially deferred)",
          "create trigger ORPHAN after update of PAYMENTSTATE on DOCHEADER begin insert into CHILD values (42); end"},
         true},
    };
    const QString path = folder.filePath(QStringLiteral("makse.xml"));
    // The byte order mark and the CRLF line ends would not survive being read and written back as
    // text, so the comparison shows that the very bytes were kept.
    const QByteArray earlier("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<Document>vana makse</Document>\r\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 a = order("M1", "TARNIJA", 10), b = order("M2", "TARNIJA", 20);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(earlier);
        }
        // Run after the orders are inserted, and removed at the end of the round, so that each
        // case fails for its own reason only.
        for (const QString &statement : c.setUp)
            ASSERT_TRUE(company->exec(statement));
        QSqlQuery q(companyDb());
        ASSERT_TRUE(q.exec(QStringLiteral("pragma foreign_keys = %1").arg(c.foreignKeys ? "on" : "off")));
        QString error;
        EXPECT_FALSE(CommitSepaExport(companyDb(), path, "<uus/>", {a, b}, &error));
        EXPECT_FALSE(error.isEmpty());
        // Switched off before the tables are dropped, since SQLite checks references when a table
        // is dropped with foreign keys on.
        ASSERT_TRUE(q.exec(QStringLiteral("pragma foreign_keys = off")));
        EXPECT_EQ(state(a), QStringLiteral("1"));
        EXPECT_EQ(state(b), QStringLiteral("1"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), earlier);
        EXPECT_EQ(files(), QStringList{QStringLiteral("makse.xml")}); // no copy left beside it
        // Brings the books back to where the round began. The orders go too, or the next round
        // would add a second M1 and M2 beside the first.
        for (const char *drop : {"drop trigger if exists NOPAY", "drop trigger if exists ORPHAN", "drop table if exists CHILD",
                                 "drop table if exists PARENT", "delete from DOCHEADER where DOCTYPE = 'E'"})
            ASSERT_TRUE(company->exec(QString::fromLatin1(drop)));
    }

    // A successful export replaces it and leaves nothing else.
    const qint64 a = order("M1", "TARNIJA", 10);
    QString error;
    ASSERT_TRUE(CommitSepaExport(companyDb(), path, "<uus/>", {a}, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<uus/>"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("makse.xml")});
    EXPECT_EQ(state(a), QStringLiteral("0"));
}

// The full path of a user's export, followed by a second run that shows the mark at work: an
// exported order is not offered again.
TEST_F(SepaExport, ButtonWritesTheFileMarksTheOrderAndASecondRunFindsNone)
{
    const qint64 a = order("M1", "TARNIJA", 868, "2025-05-20", "Arve P1");
    ScriptedDialogs dialogs;
    ModalScript modals;
    const QString path = folder.filePath(QStringLiteral("makse.xml"));
    // The name the file dialog will return. It has to be given before the run, like the actions on
    // the windows.
    dialogs.file(path);
    modals.then([](QWidget *w) {
        auto *dlg = qobject_cast<SepaPayDateDlg *>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->dateEdit.GetData().toDate(), kToday);
        dlg->selectBtn.click();
    });
    ExportSepaPayments();
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Salvesta fail")});
    // Checks the written file against the schema, which comparing single values would not do.
    EXPECT_TRUE(passesSepaSchema(path));
    EXPECT_EQ(state(a), QStringLiteral("0"));
    // The folder of the chosen file is kept, so the next export can begin there.
    EXPECT_EQ(Params().slot(51), QFileInfo(path).absolutePath());

    // Forgets the first run's dialogs. The empty list at the end then proves that the second run
    // asked for no file.
    dialogs.clear();
    QString listed;
    modals.then([](QWidget *w) { qobject_cast<SepaPayDateDlg *>(w)->selectBtn.click(); });
    closeErrorList(modals, listed);
    ExportSepaPayments();
    EXPECT_EQ(modals.pending(), 0);
    EXPECT_EQ(listed, QStringLiteral("Sobivaid maksedokumente polnud &Ülekandesumma null &"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// -1 and 6 are the first days outside the range that raises no question, which is today to five
// days ahead.
TEST_F(SepaExport, QuestionsAnsweredNoEndWithNothingChanged)
{
    // Dated before either payment day, so going on would open the error list. The single text
    // expected below shows that the question comes first and that No ends the export there.
    const qint64 a = order("M1", "TARNIJA", 868, "2025-05-01");
    struct Case {
        int days;
        const char *question;
    };
    for (const Case c :
         {Case{-1, "Maksepäev on minevikus! Kas jätkame?"}, Case{6, "Maksepäev enam kui viie päeva pärast! Kas jätkame?"}}) {
        SCOPED_TRACE(c.days);
        ScriptedDialogs dialogs;
        dialogs.answer(ScriptedDialogs::No);
        ModalScript modals;
        modals.then([&c](QWidget *w) {
            auto *dlg = qobject_cast<SepaPayDateDlg *>(w);
            dlg->dateEdit.SetData(kToday.addDays(c.days));
            dlg->selectBtn.click();
        });
        ExportSepaPayments();
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.question)});
        EXPECT_EQ(state(a), QStringLiteral("1"));
    }
}

// Three ways for the export to end early, one after another on the same order. None may change the
// order, the remembered folder or the disk.
TEST_F(SepaExport, ListedProblemsAndCancelsWriteNothing)
{
    // Dated a day after today. With a payment day of 20 May the order has no problem, and with 25
    // May it is listed as earlier, so it serves both of the later blocks.
    const qint64 a = order("M1", "TARNIJA", 868, "2025-05-21");
    const QString before = Params().slot(51);
    {
        // Esc in the date window ends at once.
        ScriptedDialogs dialogs;
        ModalScript modals;
        modals.then([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
        ExportSepaPayments();
        EXPECT_EQ(modals.pending(), 0);
        EXPECT_EQ(dialogs.count(), 0);
    }
    {
        // Five days ahead asks nothing; the order dated earlier is listed.
        ScriptedDialogs dialogs;
        ModalScript modals;
        QString listed;
        modals.then([](QWidget *w) {
            auto *dlg = qobject_cast<SepaPayDateDlg *>(w);
            // 25 May, the furthest day that raises no question.
            dlg->dateEdit.SetData(kToday.addDays(5));
            dlg->selectBtn.click();
        });
        modals.then([&listed](QWidget *w) {
            auto *errors = qobject_cast<ErrListDlg *>(w);
            listed = errors->errEdit.GetQTF();
            // Ends the list by rejecting it, where closeErrorList presses its button. Either way
            // the export must stop without writing.
            errors->reject();
        });
        ExportSepaPayments();
        EXPECT_EQ(dialogs.count(), 0);
        EXPECT_EQ(listed, QStringLiteral("Dokumendi kuup\u00e4ev on v\u00e4iksem maksep\u00e4evast`: M1 Tarnija O\u00dc &"));
    }
    {
        // The file dialog cancelled.
        ScriptedDialogs dialogs;
        ModalScript modals;
        // The date offered is accepted, so the run gets as far as the file dialog. No file was
        // given to ScriptedDialogs, and that counts as a cancel.
        modals.then([](QWidget *w) { qobject_cast<SepaPayDateDlg *>(w)->selectBtn.click(); });
        ExportSepaPayments();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Salvesta fail")});
    }
    EXPECT_EQ(state(a), QStringLiteral("1"));
    EXPECT_EQ(Params().slot(51), before);
    EXPECT_TRUE(files().isEmpty());
}

// With no account the export ends in a message, and with two the user has to choose. The fixture's
// own accounts raise no question, as the tests above show.
TEST_F(SepaExport, BankAccountsDecideWhetherToAsk)
{
    const qint64 a = order("M1", "TARNIJA", 868);
    ASSERT_TRUE(company->exec(QStringLiteral("delete from BANKACCOUNTS")));
    {
        ScriptedDialogs dialogs;
        ModalScript modals;
        modals.then([](QWidget *w) { qobject_cast<SepaPayDateDlg *>(w)->selectBtn.click(); });
        ExportSepaPayments();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Pangakontosid pole m\u00e4\u00e4ratud")});
    }
    // Both accounts have good bank details, so nothing but their number brings up the chooser.
    ASSERT_TRUE(company->exec(QStringLiteral("insert into BANKACCOUNTS (NAME, ACCOUNTNO, BANK, ACCOUNT) values "
                                             "('A', 'EE382200221020145685', 'HABAEE2X', '1010'), "
                                             "('B', 'EE057700771000123458', 'LHVBEE22', '1020')")));
    {
        // Two accounts: the chooser is shown; cancelling it ends silently.
        ScriptedDialogs dialogs;
        ModalScript modals;
        bool chooserShown = false;
        modals.then([](QWidget *w) { qobject_cast<SepaPayDateDlg *>(w)->selectBtn.click(); });
        modals.then([&chooserShown](QWidget *w) {
            // Noted before Esc closes the window. Without the title check, another modal window in
            // second place would pass for the chooser.
            chooserShown = w->windowTitle() == QStringLiteral("Vali pangakonto");
            QTest::keyClick(w, Qt::Key_Escape);
        });
        ExportSepaPayments();
        EXPECT_TRUE(chooserShown);
        EXPECT_EQ(modals.pending(), 0);
        EXPECT_EQ(dialogs.count(), 0);
    }
    EXPECT_EQ(state(a), QStringLiteral("1"));
}

// The same unwritable place as in the commit test, now through the button: the failure has to
// reach the user as a warning.
TEST_F(SepaExport, UnwritableFolderWarnsAndKeepsTheOrders)
{
    const qint64 a = order("M1", "TARNIJA", 868);
    const QString plain = folder.filePath(QStringLiteral("plain"));
    QFile(plain).open(QIODevice::WriteOnly);
    ScriptedDialogs dialogs;
    dialogs.file(plain + QStringLiteral("/makse.xml"));
    ModalScript modals;
    modals.then([](QWidget *w) { qobject_cast<SepaPayDateDlg *>(w)->selectBtn.click(); });
    ExportSepaPayments();
    // The file dialog comes first and the warning second. The assertion guards the access to
    // shown()[1] below.
    ASSERT_EQ(dialogs.count(), 2);
    EXPECT_EQ(dialogs.shown()[1].kind, ShownDialog::Warning);
    EXPECT_TRUE(dialogs.shown()[1].text.startsWith(QStringLiteral("[* "))) << dialogs.shown()[1].text.toStdString();
    EXPECT_EQ(state(a), QStringLiteral("1"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("plain")});
}

// The user's own copies beside the payment file, named as people name them,
// stay byte for byte whether the export goes through or fails.
TEST_F(SepaExport, UsersOwnFilesBesideThePaymentFileStayWhetherTheExportGoesThroughOrFails)
{
    const QString path = folder.filePath(QStringLiteral("makse.xml"));
    const QStringList own = ownCopiesOf(QStringLiteral("makse.xml"));
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed" : "went through");
        // Written again in each round, because the successful round has replaced it with the new
        // file.
        ASSERT_TRUE(saveFileAtomic(path, "<vana makse/>"));
        for (const QString &name : own) {
            QFile f(folder.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Each copy holds its own name, so a copy overwritten with another's contents would be
            // noticed as well as one that is gone.
            f.write("kasutaja oma " + name.toUtf8());
        }
        exportOverEarlierFile(path, fails);
        for (const QString &name : own)
            EXPECT_EQ(contents(folder.filePath(name)), "kasutaja oma " + name.toUtf8()) << name.toStdString();
    }
}

// A payment file another program holds a lock on (a bank program reading
// it, another copy writing it) is written over all the same, and put back
// when the orders' marking fails; nothing but the file is left beside it.
TEST_F(SepaExport, PaymentFileAnotherProgramHoldsALockOnIsWrittenAndPutBack)
{
    const QString path = folder.filePath(QStringLiteral("makse.xml"));
    for (const lockedfile::Case &lock : lockedfile::all()) {
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(testing::Message() << lock.what << (fails ? ", failed" : ", went through"));
            ASSERT_TRUE(saveFileAtomic(path, "<vana makse/>"));
            // Taken after the earlier file is written, so the lock is on the very file the export
            // will meet. It is released at the end of the round, before the next round writes the
            // file again.
            const lockedfile::Holder held(path, lock.kind);
            // Without this check, a lock that could not be taken would let the test pass without
            // testing anything.
            ASSERT_TRUE(held.isHeld());
            exportOverEarlierFile(path, fails);
            EXPECT_EQ(files(), QStringList{QStringLiteral("makse.xml")});
        }
    }
}

// What writes cut off by a crash left in the payment file's folder goes with
// the next export there, whatever file they were for; a user's own files stay.
TEST_F(SepaExport, ExportRemovesWhatCutOffWritesLeftInItsFolderAndNothingElse)
{
    const QString path = folder.filePath(QStringLiteral("makse.xml"));
    const QByteArray earlier("<vana makse/>");
    ASSERT_TRUE(saveFileAtomic(path, earlier));
    // The leftovers are hard links, further names of the payment file itself. Removing them must
    // take away the name and leave the contents, which the payment file shares until it is
    // replaced.
    for (const char *left : {".makse.xml.lodrek-tmp-Ab12Cd", ".teine.xml.lodrek-tmp-Ab12Cd", ".b.zip.lodrek-tmp-x9Y8z7"})
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(folder.filePath(left)).constData()), 0);
    // Names that come close to a leftover's without being one: no temporary mark in the name, or,
    // in the last, five characters after it where the leftovers have six.
    const QStringList own = {QStringLiteral("makse.xml.vana"), QStringLiteral("makse.xml.QwErTy"),
                             QStringLiteral("teine.xml.QwErTy"), QStringLiteral(".makse.xml.lodrek-tmp-Ab12C")};
    for (const QString &name : own) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }

    const qint64 a = order("M1", "TARNIJA", 10);
    QString error;
    ASSERT_TRUE(CommitSepaExport(companyDb(), path, "<uus/>", {a}, &error)) << error.toStdString();
    EXPECT_EQ(contents(path), QByteArray("<uus/>"));
    // Both lists are sorted before they are compared, so the result does not hang on how the
    // folder lists names that begin with a dot.
    QStringList expected = own;
    expected << QStringLiteral("makse.xml");
    expected.sort();
    QStringList left = files();
    left.sort();
    EXPECT_EQ(left, expected);
    for (const QString &name : own)
        EXPECT_EQ(contents(folder.filePath(name)), earlier) << name.toStdString();
    EXPECT_EQ(state(a), QStringLiteral("0"));
}

// The orders are marked exported only once the payment file is on disk:
// the file synced, renamed, its folder synced, and only then the books'
// commit, which no step before it sees.
TEST_F(SepaExport, OrdersAreMarkedOnlyOnceThePaymentFileIsOnDisk)
{
    const QString path = folder.filePath(QStringLiteral("makse.xml"));
    ASSERT_TRUE(saveFileAtomic(path, "<vana makse/>"));
    const qint64 a = order("M1", "TARNIJA", 10);
    // Created after the earlier file is saved, so that the steps of that write are not among those
    // recorded.
    CommitSteps watch;
    QStringList marked; // the order's state on disk at each step
    // Looks the order up in the middle of the export, at each step reported. Three times "1" below
    // means that no mark was visible while the file was still being put in place.
    watch.onStep = [&](CommitSteps::Step, const QString &) { marked << state(a); };
    QString error;
    ASSERT_TRUE(CommitSepaExport(companyDb(), path, "<uus/>", {a}, &error)) << error.toStdString();
    EXPECT_EQ(watch.steps,
              (QStringList{QStringLiteral("SyncFile makse.xml"), QStringLiteral("Rename makse.xml"),
                           QStringLiteral("SyncFolder makse.xml")}));
    EXPECT_EQ(marked, (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(state(a), QStringLiteral("0"));
    EXPECT_EQ(contents(path), QByteArray("<uus/>"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("makse.xml")});
}

// A payment file whose folder did not sync is not saved: the export names
// the file and the reason, puts the earlier file back and leaves the orders
// marked for payment.
TEST_F(SepaExport, FailedSyncOfTheFolderIsAFailedExport)
{
    const QString path = folder.filePath(QStringLiteral("makse.xml"));
    // With an earlier file the export has to put it back. Without one it has to remove the new
    // file, which has already been renamed into place when the folder's sync fails.
    for (const bool earlierExists : {true, false}) {
        SCOPED_TRACE(earlierExists ? "earlier file" : "no earlier file");
        // The first round ends with its earlier file restored, so the second has to clear it away
        // to begin with none.
        QFile::remove(path);
        if (earlierExists) {
            ASSERT_TRUE(saveFileAtomic(path, "<vana makse/>"));
        }
        const qint64 a = order("M1", "TARNIJA", 10);
        CommitSteps watch;
        watch.fail(CommitSteps::Step::SyncFolder, EIO);
        QString error;
        EXPECT_FALSE(CommitSepaExport(companyDb(), path, "<uus/>", {a}, &error));
        // The message carries the full path and the reason in words, here for EIO.
        EXPECT_EQ(error, QStringLiteral("Faili %1 ei saanud kirjutada: kettaviga").arg(path));
        EXPECT_EQ(state(a), QStringLiteral("1"));
        EXPECT_EQ(files(), earlierExists ? QStringList{QStringLiteral("makse.xml")} : QStringList());
        if (earlierExists) {
            EXPECT_EQ(contents(path), QByteArray("<vana makse/>"));
        }
    }
}

// When the books refuse the marks and the earlier file cannot be put back,
// both are said.
TEST_F(SepaExport, EarlierFileThatCannotBePutBackIsNamedWithTheBooksError)
{
    const QString path = folder.filePath(QStringLiteral("makse.xml"));
    ASSERT_TRUE(saveFileAtomic(path, "<vana makse/>"));
    ASSERT_TRUE(company->exec(QStringLiteral("create trigger NOPAY before update of PAYMENTSTATE on DOCHEADER "
                                             "begin select raise(abort, 'keelatud'); end")));
    const qint64 a = order("M1", "TARNIJA", 10);
    CommitSteps watch;
    // The 1 lets the first rename through, the one that puts the new file in place, and fails the
    // next. Failing the first would end the export before the books had been asked.
    watch.fail(CommitSteps::Step::Rename, EROFS, 1); // the putting back
    QString error;
    EXPECT_FALSE(CommitSepaExport(companyDb(), path, "<uus/>", {a}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("keelatud"))) << error.toStdString();
    // The books' error comes first and the file's follows on a line of its own, so the user learns
    // both why the export failed and which file to look at.
    EXPECT_TRUE(error.endsWith(QStringLiteral("\nFaili %1 ei saanud kirjutada: ketas on ainult lugemiseks").arg(path)))
        << error.toStdString();
    EXPECT_EQ(state(a), QStringLiteral("1"));
}

// A limit on file size stands in for a full disk: a write past it fails in the same way at any
// free space.
TEST_F(SepaExport, FullDiskNamesTheFileAndTheReasonAndChangesNothing)
{
    const qint64 a = order("M1", "TARNIJA", 10);
    const QString path = folder.filePath(QStringLiteral("makse.xml"));
    const QByteArray earlier("<vana makse/>");
    ASSERT_TRUE(saveFileAtomic(path, earlier));
    // Room for the company's own writes, not for the file.
    const qint64 room = QFileInfo(companyDb().databaseName()).size() + 1024 * 1024;
    QString error;
    bool written = true;
    {
        // The limit ends with this block, so the checks below run without it.
        FileSizeLimit full{rlim_t(room)};
        ASSERT_TRUE(full.isSet());
        written = CommitSepaExport(companyDb(), path, QByteArray(room + 4096, 'x'), {a}, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, QStringLiteral("Faili %1 ei saanud kirjutada: fail on liiga suur").arg(path));
    EXPECT_EQ(state(a), QStringLiteral("1"));
    EXPECT_EQ(contents(path), earlier);
    EXPECT_EQ(files(), QStringList{QStringLiteral("makse.xml")});
}

// The same failures through the button, where the user must see both the file and the reason.
TEST_F(SepaExport, ButtonOnAFullDiskShowsTheFileAndTheReason)
{
    const QString path = folder.filePath(QStringLiteral("makse.xml"));
    struct Case {
        const char *what;
        QString file;
        int limit; // bytes a file may grow to; 0 none
        const char *reason;
    };
    const Case cases[] = {
        {"a disk that fills up", path, 64, "fail on liiga suur"},
        // A device is no file's place: refused before anything is written.
        {"a device", QStringLiteral("/dev/full"), 0, "see ei ole tavaline fail"},
    };
    // One order serves both cases, since neither may mark it.
    const qint64 a = order("M1", "TARNIJA", 868, "2025-05-20", "Arve P1");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Not every system has this device. Where it is missing the case is skipped.
        if (c.file.startsWith(QStringLiteral("/dev/")) && !QFileInfo::exists(c.file))
            continue;
        ScriptedDialogs dialogs;
        ModalScript modals;
        dialogs.file(c.file);
        modals.then([](QWidget *w) { qobject_cast<SepaPayDateDlg *>(w)->selectBtn.click(); });
        {
            // Optional, because the limit begins when the object is made and the second case must
            // run without one. The inner block ends it before the results are checked.
            std::optional<FileSizeLimit> full;
            if (c.limit) {
                full.emplace(rlim_t(c.limit));
                ASSERT_TRUE(full->isSet());
            }
            ExportSepaPayments();
        }
        EXPECT_EQ(modals.pending(), 0);
        EXPECT_EQ(dialogs.texts(),
                  (QStringList{QStringLiteral("Salvesta fail"),
                               QStringLiteral("[* Faili %1 ei saanud kirjutada: %2]").arg(c.file, QString::fromUtf8(c.reason))}));
        EXPECT_EQ(state(a), QStringLiteral("1"));
        // The first case must leave no file at all, since there was none before. In the second the
        // device is still there, but it is not a regular file.
        EXPECT_FALSE(QFileInfo(c.file).isFile());
    }
}

// A payment file saved onto the running copy's lock of its folder of books,
// by the lock's name or through a link to it, is refused by name; the orders
// stay marked and the lock keeps its name and stays held.
TEST_F(SepaExport, ButtonOnTheRunningCopysLockShowsTheFileAndTheReason)
{
    // Stands in for the running program. It has to live to the end of the test, as the lock is
    // given up with it.
    InstanceLock lock = InstanceLock::forBooks(folder.path());
    ASSERT_EQ(lock.acquire(), InstanceLock::Result::Acquired);
    const QString link = folder.filePath(QStringLiteral("makse.xml"));
    ASSERT_TRUE(QFile::link(lock.fileName(), link));
    // The lock file is reached once by its own name and once through a symbolic link with an
    // ordinary payment file's name, so comparing names alone would miss the second.
    for (const QString &file : {lock.fileName(), link}) {
        SCOPED_TRACE(file.toStdString());
        // An order of its own: one a write went through for is paid.
        const qint64 a = order("M1", "TARNIJA", 868, "2025-05-20", "Arve P1");
        ScriptedDialogs dialogs;
        ModalScript modals;
        dialogs.file(file);
        modals.then([](QWidget *w) { qobject_cast<SepaPayDateDlg *>(w)->selectBtn.click(); });
        ExportSepaPayments();
        EXPECT_EQ(modals.pending(), 0);
        EXPECT_EQ(dialogs.texts(),
                  (QStringList{QStringLiteral("Salvesta fail"),
                               QStringLiteral("[* Faili %1 ei saanud kirjutada: see on töötava programmi lukufail]").arg(file)}));
        EXPECT_EQ(state(a), QStringLiteral("1"));
        // The lock file is empty, so any part of a payment written into it would show here.
        EXPECT_EQ(contents(lock.fileName()), QByteArray());
        // A second attempt on the same folder must still be turned away. Had the export replaced
        // the file under that name, this attempt would lock the new file and succeed.
        InstanceLock second = InstanceLock::forBooks(folder.path());
        EXPECT_EQ(second.acquire(), InstanceLock::Result::AlreadyRunning);
    }
}

namespace {

// Four orders of two clients, each with a row description, one with two.
QList<qint64> fourOrders(const std::function<qint64(const QString &, const QVariant &, double)> &order, TempCompany &company)
{
    QList<qint64> ids;
    // Odd numbers go to TARNIJA and even ones to OSTJA, with amounts of 100 to 400, so
    // neighbouring orders differ in client and sum.
    for (int i = 1; i <= 4; ++i)
        ids << order(QStringLiteral("M%1").arg(i), i % 2 ? QStringLiteral("TARNIJA") : QStringLiteral("OSTJA"), 100 * i);
    // Gives all clients good bank details, since any problem would be listed with the orders and
    // blur the comparison.
    EXPECT_TRUE(company.exec(QStringLiteral("update CLIENT set ACCOUNTNO = 'EE382200221020145685', BANK = 'HABAEE2X', "
                                            "COUNTRYCODE = 'EE'")));
    // M1 gets A1, M2 gets B1 and B2, M4 gets C1, and M3 has no row. A slice of one order therefore
    // meets none, one and two descriptions.
    EXPECT_TRUE(company.exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, DESCRIPTION) values (%1, 'R', 'A1'), "
                                            "(%2, 'R', 'B1'), (%2, 'R', 'B2'), (%3, 'R', 'C1')")
                                 .arg(ids[0])
                                 .arg(ids[1])
                                 .arg(ids[3])));
    return ids;
}

// The orders as read: each order's fields, then the problems.
QString ordersText(const SepaOrders &o)
{
    // The first arg() fills %1, the next fills %2 to %6 together and the last fills %7, so the
    // order of the arguments has to follow the text.
    QString text;
    for (const SepaPayment &p : o.payments)
        text +=
            QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n").arg(p.id).arg(p.docNo, p.name, p.accountNo, p.refNo, p.info).arg(p.cents);
    return text + o.problems.join(u'|');
}

} // namespace

// The orders read in slices of any size are those of one read, and so is
// the file made of them.
TEST_F(SepaExport, OrdersReadInAnySliceAreThoseOfOneRead)
{
    fourOrders([this](const QString &no, const QVariant &client, double sum) { return order(no, client, sum); }, *company);
    const SepaOrders whole = read();
    ASSERT_FALSE(whole.readFailed) << whole.error.toStdString();
    ASSERT_EQ(whole.payments.size(), 4);
    // The order's own description comes first and its rows follow in the order they were entered.
    EXPECT_EQ(whole.payments[1].info, QStringLiteral("Arve;B1;B2"));
    const SepaDebtor debtor{QStringLiteral("EE382200221020145685"), QStringLiteral("HABAEE2X"), QStringLiteral("Näidis OÜ"),
                            QStringLiteral("EE"), QStringLiteral("EUR")};
    // The creation time is passed in and fixed, so two documents made of the same orders can be
    // compared byte for byte.
    const QByteArray file = SepaDocument(whole.payments, debtor, QStringLiteral("2025-05-20T10:00:00"));
    // With four orders, 1 and 2 divide them evenly, 3 leaves a remainder of one, and 5 is more
    // than there are.
    for (const int slice : {1, 2, 3, 5}) {
        SCOPED_TRACE(slice);
        int polls = 0;
        const SepaOrders o = ReadSepaOrders(
            companyDb(), QStringLiteral("1010"), QStringLiteral("2025-05-20"),
            [&polls] {
                ++polls;
                return true;
            },
            slice);
        ASSERT_FALSE(o.readFailed) << o.error.toStdString();
        EXPECT_EQ(ordersText(o), ordersText(whole));
        EXPECT_EQ(SepaDocument(o.payments, debtor, QStringLiteral("2025-05-20T10:00:00")), file);
        // A poll after each slice's orders and after each whole slice's descriptions.
        EXPECT_GE(polls, 4 / slice * 2);
    }
}

// A payment order changed by another program between two reads of the
// export fails it: the file would carry orders of two moments of the books.
TEST_F(SepaExport, AnOrderChangedBetweenTwoReadsFailsTheExport)
{
    const QList<qint64> ids =
        fourOrders([this](const QString &no, const QVariant &client, double sum) { return order(no, client, sum); }, *company);
    int polls = 0;
    // Reads in slices of one order and calls between at each poll, which gives the test a foothold
    // between any two reads.
    const auto readAcross = [](const std::function<void()> &between) {
        return ReadSepaOrders(
            companyDb(), QStringLiteral("1010"), QStringLiteral("2025-05-20"),
            [&between] {
                between();
                return true;
            },
            1);
    };
    // A run without changes, which counts the polls and keeps the orders for the comparison at the
    // end.
    const SepaOrders whole = readAcross([&polls] { ++polls; });
    ASSERT_FALSE(whole.readFailed) << whole.error.toStdString();
    // Four slices of one order, each read with its descriptions, and the
    // check of the orders in slices of one.
    ASSERT_GE(polls, 8);
    // Repeats the read once for each poll, changing the books at that poll alone. Up to there the
    // run is the same as the counted one, so the poll is sure to be reached.
    for (int at = 1; at <= polls; ++at) {
        SCOPED_TRACE(at);
        int call = 0;
        const SepaOrders o = readAcross([&] {
            if (++call == at) {
                // The first order is changed even when it was read long before, so the export must
                // compare the orders again at the end and can't rely on noticing the change as it
                // reads.
                EXPECT_TRUE(
                    company->exec(QStringLiteral("update DOCHEADER set TOTALSUM = TOTALSUM + 1 where ID = %1").arg(ids[0])));
            }
        });
        EXPECT_TRUE(o.readFailed) << ordersText(o).toStdString();
        EXPECT_EQ(o.error, QStringLiteral("Kanded muutusid aruande koostamise ajal"));
        // Takes the change back for the next round. 100 + 1 - 1 is exact in floating point, so the
        // last comparison sees the same sum.
        ASSERT_TRUE(company->exec(QStringLiteral("update DOCHEADER set TOTALSUM = TOTALSUM - 1 where ID = %1").arg(ids[0])));
    }
    // Read again, the orders are as before.
    EXPECT_EQ(ordersText(readAcross([] {})), ordersText(whole));
}

// The user waits for the read of the orders as for every other: under the
// busy cursor, his clicks meanwhile dropped rather than played after it.
TEST_F(SepaExport, TheOrdersAreReadUnderTheBusyCursor)
{
    const qint64 a = order("M1", "TARNIJA", 868, "2025-05-20", "Arve P1");
    ScriptedDialogs dialogs;
    ModalScript modals;
    dialogs.file(folder.filePath(QStringLiteral("makse.xml")));
    modals.then([](QWidget *w) { qobject_cast<SepaPayDateDlg *>(w)->selectBtn.click(); });
    QStringList reads;
    // Notes for each statement on the order tables whether the busy run was on. The choice goes by
    // table name alone, so a write to those tables counts as well as a read. The watch begins
    // after order(), whose insert runs outside any busy run.
    const StatementWatch watch([&reads](const QString &text) {
        if (text.contains(QStringLiteral("DOCHEADER")) || text.contains(QStringLiteral("DOCROW")))
            reads << (BusyRun::isRunning() ? QStringLiteral("busy ") : QStringLiteral("idle ")) + text.left(40);
    });
    ExportSepaPayments();
    EXPECT_EQ(modals.pending(), 0);
    // Without this, a run in which no statement was seen would pass the next check.
    ASSERT_FALSE(reads.isEmpty());
    EXPECT_TRUE(reads.filter(QStringLiteral("idle ")).isEmpty()) << reads.join(u'\n').toStdString();
    EXPECT_EQ(state(a), QStringLiteral("0"));
}

// The orders of an account chosen as typed (composed) are read whether the
// books hold its code so or, written by another tool, decomposed and then
// taken in as the program takes such books in.
TEST_F(SepaExport, TheOrdersOfAnAccountStoredInEitherFormAreRead)
{
    // The same visible code in two forms: õ as one character, and as an o followed by the
    // combining tilde U+0303.
    const struct {
        const char *name;
        QString stored;
    } cases[] = {
        {"composed", QStringLiteral("Kõ1")},
        {"decomposed", QStringLiteral("Ko\u03031")},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(company->exec(QStringLiteral("delete from DOCHEADER")));
        order("M1", "TARNIJA", 10, "2025-05-20", "x", QVariant(), c.stored);
        // An order of another account, which must stay out of the result in both forms.
        order("M2", "TARNIJA", 20, "2025-05-20", "x", QVariant(), QStringLiteral("1010"));
        // Brings the stored codes to the form the program uses. SQLite compares text byte by byte,
        // so without this step the decomposed code would not equal the composed one asked for
        // below.
        takeInBooks(company->path());
        const SepaOrders o = ReadSepaOrders(companyDb(), QStringLiteral("Kõ1"), QStringLiteral("2025-05-20"));
        EXPECT_FALSE(o.readFailed) << o.error.toStdString();
        ASSERT_EQ(o.payments.size(), 1) << c.name;
        EXPECT_EQ(o.payments.at(0).docNo, QStringLiteral("M1")) << c.name;
    }
}

/*
 * Fills the test books with generated clients and payment orders, reads each order back alone, and
 * sorts it by whether ReadSepaOrders lists a problem. The orders without one go, round by round,
 * into a single document that xmllint checks. The helpers draw all their values from one generator
 * with a fixed seed, so the data repeats from run to run; a draw added, removed or moved changes
 * everything that follows it. Counts at the end make sure that neither outcome was rare.
 */
#include "exports/sepafile.h"
#include "exports/sepaorders.h"
#include "exportsfixture.h"
#include "schemacheck.h"

#include "data/savefile.h"
#include "data/transaction.h"

#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdint>
#include <limits>
#include <random>

// Random orders, clients and companies: every order the checks let through
// gives a file the pain.001.001.03 schema accepts, and so does every company
// they let through.

namespace {

// Also the earliest of the well-formed dates order() gives, which run from the 20th to the 25th.
const QString kPaymentDate = QStringLiteral("2025-05-20");

// Adds the random generators to the books of ExportsTest. Most values are drawn valid, with a
// share of missing, malformed or hostile-looking ones.
class SepaRandomOrders : public ExportsTest {
protected:
    void SetUp() override
    {
        ExportsTest::SetUp();
        // Without the tool each schema check would fail for a reason that has nothing to do with
        // the orders, so the test is skipped. A skip in SetUp keeps the test body from running.
        if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
            GTEST_SKIP() << "xmllint is missing (scripts/install-deps.sh installs it)";
    }

    // The same numbers with every standard library (its distributions may differ).
    int below(int n) { return int(m_random() % std::uint32_t(n)); }
    // below(100) gives 0 to 99, so chance(30) holds for 0 to 29, chance(0) never and chance(100)
    // always.
    bool chance(int percent) { return below(100) < percent; }
    template <class T>
    T pick(std::initializer_list<T> items)
    {
        // The list must not be empty, as below(0) would divide by zero. The caller builds all
        // items before one is picked, so a text() among them uses up random numbers even when
        // another item is taken.
        return items.begin()[below(int(items.size()))];
    }

    // A text of pieces a user or an import may leave: Estonian letters,
    // markup, emoji, characters outside windows-1252, control characters.
    QString text(int maxPieces)
    {
        // Among them are "]]>", which may not stand unescaped in XML text, "&amp;", which looks
        // escaped already, and "%1", which a later arg() on the text would take for a place
        // marker.
        static const QStringList pieces = {
            QStringLiteral("Õun"),    QStringLiteral("äöü"), QStringLiteral("šž"),    QStringLiteral("ŠŽ"),
            QStringLiteral(" "),      QStringLiteral("OÜ"),  QStringLiteral("<b>"),   QStringLiteral("&amp;"),
            QStringLiteral("\"'"),    QStringLiteral("]]>"), QStringLiteral("🙂"),  QStringLiteral("Ω€"),
            QStringLiteral("\x01"),   QStringLiteral("\t"),  QStringLiteral("\r\n"),  QStringLiteral("\x7f"),
            QStringLiteral("\u0085"), QStringLiteral("%1"),  QStringLiteral("12345"), QStringLiteral("Arve"),
        };
        QString s;
        // From none to maxPieces pieces, both included, so an empty text comes up as well.
        const int n = below(maxPieces + 1);
        for (int i = 0; i < n; ++i)
            s += pieces[below(int(pieces.size()))];
        return s;
    }
    // One in ten is NULL, which the books keep apart from an empty text; readers must cope with
    // both.
    QVariant textOrNull(int maxPieces) { return chance(10) ? QVariant() : QVariant(text(maxPieces)); }

    QString iban()
    {
        // Three valid accounts, one of them in lower case with blanks, then one with wrong check
        // digits, one too short, an empty one and free text.
        return pick({QStringLiteral("EE382200221020145685"), QStringLiteral("ee05 7700 7710 0012 3458"),
                     QStringLiteral("GB82WEST12345698765432"), QStringLiteral("EE392200221020145685"), QStringLiteral("EE38"),
                     QString(), text(3)});
    }
    QString bic()
    {
        // Three valid codes, then lower case, too short, empty and free text.
        return pick({QStringLiteral("HABAEE2X"), QStringLiteral("LHVBEE22"), QStringLiteral("DEUTDEFF500"),
                     QStringLiteral("habaee2x"), QStringLiteral("HABA"), QString(), text(2)});
    }

    // Values are bound by position, so their order and number must match the question marks in
    // sql. A null QVariant is stored as NULL. Failure comes back as false, which callers turn into
    // a test failure.
    bool insert(const QString &sql, const QVariantList &values)
    {
        QSqlQuery q(companyDb());
        if (!q.prepare(sql))
            return false;
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        return q.exec();
    }

    // A client with random data; returns its code.
    QString client(int n)
    {
        // CLIENT is not emptied between rounds, so n must be new on each call for the code to stay
        // unique.
        const QString id = QStringLiteral("R%1").arg(n);
        // Name, account, bank and country each come from their good branch 80 times in 100. All
        // four do so for about 0.8 x 0.8 x 0.8 x 0.8 = 41 in 100 clients, which leaves plenty on
        // both sides of the checks.
        EXPECT_TRUE(
            insert(QStringLiteral("insert into CLIENT (CLIENTID, NAME, ACCOUNTNO, BANK, COUNTRYCODE, CITY, ADDRESS, "
                                  "REFNO) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, chance(80) ? QVariant(QStringLiteral("Klient ") + text(6)) : textOrNull(3),
                    chance(80) ? QStringLiteral("EE382200221020145685") : iban(), chance(80) ? QStringLiteral("HABAEE2X") : bic(),
                    chance(80) ? QStringLiteral("EE") : pick({QStringLiteral("ee"), QStringLiteral("Eesti"), QString()}),
                    textOrNull(12), textOrNull(30), chance(50) ? QVariant() : QVariant(QStringLiteral("1234561"))}));
        return id;
    }

    // A payment order marked for payment from a ledger account of its own,
    // so that it can be read alone.
    void order(const QString &account, const QString &clientId)
    {
        // 20 + below(6) has two digits at all times, so the text needs no padding. The others are
        // missing, empty, days or months that do not exist, and a date in another notation.
        // DOCDATE and TRDATE get the same value.
        const QVariant date = chance(85) ? QVariant(QStringLiteral("2025-05-%1").arg(20 + below(6)))
                                         : pick({QVariant(), QVariant(QString()), QVariant(QStringLiteral("2025-02-30")),
                                                 QVariant(QStringLiteral("2025-13-01")), QVariant(QStringLiteral("20.05.2025"))});
        // Amounts with cents, and a few no file may carry.
        const double amount = chance(90)
            ? (1 + below(5000000)) / 100.0
            : pick<double>({0, -1.5, 1e12, 999999999999.99, 1e16, std::numeric_limits<double>::infinity()});
        const QVariant docNo = chance(80) ? QVariant(QStringLiteral("M%1").arg(below(100000)) + text(2)) : textOrNull(12);
        const QVariant refNo = chance(50) ? QVariant() : pick({QVariant(QStringLiteral("7")), QVariant(text(8))});
        EXPECT_TRUE(insert(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, REFNO, ACCOUNT, "
                                          "TOTALSUM, PAYMENTSTATE, INFO) values ('E', ?, ?, ?, ?, ?, ?, ?, '1', ?)"),
                           {docNo, date, date, clientId, refNo, account, amount, chance(70) ? textOrNull(40) : QVariant()}));
        // The rows need the ID of the header just inserted, taken as the highest one; nothing else
        // may add headers in between.
        const qint64 id = company->scalar(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
        // No row, one or two, each with a text of its own that may be NULL.
        for (int r = below(3); r > 0; --r)
            EXPECT_TRUE(insert(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, DESCRIPTION) values (?, 'R', ?)"),
                               {id, textOrNull(30)}));
    }

    ::testing::AssertionResult passesSchema(const QList<SepaPayment> &payments, const SepaDebtor &debtor)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("makse.xml"));
        if (!saveFileAtomic(path, SepaDocument(payments, debtor, SepaDateTimeText())))
            return ::testing::AssertionFailure() << "not written";
        return passesSepaSchema(path);
    }

    // The standard fixes the numbers mt19937 gives for a seed, so a round that fails can be run
    // again with the same draws.
    std::mt19937 m_random{20250520};
};

} // namespace

TEST_F(SepaRandomOrders, EveryOrderIsListedAsAProblemOrPassesTheSchema)
{
    // The account is written with blanks, as a user may enter it.
    const SepaAccount account{QStringLiteral("1010"), QStringLiteral("EE38 2200 2210 2014 5685"), QStringLiteral("HABAEE2X")};
    const SepaDebtor valid = SepaDebtorOf(account, QStringLiteral("Näidis OÜ"), QStringLiteral("EE"), QStringLiteral("EUR"));
    int clients = 0, passed = 0, listed = 0, companiesRefused = 0;
    // Rounds of a few orders, then one of many.
    for (int round = 0; round < 31; ++round) {
        SCOPED_TRACE(round);
        // Rounds 0 to 29 have 1 to 12 orders each, and round 30 has 400, to check a long file too.
        const int count = round < 30 ? 1 + below(12) : 400;
        QStringList accounts;
        ASSERT_TRUE(runInTransaction(companyDb(), [&] {
            QSqlQuery q(companyDb());
            // The rows go first: they are found through their headers, and once those were deleted
            // the query would match none and leave them behind.
            if (!q.exec(QStringLiteral("delete from DOCROW where DOCID in (select ID from DOCHEADER where DOCTYPE = 'E')"))
                || !q.exec(QStringLiteral("delete from DOCHEADER where DOCTYPE = 'E'")))
                return false;
            for (int i = 0; i < count; ++i) {
                // The accounts P0, P1 and so on are used again in each round, which works because
                // the orders of the round before are gone.
                accounts.append(QStringLiteral("P%1").arg(i));
                order(accounts.last(), client(clients++));
            }
            return true;
        }));

        // The company: refused, or carried by the file.
        const QVariant name = chance(50) ? QVariant(QStringLiteral("Firma ") + text(8)) : textOrNull(2);
        // A refused company is replaced by the valid one, so the orders of its round are still
        // checked against the schema.
        SepaDebtor debtor = valid;
        // Account, country and currency are the same good values each time, so only the name
        // decides. An empty answer means no problem was found.
        if (SepaDebtorProblem(account, name, QStringLiteral("EE"), QStringLiteral("EUR")).isEmpty())
            debtor = SepaDebtorOf(account, name, QStringLiteral("EE"), QStringLiteral("EUR"));
        else
            ++companiesRefused;

        QList<SepaPayment> accepted;
        // An empty payment date is one the user went on with past the question.
        const QString paymentDate = chance(30) ? QString() : kPaymentDate;
        for (const QString &a : accounts) {
            const SepaOrders o = ReadSepaOrders(companyDb(), a, paymentDate);
            // A failed read says nothing about the order, so it ends the test and is not counted
            // as a listed problem.
            ASSERT_FALSE(o.readFailed) << o.error.toStdString();
            // An order with problems is still among the payments, so the problems have to be
            // looked at before a payment is used. This also makes sure that payments[0] exists.
            ASSERT_EQ(o.payments.size(), 1);
            if (o.problems.isEmpty())
                accepted.append(o.payments[0]);
            else
                ++listed;
        }
        passed += int(accepted.size());
        // The schema wants at least one PmtInf, so a round without accepted orders has no file to
        // check.
        if (!accepted.isEmpty()) {
            EXPECT_TRUE(passesSchema(accepted, debtor));
        }
    }
    // Both outcomes were met, often.
    EXPECT_GT(passed, 100);
    // Without these floors, checks that refused everything would let the test pass with no file
    // ever tried.
    EXPECT_GT(listed, 100);
    // Only one company is drawn in a round, 31 in all, hence the lower floor.
    EXPECT_GT(companiesRefused, 3);
}

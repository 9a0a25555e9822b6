/*
 * Reads the cash documents of one account over a period and lays them out as a cash book in QTF
 * with an opening balance, receipts, payments and a closing balance. Begin works out the opening
 * balance and sets up the date slices of the period; Next then takes lines from those slices part
 * by part, adding to running totals that the figures are derived from. Load does both in one go.
 * BodyStart, AppendRows and BodyEnd build one table between them, so they must be joined in that
 * order, and the receipts, payments and closing balance are complete only after the last part.
 */
#include "ledgers/cashbook.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "core/formtext.h"
#include "ledgers/ledgerheader.h"
#include "qtf/qtf.h"
#include "reports/openingbalance.h"

#include <QStringBuilder>
#include <algorithm>
#include <limits>

// The output is reset first, so a stop or failure leaves the caller empty figures rather than
// those of an earlier load. The totals are copied after Next, because Begin leaves receipts and
// payments at zero.
bool CashBook::Load(const QDate &from, const QDate &to, const QString &account, const std::function<bool()> &step,
                    CashBookFigures &figures)
{
    figures = CashBookFigures();
    // The period's documents in one part.
    QList<CashBookLine> lines;
    if (!Begin(from, to, account, step) || !step() || !Next(lines, std::numeric_limits<qsizetype>::max()) || !step())
        return false;
    figures = m_figures;
    figures.lines = std::move(lines);
    return true;
}

// A false from step or poll returns without setting an error, so with the text cleared here a
// stopped run leaves it empty. The slices are dropped on either way out, so no half-begun period
// stays behind.
bool CashBook::Begin(const QDate &from, const QDate &to, const QString &account, const std::function<bool()> &step,
                     const std::function<bool()> &poll)
{
    m_error.clear();
    if (Read(from, to, account, step, poll))
        return true;
    m_slices.reset();
    return false;
}

bool CashBook::Read(const QDate &from, const QDate &to, const QString &account, const std::function<bool()> &step,
                    const std::function<bool()> &poll)
{
    m_figures = CashBookFigures();
    m_opening = m_receipts = m_payments = MoneySum();
    m_slices.reset();
    // Kept as a member because the opening sum and the period's parts must select by the same
    // account and the same two document types; each query joins it with its own date slice.
    m_cash = sql::unindexed(sql::Expr(col::ACCOUNT)) == QVariant(account)
        && sql::in(sql::unindexed(sql::Expr(col::DOCTYPE)), QVariantList{QStringLiteral("G"), QStringLiteral("H")});
    // Comes before the first query, as booksUnchanged is asked after the opening sums and again
    // after each part.
    if (!markBooks())
        return false;
    sql::Query &q = m_parts;
    MoneySum opening;
    if (from.isValid()) {
        OpeningDocument doc;
        QString error;
        if (!FindOpeningDocument(m_company, from, doc, &error))
            return fail(error);
        if (doc.found) {
            const sql::FirstRow sums =
                q.firstRow(sql::Select({sql::moneySum(col::DSUM), sql::moneySum(col::CSUM)})
                               .from(col::ACCOUNTINITDATA)
                               .where(sql::Expr(col::ACCOUNT) == QVariant(account) && sql::Expr(col::DOCID) == QVariant(doc.id)));
            if (sums.failed())
                return fail(q.error());
            MoneySum debit, credit;
            if (sums.hasRow() && !(MoneySum::fromValue(q.value(0), debit) && MoneySum::fromValue(q.value(1), credit)))
                return fail(unreadSumText());
            // Without an opening document, or with no row for the account, this part stays zero.
            // Debits of 500 and credits of 120 would start the balance at 380.
            opening += debit - credit;
        }
        // The documents after the opening document and before the start,
        // slice by slice of the date index, added in date order.
        IndexSlices before(m_company, col::DOCHEADER, col::TRDATE, m_sliceRows, IndexSlices::CutValues, IndexSlices::AnyValues,
                           {doc.found ? QVariant(doc.date) : QVariant(), SqlDateText(from), true, true});
        // The loop also ends when the next slice cannot be had, so the error is looked at after
        // it; otherwise a partial sum would pass for the opening balance.
        for (sql::Expr slice; before.next(slice);) {
            const bool read =
                q.forEachRow(sql::Select({col::DOCTYPE, col::TOTALSUM})
                                 .from(col::DOCHEADER)
                                 .where(slice && m_cash)
                                 .orderBy({sql::Expr(col::DOCHEADER, col::TRDATE), sql::Expr(col::DOCHEADER, col::ID)}),
                             [&] {
                                 const MoneySum sum(ValueToDouble(q.value(1)));
                                 // The condition lets through only G and H, so whatever is not H
                                 // is a G payment and lowers the balance.
                                 opening += q.value(0).toString() == u"H" ? sum : -sum;
                             });
            if (!read)
                return fail(q.error());
            if (poll && !poll())
                return false;
        }
        if (!before.error().isEmpty())
            return fail(before.error());
        if (!booksUnchanged() || !step())
            return false;
    }
    m_opening = opening;
    // Already gives the caller the opening balance before any line is read; closing equals opening
    // at this point.
    setFigures();
    if (!step())
        return false;
    IndexSlices::Range period;
    if (from.isValid())
        period.low = SqlDateText(from);
    if (to.isValid())
        period.high = SqlDateText(to);
    m_slices = std::make_unique<IndexSlices>(m_company, col::DOCHEADER, col::TRDATE, m_sliceRows, IndexSlices::CutValues,
                                             IndexSlices::AnyValues, period);
    return step();
}

bool CashBook::Next(QList<CashBookLine> &lines, qsizetype rows)
{
    lines.clear();
    if (ReadPart(lines, rows))
        return true;
    lines.clear();
    m_slices.reset();
    return false;
}

bool CashBook::ReadPart(QList<CashBookLine> &lines, qsizetype rows)
{
    if (atEnd())
        return true;
    // The next slice of the date index (every slice when every row is asked
    // for): its documents come in date order, those of one date by ID.
    const bool all = rows == std::numeric_limits<qsizetype>::max();
    // A request of zero or fewer rows still asks for a slice of one, and the request for every row
    // is cut to what an int holds.
    m_slices->setSize(std::clamp<qsizetype>(rows, 1, std::numeric_limits<int>::max()));
    sql::Query &q = m_parts;
    sql::Expr slice;
    // One slice per call unless every row is wanted. The test of all stands first so that no
    // further slice is taken from the cursor and then left unread.
    for (bool more = m_slices->next(slice); more; more = all && m_slices->next(slice)) {
        const bool read =
            q.forEachRow(sql::Select({col::DOCTYPE, col::ENTRYNO, col::DOCNO, col::TRDATE, col::CLIENTID, col::TOTALSUM})
                             .from(col::DOCHEADER)
                             .where(slice && m_cash)
                             .orderBy({sql::Expr(col::DOCHEADER, col::TRDATE), sql::Expr(col::DOCHEADER, col::ID)}),
                         [&] {
                             CashBookLine line{q.value(0).toString() == u"H", entryNoOf(q.value(1)), q.value(2).toString(),
                                               q.value(3).toString(),         q.value(4).toString(), ValueToDouble(q.value(5))};
                             (line.receipt ? m_receipts : m_payments).add(line.amount);
                             lines.append(std::move(line));
                         });
        if (!read)
            return fail(q.error());
    }
    setFigures();
    if (!m_slices->error().isEmpty())
        return fail(m_slices->error());
    return booksUnchanged();
}

// Closing is worked out from the exact sums, not from the three converted values: 100 opening, 50
// receipts and 30 payments give 120.
void CashBook::setFigures()
{
    m_figures.opening = m_opening.value();
    m_figures.receipts = m_receipts.value();
    m_figures.payments = m_payments.value();
    m_figures.closing = (m_opening + m_receipts - m_payments).value();
}

namespace {

// The widest texts of the cash book's columns, for the heading's table and
// the body's alike: dates, and amounts up to the largest the books take,
// each with its heading; the numbers and clients keep their shares.
QString cashBookColumns()
{
    const QStringList amount{largestAmountText()};
    // The entries follow the order of the six columns in the 1:1:1:3:1:1 tables of Header and
    // BodyStart; a column added to one must be added to all, and to the rows.
    return qtfWidest({{true, {}, {}},
                      {true, {}, {}},
                      {false, {QStringLiteral("00.00.0000")}, {form::text("Kuupäev")}},
                      {true, {}, {}},
                      {false, amount, {form::text("Laekumine")}},
                      {false, amount, {form::text("Makse")}}},
                     1);
}

} // namespace

QString CashBook::Header(const QString &periodLine, const QString &account, const LedgerNames &names)
{
    const QString heading = QStringLiteral("[1* {{1:1:1:3:1:1~;t5b5%7 %1:: %2:: %3:: %4:: [> %5]:: [> %6]}}]")
                                .arg(form::text("Kanne"), form::text("Dok.nr"), form::text("Kuupäev"), form::text("Klient"),
                                     form::text("Laekumine"), form::text("Makse"), cashBookColumns());
    return ledgerPageHeader("Kassaraamat", periodLine, {codeFilter("Konto", account, names.account)}, heading);
}

// Leaves the table open for the rows and BodyEnd. The opening balance stands in the receipts
// column, with the payments cell empty.
QString CashBook::BodyStart(double opening)
{
    return QStringLiteral("[1 {{1:1:1:3:1:1~") % cashBookColumns() % u" [* " % form::text("Algsaldo") % u":: :: :: :: [> "
        % AmountText(opening) % u"]:: :: ]";
}

void CashBook::AppendRows(const QList<CashBookLine> &lines, const LedgerNames &names, QString &body)
{
    for (const CashBookLine &l : lines) {
        const QString amount = AmountText(l.amount);
        // Every line fills six cells, the unused amount cell with nothing, or the following cells
        // would shift. Document numbers and client names are escaped so that their characters are
        // not read as QTF markup.
        body += entryNoText(l.entryNo) % u":: " % qtfEscape(l.docNo) % u":: " % IsoToLocalDateText(l.date) % u":: "
            % qtfEscape(nameOrCode(names.client, l.client)) % u":: [> " % (l.receipt ? amount : QString()) % u"]:: [> "
            % (l.receipt ? QString() : amount) % u"]:: ";
    }
}

// Closes the table BodyStart opened. The closing balance stands in the receipts column, under the
// opening one.
QString CashBook::BodyEnd(const CashBookFigures &figures)
{
    return u"[* " % form::text("Kokku") % u" :: :: :: :: [> " % AmountText(figures.receipts) % u"]:: [> "
        % AmountText(figures.payments) % u"]:: " % form::text("Lõppsaldo") % u" :: :: :: :: [> " % AmountText(figures.closing)
        % u"]:: ]}}]&";
}

QString CashBook::Body(const CashBookFigures &figures, const LedgerNames &names)
{
    QString body = BodyStart(figures.opening);
    AppendRows(figures.lines, names, body);
    return body + BodyEnd(figures);
}

#include "ledgers/generalledger.h"

#include "data/centsums.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "core/formtext.h"
#include "data/dberror.h"
#include "ledgers/ledgerheader.h"
#include "qtf/qtf.h"
#include "reports/openingbalance.h"

#include <QHash>
#include <QStringBuilder>
#include <algorithm>
#include <limits>

namespace {

// A balance line's two amount cells by the account's normal side: a balance
// on the normal side is positive; an account without one (not in the chart)
// shows debit minus credit under "Deebet".
std::pair<QString, QString> balanceCells(const QString &dc, const MoneySum &debitMinusCredit)
{
    if (dc == u"C")
        return {QStringLiteral(" "), AmountText((-debitMinusCredit).rounded())};
    return {AmountText(debitMinusCredit.rounded()), QStringLiteral(" ")};
}

// A code of the inputs on its column.
struct CodeTerm {
    SqlId column;
    QString code;
};

// The inputs' codes, the narrowest first.
std::vector<CodeTerm> codeTerms(const LedgerInputs &in)
{
    std::vector<CodeTerm> codes;
    if (!in.account.isEmpty())
        codes.push_back({col::ACCOUNT, in.account});
    if (!in.department.isEmpty())
        codes.push_back({col::DEPARTMENTID, in.department});
    if (!in.project.isEmpty())
        codes.push_back({col::PROJECTID, in.project});
    return codes;
}

sql::Expr columnTerm(const SqlId &column, bool unindexed)
{
    return unindexed ? sql::unindexed(sql::Expr(column)) : sql::Expr(column);
}

// The codes (but that of `except`) and the dates, each a term on its column.
sql::Expr codeAndDateTerms(const std::vector<CodeTerm> &codes, const IndexSlices::Range &dates, bool unindexed,
                           const SqlId *except = nullptr)
{
    sql::Expr cond;
    for (const CodeTerm &c : codes)
        if (!except || !(c.column == *except))
            cond = cond && columnTerm(c.column, unindexed) == QVariant(c.code);
    return cond && dates.terms(columnTerm(col::TRDATE, unindexed));
}

// The sums of debit and credit per account (grouped by `account`) of the
// rows where cond holds, as EntrySums adds them.
sql::Select accountSums(const SqlId &table, const sql::Expr &cond, const sql::Expr &account = sql::Expr(col::ACCOUNT))
{
    return sql::Select({col::ACCOUNT, sql::moneySum(col::DSUM).as(col::DSUM), sql::moneySum(col::CSUM).as(col::CSUM)})
        .from(table)
        .where(cond)
        .groupBy({account});
}

// A value among values, of the same type: a text and a blob of the same bytes
// are two values to the database.
bool holds(const QVariantList &values, const QVariant &value)
{
    return std::any_of(values.cbegin(), values.cend(),
                       [&value](const QVariant &v) { return v.metaType() == value.metaType() && v == value; });
}

// The postings put in order in one call, in runs of a part's size: a few
// milliseconds' work.
constexpr qsizetype kOrderPostings = 32768;

// The rows of the accounts the first part reads whole, at most, in parts
// of its size.
constexpr qsizetype kWholeParts = 3;

// The slices of the account index the first part's accounts are counted in
// (each row read for its date), at most, once an account is whole: where a
// short period's rows lie scattered over the accounts' years, a few
// accounts are enough for the first pages, and the rest is counted through
// the date index.
constexpr qint64 kFirstCountSlices = 6;

// The slices of rows a period and the entries before it (from the opening
// document on) hold, at most, to be counted and summed through the date index
// before the first part.
constexpr qint64 kDateFirstSlices = 16;

// Postings in print order: by entry number (none first), then date.
bool printsBefore(const LedgerPosting &x, const LedgerPosting &y)
{
    if (x.entryNo != y.entryNo)
        return x.entryNo < y.entryNo;
    return compareText(x.date, y.date) < 0;
}

bool isWholeNumber(const QVariant &v)
{
    const int type = v.metaType().id();
    return type == QMetaType::LongLong || type == QMetaType::Int;
}

} // namespace

IndexSlices::Range ledgerPeriodDates(const LedgerInputs &in)
{
    IndexSlices::Range dates;
    if (in.from.isValid())
        dates.low = SqlDateText(in.from);
    if (in.to.isValid())
        dates.high = SqlDateText(in.to);
    return dates;
}

bool ledgerRowInputs(sql::Query &q, const LedgerInputs &in, LedgerInputs &rows)
{
    rows = in;
    if (!in.from.isValid() && !in.to.isValid())
        return true;
    // Each found through the date index by itself.
    const sql::FirstRow undated = q.scalar(sql::Select({col::ID}).from(col::ENTRIES).where(sql::isNull(col::TRDATE)).limit(1));
    if (undated.failed())
        return false;
    if (undated.hasRow())
        return true;
    const sql::FirstRow first = q.scalar(sql::Select({sql::min(col::TRDATE)}).from(col::ENTRIES));
    if (first.failed())
        return false;
    const sql::FirstRow last = q.scalar(sql::Select({sql::max(col::TRDATE)}).from(col::ENTRIES));
    if (last.failed())
        return false;
    // Compared as the database compares them: a date that is no text is out.
    const IndexSlices::Range dates = ledgerPeriodDates(in);
    const bool within = (dates.low.isNull() || first.value().isNull() || compareAsDatabase(first.value(), dates.low) >= 0)
        && (dates.high.isNull() || last.value().isNull() || compareAsDatabase(last.value(), dates.high) <= 0);
    if (within) {
        rows.from = QDate();
        rows.to = QDate();
    }
    return true;
}

sql::Expr ledgerCodeCondition(const LedgerInputs &in) { return codeAndDateTerms(codeTerms(in), {}, false); }

sql::Expr ledgerPeriodCondition(const LedgerInputs &in) { return codeAndDateTerms(codeTerms(in), ledgerPeriodDates(in), false); }

sql::Expr ledgerUnindexedPeriod(const LedgerInputs &in) { return codeAndDateTerms(codeTerms(in), ledgerPeriodDates(in), true); }

std::unique_ptr<IndexSlices> ledgerSlices(const QSqlDatabase &db, const LedgerInputs &in, const IndexSlices::Range &dates,
                                          const SqlId &column, qint64 size, qint64 columnSize, sql::Expr &rest)
{
    const std::vector<CodeTerm> codes = codeTerms(in);
    if (!codes.empty()) {
        const CodeTerm &narrowest = codes.front();
        rest = codeAndDateTerms(codes, dates, true, &narrowest.column);
        return IndexSlices::ofValue(db, narrowest.column, scatteredSliceRows(size), narrowest.code);
    }
    rest = sql::Expr();
    if (!dates.low.isNull() || !dates.high.isNull())
        return std::make_unique<IndexSlices>(db, col::TRDATE, size, IndexSlices::CutValues, IndexSlices::AnyValues, dates);
    return std::make_unique<IndexSlices>(db, column, columnSize);
}

sql::Select entryRowsByDocument(const sql::Expr &cond)
{
    return sql::Select({col::DOCID, col::DOCTYPE, col::ENTRYNO, col::DOCNO, col::TRDATE, col::ACCOUNT, col::DSUM, col::CSUM,
                        col::CLIENTID, col::DEPARTMENTID, col::PROJECTID})
        .from(col::ENTRIES)
        .where(cond)
        .orderBy({col::DOCID, col::ID});
}

bool LedgerReader::fail(const QString &error)
{
    m_error = error.isEmpty() ? unknownDbErrorText() : error;
    return false;
}

bool LedgerReader::booksChanged() { return fail(booksChangedText()); }

bool LedgerReader::markBooks()
{
    QString error;
    // From here on the reads may sum money exactly (sql::moneySum).
    return (sql::registerCentFunctions(m_company, &error) && readBooksVersion(m_versions, m_books, &error)) || fail(error);
}

bool LedgerReader::booksUnchanged()
{
    QString error;
    return booksAsMarked(m_versions, m_books, &error) || fail(error);
}

bool ScratchLedger::copyRows(sql::Query &rows, const QString &insertText, int columns)
{
    sql::Query insert(m_scratch);
    const bool copied = rows.forEachRow([&] {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << rows.value(i);
        return insert.exec(insertText, row);
    });
    return copied || fail(insert.error().isEmpty() ? rows.error() : insert.error());
}

bool GeneralLedger::Load(const LedgerInputs &in, const std::function<bool()> &step, QList<LedgerAccount> &accounts)
{
    accounts.clear();
    // All accounts in one part: one read of the period's rows.
    if (Begin(in, step) && Next(accounts, std::numeric_limits<qsizetype>::max()) && step())
        return true;
    accounts.clear();
    return false;
}

bool GeneralLedger::Begin(const LedgerInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll)
{
    m_error.clear();
    if (Read(in, step, poll))
        return true;
    m_keys.clear();
    clearParts();
    return false;
}

bool GeneralLedger::Next(QList<LedgerAccount> &accounts, qsizetype rows, const std::function<bool()> &poll)
{
    accounts.clear();
    if (ReadPart(accounts, std::max<qsizetype>(rows, 1), poll))
        return true;
    accounts.clear();
    clearParts();
    m_next = m_keys.size();
    return false;
}

void GeneralLedger::clearParts()
{
    m_counting.reset();
    m_inCodeOrder = false;
    m_countAgain = false;
    m_openingDates.reset();
    m_openingDocument.clear();
    m_openingSlices.reset();
    m_counted.clear();
    m_keyOf.clear();
    m_countedTo.reset();
    m_countSlices = 0;
    m_byDate = false;
    m_next = 0;
    m_partsRead = 0;
    m_gathering = Gathering();
    m_handing = Handing();
    m_current = Current();
    m_sliced.clear();
    m_slicedDocuments.clear();
    m_slicedRows = 0;
    m_readTotal = m_expectedTotal = 0;
    m_documents.clear();
    m_restSlices.reset();
}

bool GeneralLedger::Read(const LedgerInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll)
{
    m_opening.clear();
    m_chart.clear();
    m_keys.clear();
    clearParts();
    if (!markBooks())
        return false;
    sql::Query company(m_company);
    LedgerInputs rowsIn;
    if (!ledgerRowInputs(company, in, rowsIn))
        return fail(company.error());
    m_period = ledgerPeriodCondition(rowsIn);
    m_periodUnindexed = ledgerUnindexedPeriod(rowsIn);
    // Where the period or a code leaves documents out, the rest's ranges are
    // cut from the documents counted here.
    m_rangesByCounts = rowsIn.from.isValid() || rowsIn.to.isValid() || !rowsIn.account.isEmpty() || !rowsIn.department.isEmpty()
        || !rowsIn.project.isEmpty();
    if (QString error; !sql::registerCentFunctions(m_company, &error))
        return fail(error);
    auto go = [&poll] { return !poll || poll(); };
    // Where a period leaves rows out and no code narrows them, the first
    // part's accounts are counted through the account index, each row's date
    // read beside, with their balances before the period; the rest is
    // counted again after the first part through the date index, which finds
    // the period's rows and no others, in the order they are kept.
    const bool byAccount = !rowsIn.account.isEmpty();
    const bool otherCode = !rowsIn.department.isEmpty() || !rowsIn.project.isEmpty();
    m_rowsIn = rowsIn;
    m_countAgain = !byAccount && !otherCode && m_rangesByCounts;

    // The balance before the period: the opening document's rows and the
    // entries after it, each summed per account by the database (the entries
    // slice by slice); an account's sums are then added, a missing one
    // counting as 0.
    if (in.from.isValid()) {
        OpeningDocument doc;
        QString error;
        if (!FindOpeningDocument(m_company, in.from, doc, &error))
            return fail(error);
        if (doc.found
            && !addOpening(
                company, accountSums(col::ACCOUNTINITDATA, sql::Expr(col::DOCID) == QVariant(doc.id) && ledgerCodeCondition(in)),
                false))
            return false;
        m_openingDates = IndexSlices::Range{doc.found ? QVariant(doc.date) : QVariant(), SqlDateText(in.from), true, true};
        if (m_countAgain) {
            // A short period with few entries between the opening document
            // and its start is counted and summed through the date index
            // before the first part, as those rows lie together: fewer than
            // the first accounts' rows of every year read through theirs.
            // The date index tells, from no more than those rows.
            const IndexSlices::Range span{m_openingDates->low, ledgerPeriodDates(rowsIn).high, true, false};
            const sql::FirstRow beyond = company.scalar(
                sql::Select({col::ID})
                    .from(col::ENTRIES)
                    .where(span.terms(sql::Expr(col::TRDATE)))
                    .limit(1)
                    .offset(int(std::min<qint64>(m_sliceRows * kDateFirstSlices, std::numeric_limits<int>::max()))));
            if (beyond.failed())
                return fail(company.error());
            m_byDate = !beyond.hasRow();
            m_countAgain = !m_byDate;
        }
        if (m_countAgain || m_byDate) {
            // With no entry between the opening document and the start (a
            // period from the books' first date on) no slice reads its rows
            // for the sums: the date index tells.
            const sql::FirstRow before = company.scalar(
                sql::Select({col::ID}).from(col::ENTRIES).where(m_openingDates->terms(sql::Expr(col::TRDATE))).limit(1));
            if (before.failed())
                return fail(company.error());
            if (!before.hasRow())
                m_openingDates.reset();
        }
        if (m_countAgain) {
            m_openingDocument = m_opening;
        } else if (m_openingDates) {
            sql::Expr rest;
            const std::unique_ptr<IndexSlices> slices =
                ledgerSlices(m_company, in, *m_openingDates, col::TRDATE, m_sliceRows, m_sliceRows, rest);
            for (sql::Expr slice; slices->next(slice);)
                if (!addOpening(company, accountSums(col::ENTRIES, slice && rest, slices->groupKey(col::ACCOUNT)), true) || !go())
                    return false;
            if (!slices->error().isEmpty())
                return fail(slices->error());
        }
    }
    if (!step())
        return false;

    // The chart gives each account its name and normal side, by code.
    if (!company.forEachRow(sql::Select({col::ACCOUNT, col::NAME, col::DC}).from(col::ACCOUNTS), [&] {
            m_chart.insert(company.value(0).toString(), Side{company.value(1).toString(), company.value(2).toString()});
        }))
        return fail(company.error());

    if (!readColumns(company, in))
        return fail(company.error());

    // The accounts of the period with their counts of rows (and the
    // documents with theirs, for the rest's ranges), slice by slice, and those
    // with a balance before it, in code order: the database's order of text,
    // its UTF-8 bytes. Slices of the account index come in that order: then
    // the first part is read once its accounts are counted, and the rest is
    // counted while the report window shows it.
    if (m_rangesByCounts && !m_documents.measureSpan(company))
        return fail(company.error());
    // The rest's ranges come after the first part, which made the first
    // pages: the first of them spans no more of the books than the others.
    m_documents.spanFromTheFirst();
    // Through the account index when no other code narrows the rows: a
    // period is then a term of the slice's rows, and the accounts come in
    // code order whatever it leaves out.
    if (m_countAgain) {
        // Each row read for its date: slices of scattered rows.
        m_counting = std::make_unique<IndexSlices>(m_company, col::ACCOUNT, scatteredSliceRows(m_sliceRows));
        m_countRest = m_periodUnindexed;
    } else {
        m_counting = ledgerSlices(m_company, rowsIn, ledgerPeriodDates(rowsIn), col::ACCOUNT, m_sliceRows,
                                  m_sliceRows * kAccountIndexSpeed, m_countRest);
    }
    m_inCodeOrder = (byAccount || !otherCode) && !m_byDate;
    while (!m_inCodeOrder && m_counting)
        if (!countSlice() || !go())
            return false;
    return booksUnchanged() && step();
}

bool GeneralLedger::addOpening(sql::Query &q, const sql::Statement &sums, bool skipWithoutAmounts)
{
    bool unread = false;
    return q.forEachRow(sums, [&] {
        const QVariant d = q.value(1), c = q.value(2);
        if (skipWithoutAmounts && d.isNull() && c.isNull())
            return true;
        unread = !m_opening[q.value(0).toString()].add(d, c);
        return !unread;
    }) || fail(unread ? unreadSumText() : q.error());
}

bool GeneralLedger::openingSlice()
{
    sql::Expr slice;
    if (m_openingSlices->next(slice)) {
        if (!addOpening(m_parts, accountSums(col::ENTRIES, slice && m_openingRest, m_openingSlices->groupKey(col::ACCOUNT)),
                        true))
            return false;
    } else if (!m_openingSlices->error().isEmpty()) {
        return fail(m_openingSlices->error());
    }
    if (m_openingSlices->atEnd())
        m_openingSlices.reset();
    return booksUnchanged();
}

bool GeneralLedger::countSlice()
{
    // Every account counted: with those with only a balance before the
    // period, in code order.
    auto finish = [this] {
        m_counting.reset();
        for (auto it = m_opening.cbegin(); it != m_opening.cend(); ++it)
            countedKey(it.key());
        m_keys = std::move(m_counted);
        m_counted.clear();
        m_keyOf.clear();
        std::sort(m_keys.begin(), m_keys.end(), [](const Key &a, const Key &b) { return compareText(a.account, b.account) < 0; });
        return true;
    };
    sql::Expr slice;
    if (!m_counting->next(slice))
        return m_counting->error().isEmpty() ? finish() : fail(m_counting->error());
    const sql::Expr rows = slice && m_countRest;
    sql::Query &company = m_parts;
    QVariant last;
    ++m_countSlices;
    // Counted through the account index with the balances before the period:
    // one read of the slice's rows counts those of the period and sums those
    // before it, as each row is read for its date anyway.
    const bool withOpening = m_countAgain && m_openingDates;
    const sql::Expr before = withOpening ? m_openingDates->terms(sql::unindexed(sql::Expr(col::TRDATE))) : sql::Expr();
    const sql::Select counts = withOpening
        ? sql::Select({col::ACCOUNT, sql::count(sql::caseWhen(m_countRest, sql::Expr::value(1), sql::Expr::null())),
                       sql::moneySum(sql::caseWhen(before, sql::Expr(col::DSUM), sql::Expr::null())),
                       sql::moneySum(sql::caseWhen(before, sql::Expr(col::CSUM), sql::Expr::null()))})
              .from(col::ENTRIES)
              .where(slice && (m_countRest || before))
              .groupBy({m_counting->groupKey(col::ACCOUNT)})
        : sql::Select({col::ACCOUNT, sql::countAll()})
              .from(col::ENTRIES)
              .where(rows)
              .groupBy({m_counting->groupKey(col::ACCOUNT)});
    bool unread = false;
    if (!company.forEachRow(counts, [&] {
            const QVariant value = company.value(0);
            last = value;
            if (withOpening) {
                const QVariant d = company.value(2), c = company.value(3);
                if ((!d.isNull() || !c.isNull()) && !m_opening[value.toString()].add(d, c)) {
                    unread = true;
                    return false;
                }
            }
            const qint64 counted = company.value(1).toLongLong();
            if (counted == 0)
                return true;
            Key &k = countedKey(value.toString());
            if (k.account.isEmpty())
                k.empty = true;
            else if (!holds(k.values, value))
                k.values << value;
            k.rows += counted;
            return true;
        }))
        return fail(unread ? unreadSumText() : company.error());
    if (m_rangesByCounts && !m_countAgain && !m_documents.addCounts(company, rows, *m_counting))
        return fail(company.error());
    if (m_inCodeOrder && !last.isNull()) {
        // A code other than a text (a damaged file) sorts apart from its text:
        // then every account is counted before the first part.
        if (last.metaType().id() != QMetaType::QString)
            m_inCodeOrder = false;
        else if (!last.toString().isEmpty())
            m_countedTo = Frontier{last.toString(), m_counting->endsWithinValue()};
    }
    return !m_counting->atEnd() || finish();
}

GeneralLedger::Key &GeneralLedger::countedKey(const QString &account)
{
    auto at = m_keyOf.constFind(account);
    if (at == m_keyOf.cend()) {
        at = m_keyOf.insert(account, m_counted.size());
        m_counted.push_back(Key{account, {}, false, 0});
    }
    return m_counted[*at];
}

std::vector<GeneralLedger::Key> GeneralLedger::countedKeys() const
{
    // Of the accounts in code order, those whose count is whole: up to the
    // last counted (itself, unless its rows go on in the next slice), and
    // that one after them.
    auto counted = [this](const QString &account) {
        const int c = compareText(account, m_countedTo->account);
        return c < 0 || (c == 0 && !m_countedTo->open);
    };
    std::vector<Key> keys;
    if (!m_countedTo)
        return keys;
    for (const Key &k : m_counted)
        if (counted(k.account) || k.account == m_countedTo->account)
            keys.push_back(k);
    for (auto it = m_opening.cbegin(); it != m_opening.cend(); ++it)
        if (counted(it.key()) && !m_keyOf.contains(it.key()))
            keys.push_back(Key{it.key(), {}, false, 0});
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) { return compareText(a.account, b.account) < 0; });
    return keys;
}

void GeneralLedger::startGathering(size_t first, size_t last)
{
    m_gathering = Gathering();
    m_gathering.first = first;
    m_gathering.last = last;
    for (size_t i = first; i < last; ++i) {
        m_gathering.expected += m_keys[i].rows;
        m_gathering.rowCount.insert(m_keys[i].account, m_keys[i].rows);
    }
}

bool GeneralLedger::ReadPart(QList<LedgerAccount> &accounts, qsizetype rows, const std::function<bool()> &poll)
{
    // What is read is handed out first.
    if (m_handing.at < m_handing.accounts.size()) {
        handOut(accounts, rows);
        return true;
    }
    // The rest's accounts counted first, a slice a part, nothing handed out
    // (the rest's reads then find a write meanwhile).
    if (m_partsRead > 0 && m_openingSlices)
        return openingSlice();
    if (m_partsRead > 0 && m_counting)
        return countSlice();
    if (m_next >= m_keys.size() && !m_counting)
        return true;
    if (m_partsRead++ > 0)
        return ReadRest(rows);
    if (!ReadFirst(rows, poll))
        return false;
    handOut(accounts, rows);
    return true;
}

bool GeneralLedger::ReadFirst(qsizetype rows, const std::function<bool()> &poll)
{
    // The first accounts whole, of at least `rows` rows together but no
    // more than kWholeParts times that: reading a short account whole costs
    // less than sorting its rows and reading on in a rest.
    const bool everything = rows > std::numeric_limits<qsizetype>::max() / kWholeParts; // Load's one part
    const qsizetype whole = everything ? std::numeric_limits<qsizetype>::max() : rows * kWholeParts;
    size_t last = 0;
    qsizetype taken = 0;
    QVariantList values;
    bool empty = false;
    bool spent = false; // the count's slices for the part read: its accounts are those counted
    for (;;) {
        // Counted in code order: the accounts counted so far, more counted
        // until those of the part are known. A count that only grows tells
        // an account too long for the part before it is whole.
        if (m_counting)
            m_keys = m_inCodeOrder ? countedKeys() : std::vector<Key>();
        last = 0;
        taken = 0;
        values.clear();
        empty = false;
        for (; last < m_keys.size() && taken < rows && m_keys[last].rows <= whole - taken; ++last) {
            const Key &k = m_keys[last];
            if (m_counting && k.account == m_countedTo->account && m_countedTo->open)
                break; // its count goes on
            taken += k.rows;
            values += k.values;
            empty = empty || k.empty;
        }
        const bool known = !m_counting || taken >= rows || (last < m_keys.size() && m_keys[last].rows > whole - taken);
        spent = !known && !everything && m_countAgain && taken > 0 && m_countSlices >= kFirstCountSlices;
        if (known || spent)
            break;
        if (!countSlice())
            return false;
        if (m_counting && poll && !poll())
            return false;
    }
    startGathering(0, last);
    if (taken > 0) {
        // The part's rows through the account index; all the period's rows
        // at once when the part is every account.
        sql::Expr cond = m_period;
        if (last < m_keys.size() || m_counting) {
            // The part's accounts' rows are read through the date index when
            // the period was counted through it, or, counted through the
            // account index, when the period holds fewer rows than the count's
            // slices read scattered over the accounts' years would take as
            // long to read: a short period's rows lie together.
            bool byDate = m_byDate;
            if (m_countAgain) {
                const qint64 scattered = m_countSlices * scatteredSliceRows(m_sliceRows) * kScatteredRowsSlower;
                const sql::FirstRow beyond =
                    m_parts.scalar(sql::Select({col::ID})
                                       .from(col::ENTRIES)
                                       .where(m_period)
                                       .limit(1)
                                       .offset(int(std::min<qint64>(scattered, std::numeric_limits<int>::max()))));
                if (beyond.failed())
                    return fail(m_parts.error());
                byDate = !beyond.hasRow();
            }
            const sql::Expr account = byDate ? sql::unindexed(sql::Expr(col::ACCOUNT)) : sql::Expr(col::ACCOUNT);
            sql::Expr accountCond;
            if (!values.isEmpty())
                accountCond = sql::in(account, values);
            if (empty)
                accountCond = accountCond || (sql::isNull(account) || sql::length(account) == QVariant(0));
            cond = cond && accountCond;
        }
        if (!gather(cond, false, true))
            return false;
    }
    if (m_gathering.read != m_gathering.expected)
        return booksChanged();

    // The next account, longer than what is left: its first postings, of the
    // documents whose rows on it come first in print order.
    FirstSlice slice;
    if (!spent && last < m_keys.size() && taken < rows && !findFirstSlice(m_keys[last], rows - taken, poll, slice))
        return false;
    // Its balance before the period, summed in the count's slices, whole
    // before it is printed.
    while (!slice.documents.isEmpty() && m_countAgain && m_openingDates && m_counting
           && !m_counting->beyond(m_keys[last].values.front()))
        if (!countSlice() || (m_counting && poll && !poll()))
            return false;
    if (!slice.documents.isEmpty()) {
        const QString &account = m_keys[last].account;
        const qsizetype before = m_gathering.read;
        m_gathering.rowCount.insert(account, slice.rows);
        if (!gather(sql::in(col::DOCID, slice.documents) && (sql::unindexed(sql::Expr(col::ACCOUNT)) == QVariant(account))
                        && m_periodUnindexed,
                    false, true))
            return false;
        const auto at = m_gathering.position.constFind(account);
        if (m_gathering.read - before == slice.rows) {
            m_sliced = account;
            m_slicedRows = slice.rows;
            for (const QVariant &d : std::as_const(slice.documents))
                m_slicedDocuments.push_back(d.toLongLong());
            if (at != m_gathering.position.cend())
                m_gathering.accounts[*at].last = false;
        } else if (at != m_gathering.position.cend()) {
            // Rows of those documents on the account beyond its first ones:
            // their entry numbers or dates differ from row to row. The
            // account is left whole to the rest.
            m_gathering.accounts.erase(m_gathering.accounts.begin() + *at);
            m_gathering.position.erase(at);
        }
    }
    if (!booksUnchanged())
        return false;
    startHanding();
    m_next = last;
    if (m_countAgain && !m_counting && m_next >= m_keys.size())
        m_countAgain = false; // every account read
    if (m_countAgain) {
        // Every account of the period and its documents, counted anew from
        // the first slice: the accounts read come first in code order again.
        m_countAgain = false;
        m_inCodeOrder = false;
        m_counted.clear();
        m_keyOf.clear();
        m_countedTo.reset();
        m_counting = ledgerSlices(m_company, m_rowsIn, ledgerPeriodDates(m_rowsIn), col::ACCOUNT, m_sliceRows,
                                  m_sliceRows * kAccountIndexSpeed, m_countRest);
        // The balances before the period too, through the date index, before
        // the count (whose end lists the accounts that have one).
        if (m_openingDates) {
            m_opening = m_openingDocument;
            m_openingSlices =
                ledgerSlices(m_company, m_rowsIn, *m_openingDates, col::TRDATE, m_sliceRows, m_sliceRows, m_openingRest);
        }
    }
    return true;
}

bool GeneralLedger::findFirstSlice(const Key &k, qsizetype rows, const std::function<bool()> &poll, FirstSlice &slice)
{
    slice = FirstSlice();
    // An account held under one code: its rows are those of one value of the
    // account index.
    if (k.empty || k.values.size() != 1 || k.values.front().metaType().id() != QMetaType::QString)
        return true;
    // The first rows+1 of its rows by entry number, date and document, as the
    // database sorts them: those of each slice of the account index, then of
    // all. That is the order its lines print in, unless an entry number is
    // not a whole number or a date not a text: such a row sorts first, and
    // then nothing is sliced; nor when a document among the first is not a
    // whole number.
    struct SortKey {
        QVariant entryNo;
        QString date;
        qint64 document = 0;
        qint64 id = 0;
    };
    auto before = [](const SortKey &a, const SortKey &b) {
        if (const int c = compareAsDatabase(a.entryNo, b.entryNo))
            return c < 0;
        if (const int c = compareText(a.date, b.date))
            return c < 0;
        return a.document != b.document ? a.document < b.document : a.id < b.id;
    };
    const qsizetype keep = rows + 1;
    const sql::Expr odd = ((sql::typeOf(col::ENTRYNO) != QVariant(QStringLiteral("integer"))) && sql::notNull(col::ENTRYNO))
        || (sql::typeOf(col::TRDATE) != QVariant(QStringLiteral("text")));
    std::vector<SortKey> first;
    sql::Query &company = m_parts;
    IndexSlices slices(m_company, col::ACCOUNT, scatteredSliceRows(m_sliceRows), IndexSlices::CutValues, IndexSlices::AnyValues,
                       {k.values.front(), k.values.front()});
    for (sql::Expr cond; slices.next(cond);) {
        bool sorts = true;
        if (!company.forEachRow(sql::Select({col::ENTRYNO, col::TRDATE, col::DOCID, col::ID, odd})
                                    .from(col::ENTRIES)
                                    .where(cond && m_periodUnindexed)
                                    .orderBy({sql::desc(odd), col::ENTRYNO, col::TRDATE, col::DOCID, col::ID})
                                    .limit(int(std::min<qsizetype>(keep, std::numeric_limits<int>::max()))),
                                [&] {
                                    if (company.value(4).toInt() != 0 || !isWholeNumber(company.value(2)))
                                        sorts = false;
                                    else if (sorts)
                                        first.push_back({company.value(0), company.value(1).toString(),
                                                         company.value(2).toLongLong(), company.value(3).toLongLong()});
                                }))
            return fail(company.error());
        if (!sorts)
            return true;
        std::sort(first.begin(), first.end(), before);
        if (qsizetype(first.size()) > keep)
            first.resize(size_t(keep));
        if (poll && !poll())
            return false;
    }
    if (!slices.error().isEmpty())
        return fail(slices.error());
    if (qsizetype(first.size()) < keep)
        return true; // fewer rows than counted: the books changed, which the part finds
    // The documents before the first row of the last document kept: all
    // their rows on the account are among those kept, unless their entry
    // numbers or dates differ from row to row (the read of their rows tells).
    // Every other row of the account sorts after them.
    const qint64 cut = first.back().document;
    std::vector<qint64> documents;
    for (const SortKey &key : first) {
        if (key.document == cut)
            break;
        documents.push_back(key.document);
        ++slice.rows;
    }
    std::sort(documents.begin(), documents.end());
    documents.erase(std::unique(documents.begin(), documents.end()), documents.end());
    for (const qint64 d : documents)
        slice.documents << d;
    return true;
}

bool GeneralLedger::ReadRest(qsizetype rows)
{
    // The rest: the accounts after those of the first part read whole, read
    // in ranges of documents, each through the document index in the order
    // of the rows.
    if (m_partsRead == 2) {
        startGathering(m_next, m_keys.size());
        if (!m_sliced.isEmpty()) {
            // The rows of the slice handed out are passed over.
            m_gathering.expected -= m_slicedRows;
            m_gathering.rowCount[m_sliced] -= m_slicedRows;
        }
        if (!m_rangesByCounts)
            m_restSlices =
                std::make_unique<IndexSlices>(m_company, col::DOCID, rows, IndexSlices::CutValues, IndexSlices::WholeNumbers);
    }
    bool done = m_gathering.expected == 0; // no row to read
    if (!done && m_rangesByCounts) {
        if (!m_documents.atEnd()) {
            DocumentRanges::Range range;
            qsizetype read = 0;
            if (!m_documents.next(m_parts, rows, range))
                return fail(m_parts.error());
            if (!gather(range.cond && m_periodUnindexed, true, false, &read))
                return false;
            m_readTotal += read;
            m_expectedTotal += range.expected;
            if (!range.withinDocument && m_readTotal != m_expectedTotal)
                return booksChanged();
        }
        done = m_documents.atEnd();
    } else if (!done) {
        m_restSlices->setSize(rows);
        sql::Expr range;
        if (m_restSlices->next(range)) {
            if (!gather(range && m_periodUnindexed, true, false))
                return false;
        } else if (!m_restSlices->error().isEmpty()) {
            return fail(m_restSlices->error());
        }
        done = m_restSlices->atEnd();
    }
    if (!booksUnchanged())
        return false;
    if (!done)
        return true;
    postDocument();
    if (m_gathering.read != m_gathering.expected)
        return booksChanged();
    m_restSlices.reset();
    // Handed out from the next call on.
    startHanding();
    m_next = m_keys.size();
    return true;
}

bool GeneralLedger::gather(const sql::Expr &cond, bool skipEarlier, bool closeDocument, qsizetype *rows)
{
    Gathering &g = m_gathering;
    // Rows of the accounts before the part's first are passed over: a pass
    // over all rows costs less than finding the part's through their index.
    const QString *firstAccount = skipEarlier && g.first > 0 ? &m_keys[g.first].account : nullptr;
    sql::Query &company = m_parts;
    if (!company.exec(entryRowsByDocument(cond)))
        return fail(company.error());

    // The rows come document by document, each document's in their ID
    // order; a document's rows are summed into lines when it is whole.
    qsizetype all = 0;
    const bool complete = company.forEachRow([&] {
        ++all;
        const QVariant accountValue = company.value(5);
        if (firstAccount && compareText(accountValue.toString(), *firstAccount) < 0)
            return;
        const QVariant id = company.value(0);
        if (!m_sliced.isEmpty() && isWholeNumber(id)
            && std::binary_search(m_slicedDocuments.cbegin(), m_slicedDocuments.cend(), id.toLongLong())
            && accountValue.toString() == m_sliced)
            return;
        ++g.read;
        if (!g.document.empty() && compareAsDatabase(id, g.docId) != 0)
            postDocument();
        g.docId = id;
        EntryRow row{accountValue,
                     company.value(2),
                     company.value(8),
                     company.value(9),
                     company.value(10),
                     company.value(3).toString(),
                     company.value(4).toString(),
                     company.value(1).toString(),
                     amountOf(company.value(6)),
                     amountOf(company.value(7))};
        // The lines of a document share its texts rather than each keeping a copy.
        if (!g.document.empty()) {
            const EntryRow &front = g.document.front();
            if (row.docNo == front.docNo)
                row.docNo = front.docNo;
            if (row.date == front.date)
                row.date = front.date;
            if (row.docType == front.docType)
                row.docType = front.docType;
        }
        g.document.push_back(std::move(row));
    });
    if (!complete)
        return fail(company.error());
    if (closeDocument)
        postDocument();
    if (rows)
        *rows = all;
    return true;
}

void GeneralLedger::postDocument()
{
    // A document's rows are summed into lines per account, entry number,
    // client, department and project, in that order (the sums in ID order,
    // the number, date and type of the line's first row).
    Gathering &g = m_gathering;
    std::vector<EntryRow> &document = g.document;
    auto compareLines = [](const EntryRow &a, const EntryRow &b) {
        int c = compareAsDatabase(a.account, b.account);
        if (c == 0)
            c = compareAsDatabase(a.entryNo, b.entryNo);
        if (c == 0)
            c = compareAsDatabase(a.client, b.client);
        if (c == 0)
            c = compareAsDatabase(a.department, b.department);
        if (c == 0)
            c = compareAsDatabase(a.project, b.project);
        return c;
    };
    std::stable_sort(document.begin(), document.end(),
                     [&](const EntryRow &a, const EntryRow &b) { return compareLines(a, b) < 0; });
    for (size_t line = 0, next = 0; line < document.size(); line = next) {
        const EntryRow &r = document[line];
        MoneySum debit, credit;
        for (next = line; next < document.size() && compareLines(document[next], r) == 0; ++next) {
            if (document[next].debit)
                debit.add(*document[next].debit);
            if (document[next].credit)
                credit.add(*document[next].credit);
        }
        if (debit.isEmpty() && credit.isEmpty())
            continue;
        const QString account = r.account.toString();
        auto at = g.position.constFind(account);
        if (at == g.position.cend()) {
            // Each account's list of postings is made once, at the count of
            // its rows: lists that grow line by line copy themselves over
            // and over.
            at = g.position.insert(account, qsizetype(g.accounts.size()));
            g.accounts.push_back({block(account)});
            g.accounts.back().account.postings.reserve(g.rowCount.value(account));
        }
        // A line whose amounts round to no cent is left out.
        if (debit.rounded() == 0 && credit.rounded() == 0)
            continue;
        Gathered &a = g.accounts[size_t(*at)];
        LedgerPosting p{
            entryNoOf(r.entryNo), r.docNo, r.date, r.docType, debit, credit, r.client.toString(), r.department.toString(),
            r.project.toString()};
        if (a.inOrder && !a.account.postings.isEmpty() && printsBefore(p, a.account.postings.constLast()))
            a.inOrder = false;
        a.account.postings.append(std::move(p));
    }
    document.clear();
}

void GeneralLedger::startHanding()
{
    Gathering &g = m_gathering;
    // The accounts with a balance before the period and no posting join in
    // code order, and so does the account of the slice handed out before
    // (its end is still to come).
    for (size_t i = g.first; i < g.last; ++i) {
        const QString &account = m_keys[i].account;
        if (!g.position.contains(account) && (m_opening.contains(account) || account == m_sliced))
            g.accounts.push_back({block(account)});
    }
    std::sort(g.accounts.begin(), g.accounts.end(),
              [](const Gathered &a, const Gathered &b) { return compareText(a.account.account, b.account.account) < 0; });
    m_handing = Handing();
    m_handing.accounts = std::move(g.accounts);
    m_gathering = Gathering();
}

bool GeneralLedger::orderRuns(qsizetype postings)
{
    Handing &h = m_handing;
    QList<LedgerPosting> &list = h.accounts[h.at].account.postings;
    for (; h.runsSorted < h.runs.size() && postings > 0; ++h.runsSorted) {
        const Handing::Run &run = h.runs[h.runsSorted];
        std::stable_sort(list.begin() + run.next, list.begin() + run.end, printsBefore);
        postings -= run.end - run.next;
    }
    return h.runsSorted >= h.runs.size();
}

void GeneralLedger::handOut(QList<LedgerAccount> &accounts, qsizetype rows)
{
    Handing &h = m_handing;
    qsizetype left = rows;
    while (h.at < h.accounts.size() && left > 0) {
        Gathered &g = h.accounts[h.at];
        QList<LedgerPosting> &postings = g.account.postings;
        if (h.runs.empty()) {
            // Postings read out of print order are put in order in runs of
            // a part's size, some at a time, and the runs merged as they
            // are handed out: no call sorts a long account.
            const qsizetype run = g.inOrder ? std::max<qsizetype>(postings.size(), 1) : rows;
            for (qsizetype from = 0; from < postings.size() || from == 0; from += run)
                h.runs.push_back({from, std::min(from + run, postings.size())});
            h.runsSorted = g.inOrder ? h.runs.size() : 0;
            h.heap.clear();
            h.merging = false;
        }
        // The run whose next posting comes first on top; of two equal, the
        // earlier run's, as the postings were read.
        auto after = [&](size_t x, size_t y) {
            const LedgerPosting &px = postings.at(h.runs[x].next), &py = postings.at(h.runs[y].next);
            return printsBefore(py, px) || (!printsBefore(px, py) && y < x);
        };
        if (!h.merging) {
            if (!orderRuns(std::max(rows, kOrderPostings)))
                return;
            for (size_t r = 0; r < h.runs.size(); ++r)
                if (h.runs[r].next < h.runs[r].end)
                    h.heap.push_back(r);
            std::make_heap(h.heap.begin(), h.heap.end(), after);
            h.merging = true;
        }
        if (m_current.account != g.account.account)
            m_current = Current{g.account.account, {}, {}, false};
        LedgerAccount piece;
        piece.account = g.account.account;
        piece.name = g.account.name;
        piece.dc = g.account.dc;
        piece.opening = g.account.opening;
        qsizetype remaining = 0;
        for (const size_t r : h.heap)
            remaining += h.runs[r].end - h.runs[r].next;
        piece.postings.reserve(std::min(left, remaining));
        while (!h.heap.empty() && piece.postings.size() < left) {
            std::pop_heap(h.heap.begin(), h.heap.end(), after);
            Handing::Run &run = h.runs[h.heap.back()];
            LedgerPosting &p = postings[run.next++];
            m_current.debit += p.debit;
            m_current.credit += p.credit;
            piece.postings.append(std::move(p));
            if (run.next < run.end)
                std::push_heap(h.heap.begin(), h.heap.end(), after);
            else
                h.heap.pop_back();
        }
        piece.debit = m_current.debit;
        piece.credit = m_current.credit;
        const bool whole = h.heap.empty();
        piece.ends = whole && g.last;
        // An account is listed once a posting of it is, or when it ends with
        // a balance before the period of a cent or more.
        if (!piece.postings.isEmpty() || (piece.ends && (m_current.started || piece.opening.rounded() != 0))) {
            piece.starts = !m_current.started;
            m_current.started = true;
            left -= piece.postings.size();
            accounts.append(std::move(piece));
        }
        --left;
        if (whole) {
            g = Gathered();
            h.runs.clear();
            ++h.at;
        }
    }
    if (h.at >= h.accounts.size())
        m_handing = Handing();
}

LedgerAccount GeneralLedger::block(const QString &account) const
{
    LedgerAccount a;
    a.account = account;
    const auto side = m_chart.constFind(account);
    a.dc = side == m_chart.cend() ? QString() : side->dc;
    a.name = side == m_chart.cend() || side->name.isEmpty() ? account : side->name;
    const Opening open = m_opening.value(account);
    a.opening = open.debit - open.credit;
    return a;
}

void GeneralLedger::AppendRows(const QList<LedgerAccount> &accounts, const LedgerNames &names, QString &body)
{
    const QString konto = form::text("Konto");
    const QString algsaldo = form::text("algsaldo");
    const QString loppsaldo = form::text("lõppsaldo");
    const QString kaive = form::text("Käive kokku");
    CellTexts texts;
    for (const LedgerAccount &a : accounts) {
        const QString account = qtfEscape(a.account);
        if (a.starts) {
            const auto [openD, openC] = balanceCells(a.dc, a.opening);
            body += u" ::-2 " % konto % u' ' % account % u' ' % qtfEscape(a.name) % u' ' % algsaldo % u":: :: :: [> " % openD
                % u"]:: [> " % openC % u"]:: :: :: ::";
        }
        for (const LedgerPosting &p : a.postings)
            body += u' ' % entryNoText(p.entryNo) % u":: " % texts.date(p.date) % u":: " % qtfEscape(p.docNo) % u":: "
                % texts.docType(p.docType) % u":: [> " % amountCell(p.debit) % u"]:: [> " % amountCell(p.credit) % u"]:: "
                % qtfEscape(nameOrCode(names.client, p.client)) % u":: " % qtfEscape(p.department) % u":: " % qtfEscape(p.project)
                % u"::";
        if (!a.ends)
            continue;
        body += u" ::-2 " % kaive % u":: :: :: [> " % (a.debit.value() == 0 ? QString() : AmountText(a.debit.rounded()))
            % u"]:: [> " % (a.credit.value() == 0 ? QString() : AmountText(a.credit.rounded())) % u"]:: :: :: ::";
        const auto [closeD, closeC] = balanceCells(a.dc, a.closing());
        body += u" ::-2 " % konto % u' ' % account % u' ' % loppsaldo % u":: :: :: [> " % closeD % u"]:: [> " % closeC
            % u"]:: :: :: ::";
        body += u" :: :: :: :: :: :: :: :: ::";
    }
}

// The codes the entries hold in a column, at most this many read: past it the
// column keeps its share.
constexpr int kColumnCodes = 300;

QString GeneralLedger::columnsOf(const QStringList *clients, const QStringList *departments, const QStringList *projects)
{
    // Each column with its heading, in the heading's bold face.
    auto bold = [](const char *heading) { return QStringList{form::text(heading)}; };
    // A column of names or codes: its few longest lines, or its share when
    // they are not known.
    auto texts = [&](const QStringList *known, const char *heading) {
        return known ? WidestTexts{true, longestTexts(*known), bold(heading)} : WidestTexts{true, {}, {}};
    };
    QStringList docTypes;
    for (const char16_t *letter : {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J", u"L", u"?"})
        docTypes << DocTypeName(QString::fromUtf16(letter));
    const QStringList amount{largestAmountText()};
    return qtfWidest({{true, {}, {}},
                      {false, {QStringLiteral("00.00.0000")}, bold("Kuupäev")},
                      {true, {}, {}},
                      {true, longestTexts(docTypes), bold("Dok.tüüp")},
                      {false, amount, bold("Deebet")},
                      {false, amount, bold("Kreedit")},
                      texts(clients, "Klient"),
                      texts(departments, "Osakond"),
                      texts(projects, "Projekt")},
                     1);
}

bool GeneralLedger::readColumns(sql::Query &q, const LedgerInputs &in)
{
    std::optional<QStringList> clients, departments, projects;
    if (!distinctCodes(q, col::ENTRIES, col::CLIENTID, kColumnCodes, clients)
        || !distinctCodes(q, col::ENTRIES, col::DEPARTMENTID, kColumnCodes, departments)
        || !distinctCodes(q, col::ENTRIES, col::PROJECTID, kColumnCodes, projects))
        return false;
    if (clients)
        for (QString &client : *clients)
            client = nameOrCode(in.names.client, client);
    m_columns = columnsOf(clients ? &*clients : nullptr, departments ? &*departments : nullptr, projects ? &*projects : nullptr);
    return true;
}

QString GeneralLedger::Header(const QString &periodLine, const LedgerInputs &in, const QString &columns)
{
    const QString heading =
        QStringLiteral("[1* {{2:2:2:3:2:2:3:3:3~t5;b5;%10 %1:: %2:: %3:: %4:: [> %5]:: [> %6]:: %7:: %8:: %9}}]")
            .arg(form::text("Kanne"), form::text("Kuupäev"), form::text("Dok.nr"), form::text("Dok.tüüp"), form::text("Deebet"),
                 form::text("Kreedit"), form::text("Klient"), form::text("Osakond"), form::text("Projekt"))
            .arg(columns);
    return ledgerPageHeader("Pearaamat", periodLine,
                            {codeFilter("Konto", in.account, in.names.account),
                             codeFilter("Osakond", in.department, in.names.department),
                             codeFilter("Projekt", in.project, in.names.project)},
                            heading);
}

QString GeneralLedger::BodyStart(const QString &columns) { return QStringLiteral("[1 {{2:2:2:3:2:2:3:3:3~;") + columns; }

QString GeneralLedger::BodyEnd() { return QStringLiteral(" }} ]"); }

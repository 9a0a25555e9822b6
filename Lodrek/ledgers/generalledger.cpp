#include "ledgers/generalledger.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "core/formtext.h"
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
std::pair<QString, QString> balanceCells(const QString &dc, double debitMinusCredit)
{
    if (dc == u"C")
        return {QStringLiteral(" "), AmountText(-debitMinusCredit)};
    return {AmountText(debitMinusCredit), QStringLiteral(" ")};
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
            cond = cond && (columnTerm(c.column, unindexed) == QVariant(c.code));
    const sql::Expr date = columnTerm(col::TRDATE, unindexed);
    if (!dates.low.isNull())
        cond = cond && (dates.lowOpen ? date > dates.low : date >= dates.low);
    if (!dates.high.isNull())
        cond = cond && (dates.highOpen ? date < dates.high : date <= dates.high);
    return cond;
}

// The sums of debit and credit per account (grouped by `account`) of the
// rows where cond holds.
sql::Select accountSums(const SqlId &table, const sql::Expr &cond, const sql::Expr &account = sql::Expr(col::ACCOUNT))
{
    return sql::Select({col::ACCOUNT, sql::sum(col::DSUM).as(col::DSUM), sql::sum(col::CSUM).as(col::CSUM)})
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

// How many times longer rows found through a code's index take than rows in
// the order they are kept.
constexpr qint64 kScatteredRowsSlower = 3;

// The postings the rest puts in order in one call: a few milliseconds' work.
constexpr qsizetype kFinishPostings = 100000;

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
        // A code's rows lie scattered over the file, each a seek of its own.
        return std::make_unique<IndexSlices>(db, narrowest.column, std::max<qint64>(1, size / kScatteredRowsSlower),
                                             IndexSlices::CutValues, IndexSlices::AnyValues,
                                             IndexSlices::Range{narrowest.code, narrowest.code});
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
    m_error = error.isEmpty() ? QStringLiteral("SQL error") : error;
    return false;
}

bool LedgerReader::booksChanged() { return fail(form::text("Kanded muutusid aruande koostamise ajal")); }

bool LedgerReader::markBooks()
{
    QString error;
    return readBooksVersion(m_versions, m_books, &error) || fail(error);
}

bool LedgerReader::booksUnchanged()
{
    BooksVersion now;
    QString error;
    if (!readBooksVersion(m_versions, now, &error))
        return fail(error);
    return now == m_books || booksChanged();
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
    m_next = 0;
    m_documents.clear();
    return false;
}

bool GeneralLedger::Next(QList<LedgerAccount> &accounts, qsizetype rows)
{
    accounts.clear();
    if (ReadPart(accounts, rows))
        return true;
    accounts.clear();
    m_next = m_keys.size();
    m_gathering = Gathering();
    m_documents.clear();
    m_restSlices.reset();
    return false;
}

bool GeneralLedger::Read(const LedgerInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll)
{
    m_opening.clear();
    m_chart.clear();
    m_keys.clear();
    m_next = 0;
    m_partsRead = 0;
    m_gathering = Gathering();
    m_documents.clear();
    m_restSlices.reset();
    m_period = ledgerPeriodCondition(in);
    m_periodUnindexed = ledgerUnindexedPeriod(in);
    // Where the period or a code leaves documents out, the rest's ranges are
    // cut from the documents counted here; an account's ledger has no rest.
    m_rangesByCounts =
        in.account.isEmpty() && (in.from.isValid() || in.to.isValid() || !in.department.isEmpty() || !in.project.isEmpty());
    if (!markBooks())
        return false;
    auto go = [&poll] { return !poll || poll(); };

    // The balance before the period: the opening document's rows and the
    // entries after it, each summed per account by the database (the entries
    // slice by slice); an account's sums are then added, a missing one
    // counting as 0.
    sql::Query company(m_company);
    auto addOpening = [&](const sql::Statement &sums, bool skipWithoutAmounts) {
        return company.forEachRow(sums, [&] {
            const QVariant d = company.value(1), c = company.value(2);
            if (skipWithoutAmounts && d.isNull() && c.isNull())
                return;
            Opening &o = m_opening[company.value(0).toString()];
            o.debit += ValueToDouble(d);
            o.credit += ValueToDouble(c);
        }) || fail(company.error());
    };
    if (in.from.isValid()) {
        OpeningDocument doc;
        QString error;
        if (!FindOpeningDocument(m_company, in.from, doc, &error))
            return fail(error);
        if (doc.found
            && !addOpening(
                accountSums(col::ACCOUNTINITDATA, sql::Expr(col::DOCID) == QVariant(doc.id) && ledgerCodeCondition(in)), false))
            return false;
        const IndexSlices::Range before{doc.found ? QVariant(doc.date) : QVariant(), SqlDateText(in.from), true, true};
        sql::Expr rest;
        const std::unique_ptr<IndexSlices> slices =
            ledgerSlices(m_company, in, before, col::TRDATE, m_sliceRows, m_sliceRows, rest);
        for (sql::Expr slice; slices->next(slice);)
            if (!addOpening(accountSums(col::ENTRIES, slice && rest, slices->groupKey(col::ACCOUNT)), true) || !go())
                return false;
        if (!slices->error().isEmpty())
            return fail(slices->error());
    }
    if (!step())
        return false;

    // The chart gives each account its name and normal side, by exact code.
    if (!company.forEachRow(sql::Select({col::ACCOUNT, col::NAME, col::DC}).from(col::ACCOUNTS), [&] {
            m_chart.insert(company.value(0).toString(), Side{company.value(1).toString(), company.value(2).toString()});
        }))
        return fail(company.error());

    // The accounts of the period with their counts of rows (and the
    // documents with theirs, for the rest's ranges), slice by slice, and those
    // with a balance before it, in code order: the database's order of text,
    // its UTF-8 bytes.
    QHash<QString, size_t> keyOf;
    auto key = [&](const QString &account) -> Key & {
        auto at = keyOf.constFind(account);
        if (at == keyOf.cend()) {
            at = keyOf.insert(account, m_keys.size());
            m_keys.push_back(Key{account, {}, false, 0});
        }
        return m_keys[*at];
    };
    if (m_rangesByCounts && !m_documents.measureSpan(company))
        return fail(company.error());
    sql::Expr rest;
    const std::unique_ptr<IndexSlices> slices =
        ledgerSlices(m_company, in, ledgerPeriodDates(in), col::ACCOUNT, m_sliceRows, m_sliceRows * kAccountIndexSpeed, rest);
    for (sql::Expr slice; slices->next(slice);) {
        const sql::Expr rows = slice && rest;
        if (!company.forEachRow(sql::Select({col::ACCOUNT, sql::countAll()})
                                    .from(col::ENTRIES)
                                    .where(rows)
                                    .groupBy({slices->groupKey(col::ACCOUNT)}),
                                [&] {
                                    const QVariant value = company.value(0);
                                    Key &k = key(value.toString());
                                    if (k.account.isEmpty())
                                        k.empty = true;
                                    else if (!holds(k.values, value))
                                        k.values << value;
                                    k.rows += company.value(1).toLongLong();
                                }))
            return fail(company.error());
        if (m_rangesByCounts && !m_documents.addCounts(company, rows, *slices))
            return fail(company.error());
        if (!go())
            return false;
    }
    if (!slices->error().isEmpty())
        return fail(slices->error());
    for (auto it = m_opening.cbegin(); it != m_opening.cend(); ++it)
        key(it.key());
    std::sort(m_keys.begin(), m_keys.end(), [](const Key &a, const Key &b) { return compareText(a.account, b.account) < 0; });
    return booksUnchanged() && step();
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

bool GeneralLedger::ReadPart(QList<LedgerAccount> &accounts, qsizetype rows)
{
    if (atEnd())
        return true;
    if (m_partsRead++ > 0)
        return ReadRest(accounts, rows);

    // The first part: the first accounts, at least one, of about `rows` rows.
    size_t last = 0;
    qsizetype expected = 0;
    QVariantList values;
    bool empty = false;
    do {
        const Key &k = m_keys[last++];
        expected += k.rows;
        values += k.values;
        empty = empty || k.empty;
    } while (last < m_keys.size() && expected < rows);
    startGathering(0, last);
    if (expected > 0) {
        // The part's rows through the account index; all the period's rows
        // at once when the part is every account.
        sql::Expr cond = m_period;
        if (last < m_keys.size()) {
            sql::Expr accountCond;
            if (!values.isEmpty())
                accountCond = sql::in(col::ACCOUNT, values);
            if (empty)
                accountCond = accountCond || (sql::isNull(col::ACCOUNT) || sql::length(col::ACCOUNT) == QVariant(0));
            cond = cond && accountCond;
        }
        if (!gather(cond, false))
            return false;
    }
    if (m_gathering.read != m_gathering.expected)
        return booksChanged();
    if (!booksUnchanged())
        return false;
    finishAccounts(std::numeric_limits<qsizetype>::max());
    handOut(accounts);
    m_next = last;
    return true;
}

bool GeneralLedger::ReadRest(QList<LedgerAccount> &accounts, qsizetype rows)
{
    // The rest: the accounts after the first part, read in ranges of
    // documents, each through the document index in the order of the rows.
    if (m_partsRead == 2) {
        startGathering(m_next, m_keys.size());
        if (!m_rangesByCounts)
            m_restSlices =
                std::make_unique<IndexSlices>(m_company, col::DOCID, rows, IndexSlices::WholeValues, IndexSlices::WholeNumbers);
    }
    if (m_gathering.readAll) {
        // The accounts put in order some at a time: on long books that
        // takes longer than a step of the window should.
        if (!finishAccounts(kFinishPostings))
            return true;
        handOut(accounts);
        m_next = m_keys.size();
        return true;
    }
    bool done = m_gathering.expected == 0; // no row to read
    if (!done && m_rangesByCounts) {
        if (!m_documents.atEnd()) {
            qsizetype expected = 0, read = 0;
            const sql::Expr range = m_documents.next(rows, expected);
            if (!gather(range && m_periodUnindexed, true, &read))
                return false;
            if (read != expected)
                return booksChanged();
        }
        done = m_documents.atEnd();
    } else if (!done) {
        m_restSlices->setSize(rows);
        sql::Expr range;
        if (m_restSlices->next(range)) {
            if (!gather(range && m_periodUnindexed, true))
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
    if (m_gathering.read != m_gathering.expected)
        return booksChanged();
    m_gathering.readAll = true;
    m_restSlices.reset();
    return true;
}

bool GeneralLedger::gather(const sql::Expr &cond, bool skipEarlier, qsizetype *rows)
{
    Gathering &g = m_gathering;
    // Rows of the accounts before the part's first are passed over: a pass
    // over all rows costs less than finding the part's through their index.
    const QString *firstAccount = skipEarlier && g.first > 0 ? &m_keys[g.first].account : nullptr;
    sql::Query &company = m_parts;
    if (!company.exec(entryRowsByDocument(cond)))
        return fail(company.error());

    // The rows come document by document, each document's in their ID
    // order; a document's rows are summed into lines per account, entry
    // number, client, department and project, in that order (the sums in
    // ID order, the number, date and type of the line's first row).
    struct Row {
        QVariant account, entryNo, client, department, project;
        QString docNo, date, docType;
        std::optional<double> debit, credit;
    };
    auto compareLines = [](const Row &a, const Row &b) {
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
    auto add = [](std::optional<double> &sum, const std::optional<double> &amount) {
        if (amount)
            sum = sum.value_or(0) + *amount;
    };
    std::vector<Row> document;
    auto postDocument = [&] {
        std::stable_sort(document.begin(), document.end(), [&](const Row &a, const Row &b) { return compareLines(a, b) < 0; });
        for (size_t line = 0, next = 0; line < document.size(); line = next) {
            const Row &r = document[line];
            std::optional<double> debit, credit;
            for (next = line; next < document.size() && compareLines(document[next], r) == 0; ++next) {
                add(debit, document[next].debit);
                add(credit, document[next].credit);
            }
            if (!debit && !credit)
                continue;
            const QString account = r.account.toString();
            auto at = g.position.constFind(account);
            if (at == g.position.cend()) {
                // Each account's list of postings is made once, at the
                // count of its rows: lists that grow line by line copy
                // themselves over and over.
                at = g.position.insert(account, g.accounts.size());
                g.accounts.append(block(account));
                g.accounts.last().postings.reserve(g.rowCount.value(account));
            }
            // A line whose amounts round to no cent is left out.
            if (RoundCents(debit.value_or(0)) == 0 && RoundCents(credit.value_or(0)) == 0)
                continue;
            g.accounts[*at].postings.append({entryNoOf(r.entryNo), r.docNo, r.date, r.docType, debit, credit, r.client.toString(),
                                             r.department.toString(), r.project.toString()});
        }
        document.clear();
    };
    QVariant docId;
    qsizetype all = 0;
    const bool complete = company.forEachRow([&] {
        ++all;
        if (firstAccount && compareText(company.value(5).toString(), *firstAccount) < 0)
            return;
        ++g.read;
        const QVariant id = company.value(0);
        if (!document.empty() && compareAsDatabase(id, docId) != 0)
            postDocument();
        docId = id;
        Row row{company.value(5),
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
        if (!document.empty()) {
            const Row &front = document.front();
            if (row.docNo == front.docNo)
                row.docNo = front.docNo;
            if (row.date == front.date)
                row.date = front.date;
            if (row.docType == front.docType)
                row.docType = front.docType;
        }
        document.push_back(std::move(row));
    });
    if (!complete)
        return fail(company.error());
    postDocument();
    if (rows)
        *rows = all;
    return true;
}

bool GeneralLedger::finishAccounts(qsizetype postings)
{
    Gathering &g = m_gathering;
    // Each account's postings by entry number (none first), date and
    // document; the turnover summed in that order.
    auto printOrder = [](const LedgerPosting &x, const LedgerPosting &y) {
        if (x.entryNo != y.entryNo)
            return x.entryNo < y.entryNo;
        return compareText(x.date, y.date) < 0;
    };
    for (; g.finished < g.accounts.size() && postings > 0; ++g.finished) {
        LedgerAccount &a = g.accounts[g.finished];
        if (!std::is_sorted(a.postings.cbegin(), a.postings.cend(), printOrder))
            std::stable_sort(a.postings.begin(), a.postings.end(), printOrder);
        for (const LedgerPosting &p : std::as_const(a.postings)) {
            a.debit += p.debit.value_or(0);
            a.credit += p.credit.value_or(0);
        }
        postings -= a.postings.size() + 1;
    }
    return g.finished >= g.accounts.size();
}

void GeneralLedger::handOut(QList<LedgerAccount> &accounts)
{
    Gathering &g = m_gathering;
    // The accounts with a balance before the period and no posting join in
    // code order.
    for (size_t i = g.first; i < g.last; ++i)
        if (!g.position.contains(m_keys[i].account) && m_opening.contains(m_keys[i].account))
            g.accounts.append(block(m_keys[i].account));
    std::sort(g.accounts.begin(), g.accounts.end(),
              [](const LedgerAccount &a, const LedgerAccount &b) { return compareText(a.account, b.account) < 0; });
    g.accounts.removeIf([](const LedgerAccount &a) { return a.postings.isEmpty() && RoundCents(a.opening) == 0; });
    accounts = std::move(g.accounts);
    m_gathering = Gathering();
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
        const auto [openD, openC] = balanceCells(a.dc, a.opening);
        body += u" ::-2 " % konto % u' ' % account % u' ' % qtfEscape(a.name) % u' ' % algsaldo % u":: :: :: [> " % openD
            % u"]:: [> " % openC % u"]:: :: :: ::";
        for (const LedgerPosting &p : a.postings)
            body += u' ' % entryNoText(p.entryNo) % u":: " % texts.date(p.date) % u":: " % qtfEscape(p.docNo) % u":: "
                % texts.docType(p.docType) % u":: [> " % amountCell(p.debit) % u"]:: [> " % amountCell(p.credit) % u"]:: "
                % qtfEscape(nameOrCode(names.client, p.client)) % u":: " % qtfEscape(p.department) % u":: " % qtfEscape(p.project)
                % u"::";
        body += u" ::-2 " % kaive % u":: :: :: [> " % (a.debit == 0 ? QString() : AmountText(a.debit)) % u"]:: [> "
            % (a.credit == 0 ? QString() : AmountText(a.credit)) % u"]:: :: :: ::";
        const auto [closeD, closeC] = balanceCells(a.dc, a.closing());
        body += u" ::-2 " % konto % u' ' % account % u' ' % loppsaldo % u":: :: :: [> " % closeD % u"]:: [> " % closeC
            % u"]:: :: :: ::";
        body += u" :: :: :: :: :: :: :: :: ::";
    }
}

QString GeneralLedger::Header(const QString &periodLine, const LedgerInputs &in)
{
    const QString heading =
        QStringLiteral("[1* {{2:2:2:3:2:2:3:3:3~t5;b5; %1:: %2:: %3:: %4:: [> %5]:: [> %6]:: %7:: %8:: %9}}]")
            .arg(form::text("Kanne"), form::text("Kuupäev"), form::text("Dok.nr"), form::text("Dok.tüüp"), form::text("Deebet"),
                 form::text("Kreedit"), form::text("Klient"), form::text("Osakond"), form::text("Projekt"));
    return ledgerPageHeader("Pearaamat", periodLine,
                            {codeFilter("Konto", in.account, in.names.account),
                             codeFilter("Osakond", in.department, in.names.department),
                             codeFilter("Projekt", in.project, in.names.project)},
                            heading);
}

QString GeneralLedger::BodyStart() { return QStringLiteral("[1 {{2:2:2:3:2:2:3:3:3~;"); }

QString GeneralLedger::BodyEnd() { return QStringLiteral(" }} ]"); }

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

// Texts in the database's order, that of their UTF-8 bytes, which is the
// order of their code points: UTF-16 units compare the same but for the
// surrogates, which stand for code points above every other unit's.
int compareText(QStringView a, QStringView b)
{
    auto order = [](char16_t u) { return QChar::isSurrogate(u) ? u + 0x2000 : u >= 0xE000 ? u - 0x800 : int(u); };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return order(a[i].unicode()) < order(b[i].unicode()) ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Values in the order by which the database sorts and groups them: NULL
// first (NULLs are equal), then numbers by value, then texts, then anything
// else by its bytes.
int compareAsDatabase(const QVariant &a, const QVariant &b)
{
    auto kind = [](const QVariant &v) {
        if (v.isNull())
            return 0;
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
            return 1;
        case QMetaType::QString:
            return 2;
        default:
            return 3;
        }
    };
    const int ka = kind(a), kb = kind(b);
    if (ka != kb)
        return ka < kb ? -1 : 1;
    switch (ka) {
    case 0:
        return 0;
    case 1:
        if (a.metaType().id() != QMetaType::Double && b.metaType().id() != QMetaType::Double) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x == y ? 0 : x < y ? -1 : 1;
        } else {
            const double x = a.toDouble(), y = b.toDouble();
            return x == y ? 0 : x < y ? -1 : 1;
        }
    case 2:
        return compareText(a.toString(), b.toString());
    default:
        return a.toByteArray().compare(b.toByteArray());
    }
}

} // namespace

sql::Expr ledgerCodeCondition(const LedgerInputs &in)
{
    sql::Expr cond;
    if (!in.account.isEmpty())
        cond = cond && (sql::Expr(col::ACCOUNT) == QVariant(in.account));
    if (!in.department.isEmpty())
        cond = cond && (sql::Expr(col::DEPARTMENTID) == QVariant(in.department));
    if (!in.project.isEmpty())
        cond = cond && (sql::Expr(col::PROJECTID) == QVariant(in.project));
    return cond;
}

sql::Expr ledgerPeriodCondition(const LedgerInputs &in)
{
    sql::Expr cond = ledgerCodeCondition(in);
    if (in.from.isValid())
        cond = cond && (sql::Expr(col::TRDATE) >= QVariant(SqlDateText(in.from)));
    if (in.to.isValid())
        cond = cond && (sql::Expr(col::TRDATE) <= QVariant(SqlDateText(in.to)));
    return cond;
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

bool GeneralLedger::Begin(const LedgerInputs &in, const std::function<bool()> &step)
{
    m_error.clear();
    if (Read(in, step))
        return true;
    m_keys.clear();
    m_next = 0;
    return false;
}

bool GeneralLedger::Next(QList<LedgerAccount> &accounts, qsizetype rows)
{
    accounts.clear();
    if (ReadPart(accounts, rows))
        return true;
    accounts.clear();
    m_next = m_keys.size();
    return false;
}

bool GeneralLedger::Read(const LedgerInputs &in, const std::function<bool()> &step)
{
    const sql::Expr filter = ledgerCodeCondition(in);
    m_opening.clear();
    m_chart.clear();
    m_keys.clear();
    m_next = 0;
    m_period = ledgerPeriodCondition(in);

    // The balance before the period: the opening document's rows and the
    // entries after it, each summed per account by the database; an account's
    // two sums are then added, a missing one counting as 0.
    sql::Query company(m_company);
    auto addOpening = [&](const SqlId &table, const sql::Expr &where, bool skipWithoutAmounts) {
        const sql::Select sums = sql::Select({col::ACCOUNT, sql::sum(col::DSUM).as(col::DSUM), sql::sum(col::CSUM).as(col::CSUM)})
                                     .from(table)
                                     .where(where)
                                     .groupBy({col::ACCOUNT});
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
        const QString start = SqlDateText(in.from);
        OpeningDocument doc;
        QString error;
        if (!FindOpeningDocument(m_company, in.from, doc, &error))
            return fail(error);
        sql::Expr before = filter && (sql::Expr(col::TRDATE) < QVariant(start));
        if (doc.found) {
            before = before && (sql::Expr(col::TRDATE) > QVariant(doc.date));
            if (!addOpening(col::ACCOUNTINITDATA, sql::Expr(col::DOCID) == QVariant(doc.id) && filter, false))
                return false;
        }
        if (!addOpening(col::ENTRIES, before, true))
            return false;
    }
    if (!step())
        return false;

    // The chart gives each account its name and normal side, by exact code.
    if (!company.forEachRow(sql::Select({col::ACCOUNT, col::NAME, col::DC}).from(col::ACCOUNTS), [&] {
            m_chart.insert(company.value(0).toString(), Side{company.value(1).toString(), company.value(2).toString()});
        }))
        return fail(company.error());

    // The accounts of the period with their counts of rows, and those with a
    // balance before it, in code order: the database's order of text, its
    // UTF-8 bytes.
    QHash<QString, size_t> keyOf;
    auto key = [&](const QString &account) -> Key & {
        auto at = keyOf.constFind(account);
        if (at == keyOf.cend()) {
            at = keyOf.insert(account, m_keys.size());
            m_keys.push_back(Key{account, {}, false, 0});
        }
        return m_keys[*at];
    };
    if (!company.forEachRow(
            sql::Select({col::ACCOUNT, sql::countAll()}).from(col::ENTRIES).where(m_period).groupBy({col::ACCOUNT}), [&] {
                const QVariant value = company.value(0);
                Key &k = key(value.toString());
                if (k.account.isEmpty())
                    k.empty = true;
                else
                    k.values << value;
                k.rows += company.value(1).toLongLong();
            }))
        return fail(company.error());
    for (auto it = m_opening.cbegin(); it != m_opening.cend(); ++it)
        key(it.key());
    std::sort(m_keys.begin(), m_keys.end(), [](const Key &a, const Key &b) { return compareText(a.account, b.account) < 0; });
    return step();
}

bool GeneralLedger::ReadPart(QList<LedgerAccount> &accounts, qsizetype rows)
{
    if (atEnd())
        return true;
    // The accounts of this part, at least one, of about `rows` rows.
    const size_t first = m_next;
    size_t last = first;
    qsizetype expected = 0;
    QVariantList values;
    bool empty = false;
    do {
        const Key &k = m_keys[last++];
        expected += k.rows;
        values += k.values;
        empty = empty || k.empty;
    } while (last < m_keys.size() && expected < rows);

    auto block = [this](const QString &account) {
        LedgerAccount a;
        a.account = account;
        const auto side = m_chart.constFind(account);
        a.dc = side == m_chart.cend() ? QString() : side->dc;
        a.name = side == m_chart.cend() || side->name.isEmpty() ? account : side->name;
        const Opening open = m_opening.value(account);
        a.opening = open.debit - open.credit;
        return a;
    };
    QHash<QString, qsizetype> position; // of an account in accounts
    qsizetype read = 0;
    if (expected > 0) {
        // The part's rows. The last part reads the period's rows in the order
        // they are kept and passes over those of the accounts before it: one
        // pass over the rows costs less than finding the accounts' rows one
        // by one through their index.
        sql::Expr cond = m_period;
        const QString *firstAccount = first > 0 ? &m_keys[first].account : nullptr;
        if (last < m_keys.size()) {
            firstAccount = nullptr;
            sql::Expr accountCond;
            if (!values.isEmpty())
                accountCond = sql::in(col::ACCOUNT, values);
            if (empty)
                accountCond = accountCond || (sql::isNull(col::ACCOUNT) || sql::length(col::ACCOUNT) == QVariant(0));
            cond = cond && accountCond;
        }
        sql::Query company(m_company);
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
        QHash<QString, qsizetype> rowCount;
        for (size_t i = first; i < last; ++i)
            rowCount.insert(m_keys[i].account, m_keys[i].rows);
        std::vector<Row> document;
        auto postDocument = [&] {
            std::stable_sort(document.begin(), document.end(),
                             [&](const Row &a, const Row &b) { return compareLines(a, b) < 0; });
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
                auto at = position.constFind(account);
                if (at == position.cend()) {
                    // Each account's list of postings is made once, at the
                    // count of its rows: lists that grow line by line copy
                    // themselves over and over.
                    at = position.insert(account, accounts.size());
                    accounts.append(block(account));
                    accounts.last().postings.reserve(rowCount.value(account));
                }
                // A line whose amounts round to no cent is left out.
                if (RoundCents(debit.value_or(0)) == 0 && RoundCents(credit.value_or(0)) == 0)
                    continue;
                accounts[*at].postings.append({entryNoOf(r.entryNo), r.docNo, r.date, r.docType, debit, credit,
                                               r.client.toString(), r.department.toString(), r.project.toString()});
            }
            document.clear();
        };
        QVariant docId;
        const bool complete = company.forEachRow([&] {
            if (firstAccount && compareText(company.value(5).toString(), *firstAccount) < 0)
                return;
            ++read;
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
    }
    if (read != expected)
        return fail(form::text("Kanded muutusid aruande koostamise ajal"));

    // Each account's postings by entry number (none first), date and
    // document; the turnover summed in that order.
    auto printOrder = [](const LedgerPosting &x, const LedgerPosting &y) {
        if (x.entryNo != y.entryNo)
            return x.entryNo < y.entryNo;
        return compareText(x.date, y.date) < 0;
    };
    for (LedgerAccount &a : accounts) {
        if (!std::is_sorted(a.postings.cbegin(), a.postings.cend(), printOrder))
            std::stable_sort(a.postings.begin(), a.postings.end(), printOrder);
        for (const LedgerPosting &p : std::as_const(a.postings)) {
            a.debit += p.debit.value_or(0);
            a.credit += p.credit.value_or(0);
        }
    }

    // The accounts with a balance before the period and no posting join in
    // code order.
    for (size_t i = first; i < last; ++i)
        if (!position.contains(m_keys[i].account) && m_opening.contains(m_keys[i].account))
            accounts.append(block(m_keys[i].account));
    std::sort(accounts.begin(), accounts.end(),
              [](const LedgerAccount &a, const LedgerAccount &b) { return compareText(a.account, b.account) < 0; });
    accounts.removeIf([](const LedgerAccount &a) { return a.postings.isEmpty() && RoundCents(a.opening) == 0; });
    m_next = last;
    return true;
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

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
    m_error.clear();
    accounts.clear();
    if (Read(in, step, accounts))
        return true;
    accounts.clear();
    return false;
}

bool GeneralLedger::Read(const LedgerInputs &in, const std::function<bool()> &step, QList<LedgerAccount> &accounts)
{
    const sql::Expr filter = ledgerCodeCondition(in);

    // The balance before the period: the opening document's rows and the
    // entries after it, each summed per account by the database; an account's
    // two sums are then added, a missing one counting as 0.
    struct Opening {
        double debit = 0, credit = 0;
    };
    QHash<QString, Opening> opening;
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
            Opening &o = opening[company.value(0).toString()];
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
    struct Side {
        QString name;
        QString dc;
    };
    QHash<QString, Side> chart;
    if (!company.forEachRow(sql::Select({col::ACCOUNT, col::NAME, col::DC}).from(col::ACCOUNTS), [&] {
            chart.insert(company.value(0).toString(), Side{company.value(1).toString(), company.value(2).toString()});
        }))
        return fail(company.error());
    auto block = [&chart, &opening](const QString &account) {
        LedgerAccount a;
        a.account = account;
        const auto side = chart.constFind(account);
        a.dc = side == chart.cend() ? QString() : side->dc;
        a.name = side == chart.cend() || side->name.isEmpty() ? account : side->name;
        const Opening open = opening.value(account);
        a.opening = open.debit - open.credit;
        return a;
    };

    // Each account's list of postings is made once, at the count of its
    // rows: lists that grow line by line copy themselves over and over.
    const sql::Expr period = ledgerPeriodCondition(in);
    QHash<QString, qsizetype> rowCount;
    if (!company.forEachRow(sql::Select({col::ACCOUNT, sql::countAll()}).from(col::ENTRIES).where(period).groupBy({col::ACCOUNT}),
                            [&] { rowCount.insert(company.value(0).toString(), company.value(1).toLongLong()); }))
        return fail(company.error());

    // The period's entry rows come document by document, each document's in
    // their ID order; a document's rows are summed into lines per account,
    // entry number, client, department and project, in that order (the sums
    // in ID order, the number, date and type of the line's first row).
    if (!company.exec(entryRowsByDocument(period)))
        return fail(company.error());
    if (!step())
        return false;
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
    QHash<QString, qsizetype> position; // of an account in accounts
    std::vector<Row> document;
    auto postDocument = [&] {
        std::stable_sort(document.begin(), document.end(), [&](const Row &a, const Row &b) { return compareLines(a, b) < 0; });
        for (size_t first = 0, next = 0; first < document.size(); first = next) {
            const Row &r = document[first];
            std::optional<double> debit, credit;
            for (next = first; next < document.size() && compareLines(document[next], r) == 0; ++next) {
                add(debit, document[next].debit);
                add(credit, document[next].credit);
            }
            if (!debit && !credit)
                continue;
            const QString account = r.account.toString();
            auto at = position.constFind(account);
            if (at == position.cend()) {
                at = position.insert(account, accounts.size());
                accounts.append(block(account));
                accounts.last().postings.reserve(rowCount.value(account));
            }
            // A line whose amounts round to no cent is left out.
            if (RoundCents(debit.value_or(0)) == 0 && RoundCents(credit.value_or(0)) == 0)
                continue;
            accounts[*at].postings.append({entryNoOf(r.entryNo), r.docNo, r.date, r.docType, debit, credit, r.client.toString(),
                                           r.department.toString(), r.project.toString()});
        }
        document.clear();
    };
    QVariant docId;
    const bool read = company.forEachRow([&] {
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
            const Row &first = document.front();
            if (row.docNo == first.docNo)
                row.docNo = first.docNo;
            if (row.date == first.date)
                row.date = first.date;
            if (row.docType == first.docType)
                row.docType = first.docType;
        }
        document.push_back(std::move(row));
    });
    if (!read)
        return fail(company.error());
    postDocument();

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
    // code order: the database's order of text, its UTF-8 bytes.
    for (auto it = opening.cbegin(); it != opening.cend(); ++it)
        if (!position.contains(it.key()))
            accounts.append(block(it.key()));
    std::sort(accounts.begin(), accounts.end(),
              [](const LedgerAccount &a, const LedgerAccount &b) { return compareText(a.account, b.account) < 0; });
    accounts.removeIf([](const LedgerAccount &a) { return a.postings.isEmpty() && RoundCents(a.opening) == 0; });
    return step();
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

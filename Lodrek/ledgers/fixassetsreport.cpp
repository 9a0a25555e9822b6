#include "ledgers/fixassetsreport.h"

#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "data/values.h"
#include "core/formtext.h"
#include "ledgers/ledgerheader.h"
#include "qtf/qtf.h"

#include <QHash>
#include <algorithm>
#include <utility>

namespace {

// A code with text in it: rows without one are no asset.
sql::Expr hasCode(const sql::Expr &column) { return sql::length(column) > QVariant(0); }

QString amountCells(const MoneySum &cost, const MoneySum &depreciation, const MoneySum &residual)
{
    return QStringLiteral("[> %1]:: [> %2]:: [> %3]")
        .arg(AmountText(cost.rounded()), AmountText(depreciation.rounded()), AmountText(residual.rounded()));
}

} // namespace

// ---- data ---------------------------------------------------------------------

FixAssetRegister::FixAssetRegister(const QSqlDatabase &company, const QSqlDatabase &scratch, qint64 sliceRows)
    : ScratchLedger(company, scratch, sliceRows)
{}

QStringList FixAssetRegister::createStatements()
{
    return {QStringLiteral("create table FIXASSETS (ITEMID TEXT, NAME TEXT, ITEMTYPE TEXT, PRICE REAL, DEPREC REAL, "
                           "DEPARTMENTID TEXT, PROJECTID TEXT)"),
            // SUM: the exact sum as MoneySum::toValue gives it.
            QStringLiteral("create table ITEMS (ITEMID TEXT, SUM)")};
}

QStringList FixAssetRegister::tables() { return {QStringLiteral("FIXASSETS"), QStringLiteral("ITEMS")}; }

bool FixAssetRegister::Load(const FixAssetInputs &in, const std::function<bool()> &step, const std::function<bool()> &poll)
{
    m_error.clear();
    // The assets and the later depreciation come in parts: of one moment of
    // the books, or the register fails (a month's depreciation saved between
    // them would count in the one and not the other).
    if (!markBooks())
        return false;
    const QString date = SqlDateText(in.date);
    sql::Expr cond = hasCode(col::ITEMID);
    if (!in.department.isEmpty())
        cond = cond && sql::Expr(col::DEPARTMENTID) == QVariant(in.department);
    if (!in.project.isEmpty())
        cond = cond && sql::Expr(col::PROJECTID) == QVariant(in.project);
    cond = cond && (sql::Expr(col::PDATE) <= QVariant(date));
    cond = cond && ((sql::Expr(col::WRITEOFFDATE) > QVariant(date)) || sql::isNull(col::WRITEOFFDATE));
    if (!in.asset.isEmpty())
        cond = cond && sql::Expr(col::ITEMID) == QVariant(in.asset);
    if (!in.assetType.isEmpty())
        cond = cond && (sql::Expr(col::ITEMTYPE) == QVariant(in.assetType));

    Transaction t(m_scratch);
    if (!t.isOpen())
        return fail(t.error());
    if (!step())
        return false;
    // Each read is read to its end before the next step, so that no read of
    // the file stays open while the window answers.
    sql::Query company(m_company);
    if (!company.exec(
            sql::Select({col::ITEMID, col::NAME, col::ITEMTYPE, col::PRICE, col::DEPREC, col::DEPARTMENTID, col::PROJECTID})
                .from(col::FIXASSETS)
                .where(cond)))
        return fail(company.error());
    if (!copyRows(company,
                  QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PRICE, DEPREC, DEPARTMENTID, PROJECTID) "
                                 "values (?, ?, ?, ?, ?, ?, ?)"),
                  7))
        return false;
    if (!step())
        return false;
    if (!sumLaterDepreciation(date, poll))
        return false;
    if (!step())
        return false;
    if (!booksUnchanged())
        return false;
    if (!t.commit())
        return fail(t.error());
    return step();
}

bool FixAssetRegister::sumLaterDepreciation(const QString &date, const std::function<bool()> &poll)
{
    // The documents after the date come through the date index, some at a
    // time; the database sums each slice's depreciation rows per asset code,
    // whatever the document's type, and the join with the assets picks what
    // counts. A slice takes about m_sliceRows such rows: the documents of the
    // next one are as many as the last one's rows allow (an invoice has none,
    // a depreciation document one per asset), up to kMaxSliceDocuments.
    sql::Query documents(m_company);
    sql::Query sums(m_company);
    // The sums per code, in the order first read, added up over the slices.
    QHash<QString, qsizetype> position;
    QList<std::pair<QVariant, MoneySum>> later;
    const sql::Expr docDate(col::DOCDATE);
    const sql::Expr afterDate = docDate > QVariant(date);
    QVariant lastDate, lastId;
    qint64 count = 1;
    for (;;) {
        sql::Expr cond = afterDate;
        if (lastId.isValid())
            cond = cond
                && sql::Expr::fromParts(QStringLiteral("(%1, %2) > (?, ?)").arg(docDate.text(), sql::Expr(col::ID).text()),
                                        {lastDate, lastId});
        QVariantList ids;
        if (!documents.forEachRow(sql::Select({col::DOCDATE, col::ID})
                                      .from(col::DOCHEADER)
                                      .where(cond)
                                      .orderBy({col::DOCDATE, col::ID})
                                      .limit(int(count)),
                                  [&] {
                                      lastDate = documents.value(0);
                                      lastId = documents.value(1);
                                      ids.append(lastId);
                                  }))
            return fail(documents.error());
        if (ids.isEmpty())
            return insertLater(later);
        qint64 rows = 0;
        bool unread = false;
        const bool summed = sums.forEachRow(sql::Select({sql::Expr(col::ITEMID), sql::moneySum(col::SUM), sql::countAll()})
                                                .from(col::DOCROW)
                                                .where(sql::in(sql::Expr(col::DOCID), ids)
                                                       && sql::unindexed(sql::Expr(col::ROWTYPE)) == QVariant(QStringLiteral("D"))
                                                       && hasCode(sql::unindexed(sql::Expr(col::ITEMID))))
                                                .groupBy({sql::unindexed(sql::Expr(col::ITEMID))}),
                                            [&] {
                                                rows += sums.value(2).toLongLong();
                                                const QVariant code = sums.value(0);
                                                MoneySum sum;
                                                unread = unread || !MoneySum::fromValue(sums.value(1), sum);
                                                const auto at = position.constFind(code.toString());
                                                if (at == position.constEnd()) {
                                                    position.insert(code.toString(), later.size());
                                                    later.append({code, sum});
                                                } else {
                                                    later[*at].second += sum;
                                                }
                                            });
        if (!summed)
            return fail(sums.error());
        if (unread)
            return fail(unreadSumText());
        if (ids.size() < count)
            return insertLater(later);
        count = std::clamp<qint64>(rows > 0 ? count * m_sliceRows / rows : count * 4, 1, kMaxSliceDocuments);
        if (poll && !poll())
            return false;
    }
}

bool FixAssetRegister::insertLater(const QList<std::pair<QVariant, MoneySum>> &later)
{
    sql::Query insert(m_scratch);
    for (const auto &[code, sum] : later)
        if (!insert.exec(QStringLiteral("insert into ITEMS (ITEMID, SUM) values (?, ?)"), {code, sum.toValue()}))
            return fail(insert.error());
    return true;
}

bool FixAssetRegister::Figures(FixAssetFigures &figures)
{
    m_error.clear();
    figures = {};
    // The later depreciation is one exact sum per asset code (insertLater),
    // so an asset is one line however many rows it has.
    sql::Query q(m_scratch);
    if (!q.exec(QStringLiteral("select F.ITEMID, F.NAME, F.ITEMTYPE, F.PRICE, F.DEPARTMENTID, F.PROJECTID, F.DEPREC, L.SUM "
                               "from FIXASSETS F left join ITEMS L "
                               "on L.ITEMID = F.ITEMID order by F.ITEMTYPE, F.ITEMID")))
        return fail(q.error());
    FixAssetFigures read;
    bool unread = false;
    const bool rows = q.forEachRow([&] {
        FixAssetLine line;
        line.asset = q.value(0).toString();
        line.name = q.value(1).toString();
        line.assetType = IsNullValue(q.value(2)) ? QVariant() : q.value(2);
        line.cost = MoneySum(ValueToDouble(q.value(3)));
        line.department = q.value(4).toString();
        line.project = q.value(5).toString();
        MoneySum later;
        unread = unread || !MoneySum::fromValue(q.value(7), later);
        line.depreciation = MoneySum(ValueToDouble(q.value(6))) - later;
        if (read.groups.isEmpty() || !SameValue(line.assetType, read.groups.last().assetType))
            read.groups.append({line.assetType, {}, {}, {}});
        FixAssetGroup &group = read.groups.last();
        group.cost += line.cost;
        group.depreciation += line.depreciation;
        read.cost += line.cost;
        read.depreciation += line.depreciation;
        group.lines.append(std::move(line));
    });
    if (!rows)
        return fail(q.error());
    if (unread)
        return fail(unreadSumText());
    figures = std::move(read);
    return true;
}

QString FixAssetRegister::Header(const QDate &dateField, const FixAssetInputs &in)
{
    QString block;
    if (dateField.isValid())
        block += form::text("Kuupäev: ") + DateDisplayText(dateField) + u'&';
    if (!in.department.isEmpty()) {
        const HeaderFilter dept = codeFilter("Osakond", in.department, in.names.department);
        block += QStringLiteral("%1: %2 %3 &").arg(dept.caption, qtfEscape(dept.code), qtfEscape(dept.name));
    }
    if (!in.asset.isEmpty())
        block += QStringLiteral("%1: %2 &").arg(form::text("Artikkel"), qtfEscape(in.asset));
    if (!in.assetType.isEmpty())
        block += QStringLiteral("%1: %2 &").arg(form::text("Artikli liik"), qtfEscape(in.assetType));
    return ledgerPageHeader("Põhivara seis", block, {}, QString());
}

QString FixAssetRegister::BodyStart()
{
    return QStringLiteral("[1* {{1:2:1:1:1:1:1~t5b5; %1:: %2:: [> %3]:: [> %4]:: [> %5]:: %6:: %7 }}]&")
               .arg(form::text("Artikkel"), form::text("Nimetus"), form::text("Soetushind"), form::text("Kulum"),
                    form::text("Jääkmaks."), form::text("Osakond"), form::text("Projekt"))
        + QStringLiteral("[1 {{1:2:1:1:1:1:1~;");
}

QString FixAssetRegister::BodyRows(const FixAssetFigures &figures, bool typeFiltered)
{
    QString rows;
    for (const FixAssetGroup &group : figures.groups) {
        const bool typed = !IsNullValue(group.assetType);
        if (!typeFiltered && typed)
            rows += QStringLiteral("-3 [* %1: %2:: :: :: :: :: :: ]::")
                        .arg(form::text("Liik"), qtfEscape(group.assetType.toString()));
        for (const FixAssetLine &line : group.lines)
            rows +=
                QStringLiteral(" %1:: %2:: %3:: %4:: %5::")
                    .arg(qtfEscape(line.asset), qtfEscape(line.name), amountCells(line.cost, line.depreciation, line.residual()),
                         qtfEscape(line.department), qtfEscape(line.project));
        // The label spans the name column only, so the cost column stays visible.
        if (!typeFiltered && typed)
            rows += QStringLiteral("-1 [* %1 %2 %3:: :: %4:: :: ]::")
                        .arg(form::text("Liik"), qtfEscape(group.assetType.toString()), form::text("kokku"),
                             amountCells(group.cost, group.depreciation, group.residual()));
    }
    rows += QStringLiteral("t7 [* %1:: :: %2:: :: ]}}")
                .arg(form::text("Kokku"), amountCells(figures.cost, figures.depreciation, figures.residual()));
    return rows;
}

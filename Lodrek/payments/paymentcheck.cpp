#include "payments/paymentcheck.h"

#include "data/centsums.h"
#include "data/dberror.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "documents/settlement.h"
#include "documents/validation.h"
#include "core/convert.h"

namespace {

std::optional<store::Refusal> fail(const QString &message, int row = -1, const QString &field = QString())
{
    return store::Refusal{message, row, field};
}

// A row's cells as the row's editors take them: account, department and
// project codes of their lists (or as the stored row held them), an amount that
// reads and stays within the amount limit, and an invoice the payment
// settles: one of the type it pays that is there (or the stored row's).
std::optional<store::Refusal> rowCellRefusal(const PaymentDocument &doc, const PayRow &row, const PayRow &stored, int index,
                                             store::EditorCodes &codes, const QSqlDatabase &db)
{
    const QString refused = store::codeCellRefusal(codes, row, stored,
                                                   {{LookupKind::Accounts, &PayRow::ACCOUNT},
                                                    {LookupKind::Departments, &PayRow::DEPARTMENTID},
                                                    {LookupKind::Projects, &PayRow::PROJECTID}});
    if (!refused.isEmpty())
        return fail(refused, index);
    if (const QString number = store::amountRefusal({&row.SUM}); !number.isEmpty())
        return fail(number, index);
    if (!row.paysInvoice() || SameValue(row.IDOCID, stored.IDOCID))
        return std::nullopt;
    sql::Query q(db);
    const sql::FirstRow type = q.scalar(sql::Select({col::DOCTYPE}).from(col::DOCHEADER).where(col::ID == row.invoiceId()));
    if (type.failed())
        return fail(dbErrorMarkup(q.error()), index);
    if (!type.hasRow() || type.value().toString() != payCalc::invoiceType(doc.docType))
        return fail(store::missingDocument(row.invoiceId()), index);
    return std::nullopt;
}

} // namespace

std::optional<store::Refusal> validatePayment(const PaymentDocument &doc, const PaymentDocument &stored, const QSqlDatabase &db)
{
    // What the stored document held: a code the editor loaded stays in its
    // field as it was.
    const store::StoredRows<PayRow> storedRows(stored.rows, [](const PayRow &r) { return r.id; });
    store::EditorCodes codes(db);
    // The header as its fields hold it: a code that is not in the field's
    // list, and an entry number that does not read, are the field's error.
    PayHeader h = doc.header;
    h.ENTRYNO = store::asTyped(store::entryNoField(), h.ENTRYNO);
    for (const auto &[kind, field] :
         {std::pair{LookupKind::Clients, &PayHeader::CLIENTID}, std::pair{LookupKind::Departments, &PayHeader::DEPARTMENTID},
          std::pair{LookupKind::Projects, &PayHeader::PROJECTID}}) {
        const std::optional<bool> taken = codes.takes(kind, h.*field, stored.header.*field);
        if (!taken)
            return fail(codes.error());
        if (!*taken)
            h.*field = MakeError(kComboError);
    }
    if (hasNoValue(h.CLIENTID))
        return fail(QStringLiteral("Klient peab olema täidetud"), -1, QStringLiteral("CLIENTID"));
    // An account that is not in the chart would post to nowhere: it counts
    // as no account at all.
    const AccountFlags header = accountFlags(db, h.ACCOUNT);
    if (auto f = chartReadFailure(header))
        return f;
    if (!header.found)
        return fail(QStringLiteral("Päise konto peab olema täidetud"), -1, QStringLiteral("ACCOUNT"));
    // Only a detail account takes postings, as the account field offers,
    // unless the stored document held it.
    if (const QString notTaken = store::codeCellRefusal(codes, h, stored.header, {{LookupKind::Accounts, &PayHeader::ACCOUNT}});
        !notTaken.isEmpty())
        return fail(notTaken, -1, QStringLiteral("ACCOUNT"));
    if (header.department && hasNoValue(h.DEPARTMENTID))
        return fail(QStringLiteral("Päise kontol peab olema Osakond: ") + header.code, -1, QStringLiteral("DEPARTMENTID"));
    if (header.project && hasNoValue(h.PROJECTID))
        return fail(QStringLiteral("Päise kontol peab olema Projekt: ") + header.code, -1, QStringLiteral("PROJECTID"));
    for (int i = 0; i < int(doc.rows.size()); ++i) {
        const PayRow &r = doc.rows[size_t(i)];
        if (!r.isLive())
            continue; // a deleted row posts nothing
        const AccountFlags account = accountFlags(db, r.ACCOUNT);
        if (auto f = chartReadFailure(account, i))
            return f;
        if (!account.found)
            return fail(QStringLiteral("Rea konto peab olema täidetud"), i);
        const PayRow &storedRow = storedRows.of(r.id);
        if (auto f = rowCellRefusal(doc, r, storedRow, i, codes, db))
            return f;
        if (auto f = invoiceRowRefusal(doc, i, storedRow, db))
            return f;
        if (auto f = dimensionRefusal(account, r, i))
            return f;
    }
    // A document without its date would be lost to every dated report.
    if (hasNoValue(h.DOCDATE))
        return fail(QStringLiteral("Sisesta kuupäev!"), -1, QStringLiteral("DOCDATE"));
    // Text typed into a field that does not read would be stored as nothing.
    const std::pair<const char *, const QVariant &> fields[] = {
        {"ENTRYNO", h.ENTRYNO}, {"DEPARTMENTID", h.DEPARTMENTID}, {"PROJECTID", h.PROJECTID}};
    for (const auto &[column, value] : fields)
        if (IsError(value))
            return fail(ErrorText(value), -1, QString::fromLatin1(column));
    // The total is the header's entry line and the stored TOTALSUM.
    if (!withinAmountLimit(payCalc::totalCents(doc)))
        return fail(kTotalTooLarge);
    return std::nullopt;
}

std::optional<store::Refusal> invoiceRowRefusal(const PaymentDocument &doc, int index, const PayRow &stored,
                                                const QSqlDatabase &db)
{
    if (index < 0 || index >= int(doc.rows.size()))
        return std::nullopt;
    const PayRow &row = doc.rows[size_t(index)];
    if (!row.isLive() || !row.paysInvoice())
        return std::nullopt;
    if (SameValue(row.SUM, stored.SUM) && SameValue(row.IDOCID, stored.IDOCID))
        return std::nullopt;
    const qint64 invoice = row.invoiceId();
    QString error;
    if (!sql::registerCentFunctions(db, &error))
        return fail(dbErrorMarkup(error), index);
    // The remainder with every stored row counted, and what the stored
    // document pays of it, in one read.
    sql::Query q(db);
    const sql::FirstRow figures = q.firstRow(
        sql::Select({unpaidCentsInStatement(sql::Expr(col::DOCHEADER, col::TOTALSUM), sql::Expr(col::DOCHEADER, col::ID)),
                     sql::subquery(sql::Select({sql::sum(sql::cents(col::SUM))})
                                       .from(col::DOCROW)
                                       .where(col::DOCID == QVariant(doc.id) && col::IDOCID == QVariant(invoice)))})
            .from(col::DOCHEADER)
            .where(col::ID == QVariant(invoice)));
    if (figures.failed())
        return fail(dbErrorMarkup(q.error()), index);
    if (!figures.hasRow())
        return fail(store::missingDocument(invoice), index);
    qint64 left = q.value(0).toLongLong() + q.value(1).toLongLong();
    for (int i = 0; i < int(doc.rows.size()); ++i) {
        const PayRow &other = doc.rows[size_t(i)];
        if (i != index && other.isLive() && other.invoiceId() == invoice)
            left -= CentsOf(ValueToDouble(other.SUM));
    }
    if (const QString refused = payableRefusal(CentsOf(ValueToDouble(row.SUM)), payableRange(left)); !refused.isEmpty())
        return fail(refused, index);
    return std::nullopt;
}

/*
 * Turns a payment document into QTF text for printing. paymentFormQtf chooses a builder by form,
 * and the builder joins filled patterns into one string, with tables made from the live rows. The
 * builders that query the database share one FormReads: after a failed read they carry on with
 * blanks or a placeholder, and paymentFormQtf drops the text at the end if an error was kept.
 * Patterns are filled by position, so the helpers return a text even for a missing value.
 */
#include "payments/payprint.h"

#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "qtf/qtf.h"

namespace {

// A null value becomes an empty text, so that it still takes its place among a pattern's fields.
QString esc(const QVariant &v) { return qtfEscape(IsNullValue(v) ? QString() : v.toString()); }
QString esc(const QString &s) { return qtfEscape(s); }
QString money(const QVariant &v) { return AmountText(ValueToDouble(v), 2); }
QString fill(const char *pattern, const QStringList &fields) { return FormatFields(QString::fromUtf8(pattern), fields); }

// The date may be a real QDate or a stored date text; the type decides which conversion applies,
// and a text is taken to be in ISO form.
QString dateText(const QVariant &d)
{
    if (d.typeId() == QMetaType::QDate)
        return DateDisplayText(d.toDate());
    return IsoToLocalDateText(d.toString());
}

// The pointers lead into doc.rows, so the result may be used only while doc lives and its rows are
// not changed.
std::vector<const PayRow *> liveRows(const PaymentDocument &doc)
{
    std::vector<const PayRow *> out;
    for (const PayRow &r : doc.rows)
        if (r.isLive())
            out.push_back(&r);
    return out;
}

// The text ends in paragraph breaks, so what follows starts below it. cashReceipt uses it twice,
// for the order and for the slip beside it.
QString companyBlock()
{
    const OrgRecord &o = OrgData();
    return fill("[2 [* %s]] [1 %s %s]&", {esc(o.value(col::NAME)), QStringLiteral("Reg nr"), esc(o.value(col::REGNO))})
        + fill("[1 %s %s&%s %s&%s]&&",
               {esc(o.value(col::ADDRESS)), esc(o.value(col::ZIP)), esc(o.value(col::CITY)), esc(o.value(col::REGION)),
                esc(o.value(col::COUNTRY))});
}

// The widest texts of the rows' columns: the descriptions (their text
// breaks), the sums with the heading, and the accounts when shown.
QString rowColumns(const PaymentDocument &doc, bool accounts)
{
    // Each list starts with its column's heading, so the headings are measured along with the rows
    // and no list is empty when the document has no live row.
    QStringList descriptions{QStringLiteral("Selgitus")}, sums{QStringLiteral("Summa")}, codes{QStringLiteral("Konto")};
    for (const PayRow *r : liveRows(doc)) {
        descriptions << (IsNullValue(r->DESCRIPTION) ? QString() : r->DESCRIPTION.toString());
        sums << money(r->SUM);
        codes << (IsNullValue(r->ACCOUNT) ? QString() : r->ACCOUNT.toString());
    }
    // The order must be that of the cells in the tables: description, sum, then the account as a
    // third column when it is asked for.
    std::vector<WidestTexts> columns = {{true, longestTexts(descriptions), {}}, {false, longestTexts(sums), {}}};
    if (accounts)
        columns.push_back({true, longestTexts(codes), {}});
    return qtfWidest(columns);
}

// The table is left open for the caller to close. Each cell ends with a separator, so after the
// last row the first cell of one more row is already begun; the caller's ":: :: }}" fills that row
// up to three cells and ends the table.
QString rowsTable(const PaymentDocument &doc)
{
    QString out = fill("[2 {{3:1:1~%s %s:: %s:: %s:: ",
                       {rowColumns(doc, true), QStringLiteral("Selgitus"), QStringLiteral("Summa"), QStringLiteral("Konto")});
    for (const PayRow *r : liveRows(doc))
        out += fill("%s:: %s:: %s:: ", {esc(r->DESCRIPTION), money(r->SUM), esc(r->ACCOUNT)});
    return out;
}

// The reads of one form: the database and the first read that failed (a
// form with a part of its data unread is not printed).
struct FormReads {
    // A reference, so the connection must outlive this object.
    const QSqlDatabase &db;
    QString error;

    // The first row of select; false without one, and on a failure, which is kept.
    bool row(sql::Query &q, const sql::Statement &select)
    {
        const sql::FirstRow r = q.firstRow(select);
        // A failed read returns false just as an empty result does; the kept error is what tells
        // them apart. A later failure does not replace the first.
        if (r.failed() && error.isEmpty())
            error = q.error();
        return r.hasRow();
    }
};

// The values of a CLIENT row by column; empty (or `missing`) when there is none.
QStringList clientValues(FormReads &reads, const QVariant &client, std::initializer_list<sql::Expr> columns,
                         const QString &missing = QString())
{
    QStringList out;
    sql::Query q(reads.db);
    // Without a client no query is made. The result still has one entry per column, so callers may
    // index it or append it to a field list without checking. A missing text goes in unescaped, so
    // it must be plain for QTF.
    const bool found =
        !hasNoValue(client) && reads.row(q, sql::Select(columns).from(col::CLIENT).where(col::CLIENTID == client.toString()));
    for (int i = 0; i < int(columns.size()); ++i)
        out << (found ? esc(q.value(i)) : missing);
    return out;
}

// The sum is the header's TOTALSUM, not added up from the rows here. The title goes in unescaped,
// so it must not hold QTF markup.
QString header(const QString &title, const PaymentDocument &doc)
{
    return fill("{{1:1~ [3 [* %s %s %s]]:: [2 [> %s %s]]}}&&",
                {title, QStringLiteral("nr"), esc(doc.header.DOCNO), QStringLiteral("Kuupäev"), dateText(doc.header.DOCDATE)})
        + fill("[3 {{1:1~ :: [* [> %s %s]]}}]&&", {QStringLiteral("Summa"), money(doc.header.TOTALSUM)});
}

// One outer table with two cells, 3 to 1 in width: the order with its rows and accounts in the
// first, the receipt slip in the second, begun by the "::l5" below.
QString cashReceipt(const PaymentDocument &doc, FormReads &db)
{
    const QStringList c = clientValues(db, doc.header.CLIENTID, {col::NAME, col::ADDRESS, col::CITY, col::ZIP, col::COUNTRY});
    QString out = QStringLiteral("{{3:1~ ") + companyBlock() + header(QStringLiteral("Kassa sissetuleku order"), doc);
    // Six fields for six places: the label, then name, address, city, zip and country in the order
    // clientValues was asked for them. The same holds for the slip further down.
    out += fill("[2 %s&%s]&[1 %s %s %s %s]&&", QStringList{QStringLiteral("Maksja")} + c);
    out += fill("[2 %s]&&", {esc(doc.header.INFO)});
    out += rowsTable(doc) + QStringLiteral(":: :: }}]&&");
    out += fill("[2 %s]", {QStringLiteral("Võttis vastu")});
    out += QStringLiteral("::l5 ") + companyBlock();
    out += fill("[2 [* %s %s %s]]&", {QStringLiteral("Kviitung orderile"), QStringLiteral("nr"), esc(doc.header.DOCNO)});
    out += fill("[1 %s %s]&&", {QStringLiteral("Kuupäev"), dateText(doc.header.DOCDATE)});
    out += fill("[> [2 [* %s %s]]&] &", {QStringLiteral("Summa"), money(doc.header.TOTALSUM)});
    out += fill("[1 %s %s]&[1 %s %s %s %s]&&", QStringList{QStringLiteral("Maksja")} + c);
    out += fill("[1 %s]&&", {esc(doc.header.INFO)});
    // The slip's table has no headings and no accounts: two cells a row, so a single separator
    // completes its last, empty row.
    out += QStringLiteral("[1 {{3:1~") + rowColumns(doc, false) + QLatin1Char(' ');
    for (const PayRow *r : liveRows(doc))
        out += fill("%s:: %s:: ", {esc(r->DESCRIPTION), money(r->SUM)});
    out += QStringLiteral(":: }}]&&");
    out += fill("[1 %s]", {QStringLiteral("Võttis vastu")}) + QStringLiteral(" }}");
    return out;
}

// Built on the same frame as the cash receipt, but the second cell of the outer table stays empty.
QString cashDisbursement(const PaymentDocument &doc, FormReads &db)
{
    const QStringList c = clientValues(db, doc.header.CLIENTID, {col::NAME, col::ADDRESS, col::CITY, col::ZIP, col::COUNTRY});
    QString out = QStringLiteral("{{3:1~ ") + companyBlock() + header(QStringLiteral("Kassa väljamineku order"), doc);
    out += fill("[2 %s&%s]&[1 %s %s %s %s]&&", QStringList{QStringLiteral("Maksja")} + c);
    out += fill("[2 %s]&&", {esc(doc.header.INFO)});
    out += rowsTable(doc) + QStringLiteral(":: :: }}]&&&");
    out += fill("[2 %s&&&%s&&&%s]",
                {QStringLiteral("Allkiri"), QStringLiteral("Isikut tõendav dokument"), QStringLiteral("Andis välja")});
    out += QStringLiteral(":: }}");
    return out;
}

// The client's name comes from clientNames rather than a query, so this builder takes no FormReads
// and has no read that could fail.
QString explanation(const PaymentDocument &doc, const NameFinder &clientNames)
{
    const bool payment = doc.docType == QLatin1String("E");
    const QString title = payment ? QStringLiteral("Maksekorraldus") : QStringLiteral("Panga laekumine");
    const QString label = payment ? QStringLiteral("Saaja") : QStringLiteral("Maksja");
    const QString code = IsNullValue(doc.header.CLIENTID) ? QString() : doc.header.CLIENTID.toString();
    const QString name = nameOrCode(clientNames, code);
    QString out = QStringLiteral("{{3:1~ ") + companyBlock() + header(title, doc);
    out += fill("[2 %s %s %s] &&", {label, esc(code), esc(name)});
    out += fill("[2 %s]&&", {esc(doc.header.INFO)});
    out += rowsTable(doc) + QStringLiteral(":: :: }}]&&") + QStringLiteral(":: }}");
    return out;
}

QString paymentForm(const PaymentDocument &doc, FormReads &db)
{
    // The explanation: the info, then the first six rows' descriptions,
    // each ending a line.
    QString text = esc(doc.header.INFO.toString().trimmed());
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    int n = 0;
    for (const PayRow *r : liveRows(doc)) {
        // Counts live rows, whether or not they have a description: with eight rows the first six
        // see n from 0 to 5 and the seventh sees 6 and stops. An empty description uses up one of
        // the six but adds no line.
        if (n++ == 6)
            break;
        const QString d = r->DESCRIPTION.toString().trimmed();
        if (!d.isEmpty())
            text += esc(d) + QLatin1Char('&');
    }
    QString bankNo;
    QString bank;
    // Without a header account, or without its row in BANKACCOUNTS, the company's account number
    // and bank print as blanks.
    if (!hasNoValue(doc.header.ACCOUNT)) {
        sql::Query q(db.db);
        if (db.row(q,
                   sql::Select({col::ACCOUNTNO, col::BANK})
                       .from(col::BANKACCOUNTS)
                       .where(col::ACCOUNT == doc.header.ACCOUNT.toString()))) {
            bankNo = esc(q.value(0));
            bank = esc(q.value(1));
        }
    }
    // The question marks stand for a client that was not found; a client found with an empty bank
    // account prints a blank there instead.
    const QStringList client =
        clientValues(db, doc.header.CLIENTID, {col::NAME, col::ACCOUNTNO, col::BANK}, QStringLiteral("???"));
    const QStringList company{esc(OrgData().value(col::NAME)), bankNo, bank};
    const bool payment = doc.docType == QLatin1String("E");
    const QString title = payment ? QStringLiteral("Maksekorraldus") : QStringLiteral("Laekumine");
    // Both lists hold name, account number and bank at 0, 1 and 2, so the form below can swap
    // sides by type: for E the company pays the client, otherwise the client pays the company.
    const QStringList &payer = payment ? company : client;
    const QStringList &recipient = payment ? client : company;
    QString out;
    out += fill("{{3:2^ :: %s %s %s :: ", {title, QStringLiteral("nr"), esc(doc.header.DOCNO.toString().trimmed())});
    out += fill("[1 %s] &[2 %s ]:: [1 %s] &[2 %s ] :: ",
                {QStringLiteral("Maksja"), payer[0], QStringLiteral("Kuupäev"), dateText(doc.header.DOCDATE)});
    out += fill("[1 %s ] &[2 %s ]::|2 [1 %s ] &[2 %s ] :: ",
                {QStringLiteral("Maksja konto"), payer[1], QStringLiteral("Selgitus"), text});
    out += fill("[1 %s ] &[2 %s ] :: :: ", {QStringLiteral("Maksja pank"), payer[2]});
    out += fill("[1 %s] &[2 %s ] :: :: ", {QStringLiteral("Saaja"), recipient[0]});
    out += fill("[1 %s] &[2 %s ] :: [1 %s] &[2 %s ] :: ",
                {QStringLiteral("Saaja konto"), recipient[1], QStringLiteral("Viitenumber"), esc(doc.header.REFNO)});
    out += fill("[1 %s] &[2 %s ] :: [1 %s] &[2 [> %s]]:: ",
                {QStringLiteral("Saaja pank"), recipient[2], QStringLiteral("Summa"), money(doc.header.TOTALSUM)});
    out += fill("[1 %s] :: [1 %s] }}", {QStringLiteral("Allkirjad"), QStringLiteral("Panga märge")});
    return out;
}

} // namespace

// A type other than these four has no printed form and gets an empty list.
QList<PayForm> payForms(const QString &docType)
{
    if (docType == QLatin1String("E") || docType == QLatin1String("F"))
        return {PayForm::Payment, PayForm::Explanation};
    if (docType == QLatin1String("G"))
        return {PayForm::CashDisbursement};
    if (docType == QLatin1String("H"))
        return {PayForm::CashReceipt};
    return {};
}

QString payFormName(PayForm form)
{
    switch (form) {
    case PayForm::Payment:
        return QStringLiteral("Maksedokument");
    case PayForm::Explanation:
        return QStringLiteral("Selgitus");
    case PayForm::CashDisbursement:
        return QStringLiteral("Kassa väljamineku order");
    case PayForm::CashReceipt:
        return QStringLiteral("Kassa sissetuleku order");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new form is left without a name.
    return QString();
}

std::optional<QString> paymentFormQtf(const PaymentDocument &doc, PayForm form, const QSqlDatabase &db,
                                      const NameFinder &clientNames, QString *error)
{
    FormReads reads{db, {}};
    QString qtf;
    switch (form) {
    case PayForm::Payment:
        qtf = paymentForm(doc, reads);
        break;
    case PayForm::Explanation:
        qtf = explanation(doc, clientNames);
        break;
    case PayForm::CashDisbursement:
        qtf = cashDisbursement(doc, reads);
        break;
    case PayForm::CashReceipt:
        qtf = cashReceipt(doc, reads);
        break;
    }
    // A builder does not stop at a failed read, so qtf may look complete while it holds blanks; it
    // is given up here. On success *error is left untouched.
    if (!reads.error.isEmpty()) {
        if (error)
            *error = reads.error;
        return std::nullopt;
    }
    return qtf;
}

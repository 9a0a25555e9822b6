/*
 * Edits the clients in a grid and prints them as a short list or as one with addresses. One column
 * table drives it: the base constructor takes the stored columns from it, and the constructor body
 * takes captions, widths, length limits and converters, pairing entry i with m_edits[i]. The base
 * class then loads and writes the rows, calling back Validate and RefillLookup. Both printouts
 * read the grid's cells, not the database, so Print settles the open row first.
 */
#include "masterdata/dialogs/clientdlg.h"

#include "data/schema.h"
#include "forms/formbuilder.h"
#include "forms/smalldialogs.h"

namespace {

const convertToUpperAscii kUpperAscii;
const convertToUpper kUpper;
const convertTrim kTrim;

struct ClientColumn {
    SqlId id;
    const char *caption;
    int width;
    // Null leaves the editor without a converter; the others point at the constants above, which
    // live as long as the program.
    const Converter *convert;
    int maxChars;
};

// The order here is that of the stored and the grid columns alike, which must agree because Load
// hands the grid each row as a plain list of values. A new column needs kColumnCount raised too: a
// surplus entry does not compile, and a missing one would leave a null caption and zero width.
const std::array<ClientColumn, ClientDlg::kColumnCount> &clientColumns()
{
    static const std::array<ClientColumn, ClientDlg::kColumnCount> columns{{
        {col::CLIENTID, "Kood", 100, &kUpperAscii, 15},
        {col::NAME, "Nimi", 200, nullptr, 50},
        {col::REGNO, "Reg.nr", 100, &kUpper, 16},
        {col::ACCOUNTNO, "Arveldusarve", 100, &kUpper, 31},
        {col::BANK, "Pank", 150, &kUpper, 12},
        {col::VATNO, "KMKR", 100, &kUpper, 15},
        {col::REFNO, "Viitenr", 100, &kTrim, 20},
        {col::PAYTERM, "Mt", 27, nullptr, 3},
        {col::COUNTRY, "Riik", 100, nullptr, 20},
        {col::COUNTRYCODE, "Riigikood", 27, &kUpper, 2},
        {col::ZIP, "Indeks", 50, &kUpper, 10},
        {col::REGION, "Piirkond", 100, nullptr, 30},
        {col::CITY, "Asula", 100, nullptr, 30},
        {col::ADDRESS, "Aadress", 200, nullptr, 60},
        {col::EMAIL, "e-post", 200, nullptr, 50},
        {col::PHONE, "Telefon", 100, nullptr, 20},
        {col::FAX, "Faks", 100, nullptr, 20},
    }};
    return columns;
}

QList<SqlId> clientColumnIds()
{
    QList<SqlId> ids;
    for (const ClientColumn &c : clientColumns())
        ids << c.id;
    return ids;
}

} // namespace

ClientDlg::ClientDlg(QWidget *parent)
    : ListEditor(ListTable(col::CLIENT, clientColumnIds()).orderBy({col::NAME}),
                 Options{36, QStringLiteral("Kliendid"), false, UsedCode::Client, codeforms::Codes{col::CLIENT, col::CLIENTID}},
                 parent)
{
    BeginColumns();
    for (size_t i = 0; i < m_edits.size(); ++i) {
        const ClientColumn &c = clientColumns()[i];
        form::setMaxLength(m_edits[i], c.maxChars);
        if (c.convert)
            m_edits[i].SetConvert(*c.convert);
        // An account number shows whole, as every figure does.
        gridCtrl.AddColumn(c.id.toString(), form::text(c.caption), c.width).Edit(m_edits[i]).Whole(c.id == col::ACCOUNTNO);
    }
    FinishSetup();
}

ClientDlg::~ClientDlg() = default;

// Asked before the save question and again inside the write, so it only returns its verdict; the
// base class shows the message.
Verdict ClientDlg::Validate(const RowValues &row) { return rules::client(Db(), row); }

void ClientDlg::RefillLookup() { refillLookupShown(LookupKind::Clients, Db()); }

void ClientDlg::Print()
{
    if (!AcceptOpenRow())
        return;
    switch (SelectFromList({QStringLiteral("Klientide nimekiri"), QStringLiteral("Klientide nimekiri aadressidega")}, this)) {
    case 0:
        PrintList();
        break;
    case 1:
        PrintAddressList();
        break;
    default:
        break;
    }
    // After a cancelled choice this reopens the cursor row; after a printed list RunListReport has
    // already done so.
    gridCtrl.setFocus();
    StartRowEdit();
}

void ClientDlg::PrintList()
{
    // Header and body are separate tables, so both must state the same column widths, 4:17:4:9:9,
    // for the captions to stand above their cells.
    RunListReport(
        form::text("Klientide nimekiri"),
        listHeader(QStringLiteral("[1 {{4:17:4:9:9~;t5;b5 [* %s:: %s:: %s:: %s:: %s]}}]"),
                   {form::text("Kood"), form::text("Nimi"), form::text("Reg nr"), form::text("Telefon"), form::text("e-post")}),
        listBody(QStringLiteral("[1 {{4:17:4:9:9~ "), QStringLiteral("%s:: %s:: %s:: %s:: %s"),
                 GridTexts({col::CLIENTID, col::NAME, col::REGNO, col::PHONE, col::EMAIL})));
}

void ClientDlg::PrintAddressList()
{
    QList<QStringList> rows;
    // Nine cells become five fields: the last five are joined into one address. An empty part
    // keeps its space, so "A", "B", "", "1", "" give "A B  1 ".
    for (const QStringList &r : GridTexts(
             {col::CLIENTID, col::NAME, col::REGNO, col::PHONE, col::ADDRESS, col::CITY, col::REGION, col::ZIP, col::COUNTRY}))
        rows << QStringList{r[0], r[1], r[2], r[3], QStringList{r[4], r[5], r[6], r[7], r[8]}.join(QLatin1Char(' '))};
    RunListReport(
        form::text("Klientide nimekiri"),
        listHeader(QStringLiteral("[1 {{4:20:4:4:30~;t5;b5 [* %s:: %s:: %s:: %s:: %s]}}]"),
                   {form::text("Kood"), form::text("Nimi"), form::text("Reg nr"), form::text("Telefon"), form::text("Aadress")}),
        listBody(QStringLiteral("[1 {{4:20:4:4:30~ "), QStringLiteral("%s:: %s:: %s:: %s:: %s"), rows), QStringLiteral("A4R"));
}

int SelectFromList(const QStringList &names, QWidget *parent)
{
    ReportListDlg dlg(form::text("Vali raport"), parent);
    for (const QString &n : names)
        dlg.Add(n);
    if (dlg.gridCtrl.GetCount() > 0)
        dlg.gridCtrl.SetCursor(0);
    dlg.exec();
    // The result of exec is not used: the index alone tells a choice from a cancel.
    return dlg.GetIndex();
}

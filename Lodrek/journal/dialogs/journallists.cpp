/*
 * Fills the grids of three document lists, opens and removes their documents, and generates new
 * ones. Each constructor adds the grid's columns and then calls startList; the selects of
 * queryRows and queryRow deliver their values in the order those columns were added, ID first. Two
 * of the lists also have a generator in two steps: one method asks for the dates, and its ...For
 * method checks them, runs the writer and puts the created document in the grid. Database errors
 * reach the user either through setLastDbError and a false return or directly through ShowDbError.
 */
#include "journal/dialogs/journallists.h"

#include "data/dberror.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/values.h"
#include "documents/doclistquery.h"
#include "forms/enddatedlg.h"
#include "forms/perioddlg.h"
#include "journal/accountinit.h"
#include "journal/dialogs/accountinitdocdlg.h"
#include "journal/dialogs/entryeditdlg.h"
#include "journal/initbalances.h"
#include "journal/journalstore.h"
#include "journal/periodclosing.h"
#include "core/convert.h"
#include "ui/busyrun.h"
#include "ui/help.h"
#include "ui/messages.h"
#include "ui/readonlybooks.h"

namespace {

QString id(const SqlId &c) { return c.toString(); }

// The journal lists filter on DOCDATE alone, both bounds included.
sql::Expr dateCondition(const FilterSettings &filter)
{
    // An empty bound adds no term, so with both bounds empty the default expression is returned
    // and the dates restrict nothing.
    sql::Expr cond;
    if (!filter.dateFrom.isEmpty())
        cond = cond && sql::Expr(col::DOCDATE) >= filter.dateFrom;
    if (!filter.dateTo.isEmpty())
        cond = cond && sql::Expr(col::DOCDATE) <= filter.dateTo;
    return cond;
}

// A writer's failure inside the list's transaction: its text for the list to show.
bool failedWith(const QString &error)
{
    setLastDbError(error);
    return false;
}

// The header columns of a journal list: ID, ENTRYNO, DOCNO, then the two
// given, then INFO.
sql::Select journalRows(const SqlId &third, const SqlId &fourth, const sql::Expr &where)
{
    // The callers pass 6 as the column count and rely on this order: with TRDATE and TOTALSUM
    // given, a row reads ID, ENTRYNO, DOCNO, TRDATE, TOTALSUM, INFO, as the voucher grid's columns
    // do. A column added here needs the count and both grids changed too.
    return sql::Select({col::ID, col::ENTRYNO, col::DOCNO, third, fourth, col::INFO})
        .from(col::DOCHEADER)
        .where(where)
        .orderBy({col::ID});
}

} // namespace

bool editPeriodFilter(QWidget *parent, FilterSettings &filter)
{
    PeriodFilterDlg dlg(filter, parent);
    if (dlg.exec() != IDOK)
        return false;
    filter = dlg.filter;
    return true;
}

// --- Journal vouchers ------------------------------------------------------

EntryListDlg::EntryListDlg(const QString &docType, QWidget *parent)
    : JournalListPanel({23, FilterSlot::JournalVouchers}, EntryEditDlg::helpTopic(docType), parent), m_docType(docType)
{
    entryBtn.hide();
    gridCtrl.Ready(false);
    gridCtrl.AddIndex(id(col::ID));
    gridCtrl.AddColumn(id(col::ENTRYNO), QStringLiteral("Kande nr"), 70);
    gridCtrl.AddColumn(id(col::DOCNO), QStringLiteral("Dok. nr"), 70);
    gridCtrl.AddColumn(id(col::TRDATE), QStringLiteral("Dok kuup."), 70).SetConvert(m_dateConvert);
    gridCtrl.AddColumn(id(col::TOTALSUM), QStringLiteral("Summa"), 70).SetConvert(m_amountConvert).AlignRight();
    gridCtrl.AddColumn(id(col::INFO), QStringLiteral("Selgitus"), 250);
    gridCtrl.Ready(true);
    // Comes last, when the columns exist and m_docType is set. A virtual call made from this body
    // reaches this class's overrides; from a base constructor it would not.
    startList();
}

EntryListDlg::~EntryListDlg() = default;

bool EntryListDlg::queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const
{
    return docList::fetchRows(
        companyDb(), journalRows(col::TRDATE, col::TOTALSUM, (sql::Expr(col::DOCTYPE) == m_docType) && dateCondition(filter)), 6,
        rows, error);
}

std::optional<QVariantList> EntryListDlg::queryRow(qint64 docId, QString *error) const
{
    // Selects by ID alone, without the type or the period, so a document can still be read after
    // its date has moved out of the filter.
    return docList::fetchRow(companyDb(), journalRows(col::TRDATE, col::TOTALSUM, col::ID == docId), 6, error);
}

void EntryListDlg::runEditor(qint64 &docId)
{
    EntryEditDlg dlg(docId, m_docType);
    RunPanel(dlg);
}

bool EntryListDlg::removeDocument(qint64 docId)
{
    QString error;
    // A successful remove short-circuits, so failedWith runs, and sets the last error, only after
    // a failure.
    return JournalStore(companyDb()).remove(docId, &error) || failedWith(error);
}

// --- Period closings -------------------------------------------------------

CEntryListDlg::CEntryListDlg(const QString &docType, QWidget *parent)
    : JournalListPanel({26, FilterSlot::PeriodClosings}, EntryEditDlg::helpTopic(QStringLiteral("J")), parent), m_docType(docType)
{
    generateBtn.setIcon(LodrekImg::icon(LodrekImg::Calc));
    connect(&generateBtn, &QPushButton::clicked, this, [this] { ClosePeriod(); });
    gridCtrl.Ready(false);
    gridCtrl.AddIndex(id(col::ID));
    gridCtrl.AddColumn(id(col::ENTRYNO), QStringLiteral("Kande nr"), 70);
    gridCtrl.AddColumn(id(col::DOCNO), QStringLiteral("Dok. nr"), 70);
    // In a closing's header DOCDATE is the first day of the period and TRDATE the last.
    gridCtrl.AddColumn(id(col::DOCDATE), QStringLiteral("Algus"), 70).SetConvert(m_dateConvert);
    gridCtrl.AddColumn(id(col::TRDATE), QStringLiteral("Lõpp"), 70).SetConvert(m_dateConvert);
    gridCtrl.AddColumn(id(col::INFO), QStringLiteral("Selgitus"), 250);
    gridCtrl.Ready(true);
    startList();
}

CEntryListDlg::~CEntryListDlg() = default;

bool CEntryListDlg::queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const
{
    // The date filter thus tests the period's start: a closing of 1 January to 31 March is left
    // out by a filter from 1 February, though the two overlap.
    return docList::fetchRows(
        companyDb(), journalRows(col::DOCDATE, col::TRDATE, (sql::Expr(col::DOCTYPE) == m_docType) && dateCondition(filter)), 6,
        rows, error);
}

std::optional<QVariantList> CEntryListDlg::queryRow(qint64 docId, QString *error) const
{
    return docList::fetchRow(companyDb(), journalRows(col::DOCDATE, col::TRDATE, col::ID == docId), 6, error);
}

void CEntryListDlg::runEditor(qint64 &docId)
{
    EntryEditDlg dlg(docId, m_docType);
    RunPanel(dlg);
}

bool CEntryListDlg::removeDocument(qint64 docId)
{
    QString error;
    return JournalStore(companyDb()).remove(docId, &error) || failedWith(error);
}

void CEntryListDlg::ClosePeriod()
{
    if (refuseBookChange())
        return;
    QString error;
    // An empty result has two meanings: with an error text the query failed, without one the
    // account table names no summary account. Either way no dates are asked for.
    const std::optional<QString> summary = PeriodClosing(companyDb()).summaryAccount(&error);
    if (!summary) {
        if (!error.isEmpty())
            ShowDbError(error);
        else
            Exclamation(QStringLiteral("Tulemi koondkonto on kontotabelis määramata!"));
        return;
    }
    PeriodDlg dlg(this);
    dlg.SetHelpTopic(EntryEditDlg::helpTopic(QStringLiteral("J")));
    // The members keep the dates between runs for as long as this list exists.
    dlg.dateFromEdit.SetData(periodStart);
    dlg.dateToEdit.SetData(periodEnd);
    const int result = dlg.exec();
    // Remembered however the window was closed.
    periodStart = dlg.dateFromEdit.GetData();
    periodEnd = dlg.dateToEdit.GetData();
    if (result != IDOK) {
        gridCtrl.setFocus();
        return;
    }
    // An empty field becomes an invalid QDate and is passed on, leaving the verdict to
    // checkPeriod.
    const auto date = [](const QVariant &v) { return hasNoValue(v) ? QDate() : v.toDate(); };
    ClosePeriodFor(date(periodStart), date(periodEnd), *summary);
}

void CEntryListDlg::ClosePeriodFor(const QDate &start, const QDate &end, const QString &summaryAccount)
{
    // Lasts until the method returns, so it also spans the messages and the question below.
    const BusyRun busy;
    const QString refusal = PeriodClosing::checkPeriod(start, end);
    if (!refusal.isEmpty()) {
        Exclamation(refusal);
        return;
    }
    PeriodClosing closing(companyDb());
    QString error;
    const std::optional<PeriodClosing::Existing> found = closing.existing(start, end, &error);
    if (!found) {
        ShowDbError(error);
        return;
    }
    // An overlap refuses only when no closing has exactly this period. With January to March
    // closed, March to April is refused here, while January to March again goes on to the question
    // below.
    if (found->exactId < 0 && found->touches) {
        Exclamation(QStringLiteral("Periood kattub teise dokumendi perioodiga"));
        return;
    }
    if (found->exactId >= 0 && !PromptYesNo(QStringLiteral("Selle perioodi dokument on juba olemas, muuta?"))) {
        Exclamation(QStringLiteral("Dokumenti ei loodud"));
        return;
    }
    PeriodClosing::Result result;
    // A negative exactId means there is no document to rebuild, and result.created then tells
    // whether a row has to be added.
    if (!closing.run(start, end, summaryAccount, found->exactId, result, &error)) {
        // Rolled back: no header, no row, no number taken.
        ShowDbError(error);
        return;
    }
    if (result.created) {
        const int cur = gridCtrl.GetCursor();
        // With the cursor on row 2 the new row is 3; with no cursor and 5 rows it is 5, the end.
        const int row = cur >= 0 ? cur + 1 : gridCtrl.GetCount();
        gridCtrl.Insert(row);
        // RefreshRow is given the document's ID but no row, so the cursor is put on the new row
        // first.
        gridCtrl.SetCursor(row);
        RefreshRow(result.docId);
    }
    gridCtrl.setFocus();
}

// --- Account opening balances ------------------------------------------------

AccountInitListDlg::AccountInitListDlg(QWidget *parent)
    : JournalListPanel({47, FilterSlot::AccountOpenings}, AccountInitDocDlg::helpTopic(), parent)
{
    generateBtn.setIcon(LodrekImg::icon(LodrekImg::Calc));
    connect(&generateBtn, &QPushButton::clicked, this, [this] { GenerateInitBalances(); });
    gridCtrl.Ready(false);
    gridCtrl.AddIndex(id(col::ID));
    gridCtrl.AddColumn(id(col::DOCDATE), QStringLiteral("Kuupäev"), 70).SetConvert(m_dateConvert);
    gridCtrl.Ready(true);
    startList();
}

AccountInitListDlg::~AccountInitListDlg() = default;

bool AccountInitListDlg::queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const
{
    // The opening balances have a table of their own, so no document type is tested and the period
    // is the whole condition.
    return docList::fetchRows(
        companyDb(),
        sql::Select({col::ID, col::DOCDATE}).from(col::ACCOUNTINITLIST).where(dateCondition(filter)).orderBy({col::ID}), 2, rows,
        error);
}

std::optional<QVariantList> AccountInitListDlg::queryRow(qint64 docId, QString *error) const
{
    return docList::fetchRow(companyDb(), sql::Select({col::ID, col::DOCDATE}).from(col::ACCOUNTINITLIST).where(col::ID == docId),
                             2, error);
}

void AccountInitListDlg::runEditor(qint64 &docId)
{
    AccountInitDocDlg dlg(docId);
    RunPanel(dlg);
}

bool AccountInitListDlg::removeDocument(qint64 docId)
{
    QString error;
    return AccountInitStore(companyDb()).remove(docId, &error) || failedWith(error);
}

void AccountInitListDlg::GenerateInitBalances()
{
    if (refuseBookChange())
        return;
    EndDateDlg dlg(this);
    // The slot is empty until a generation has stored its date; the window then keeps its own
    // initial value.
    const QString last = ParamsLocal().slot(kLastGenerationSlot);
    if (!last.isEmpty())
        dlg.dateToEdit.SetData(ReadDateText(last).date());
    if (dlg.exec() != IDOK)
        return;
    const QVariant date = dlg.dateToEdit.GetData();
    // Accepting the window without a date ends quietly, with nothing generated.
    if (hasNoValue(date))
        return;
    GenerateFor(date.toDate());
}

void AccountInitListDlg::GenerateFor(const QDate &date)
{
    const BusyRun busy;
    InitBalanceGenerator generator(companyDb());
    QString error;
    // The earliest opening document dated on or after the chosen day: no value when the query
    // failed, an empty text when there is none.
    const std::optional<QString> next = generator.nextDate(date, &error);
    if (!next) {
        ShowDbError(error);
        return;
    }
    const QString chosen = SqlDateText(date);
    // Both dates are SqlDateText texts and compare as such. With documents of 1 January and 1
    // July, choosing 1 January is refused, 1 March finds 1 July and only warns, and 1 August finds
    // nothing and goes on silently.
    if (*next == chosen) {
        Exclamation(QStringLiteral("Selle kuupäevaga saldo on juba olemas"));
        return;
    }
    if (!next->isEmpty() && *next > chosen)
        Exclamation(QStringLiteral("Hilisema kuupäevaga saldod on juba olemas, saldod luuakse siiski"));
    InitBalanceGenerator::Result result;
    if (!generator.run(date, result, &error)) {
        // Rolled back: no document, and the last generation's date stays.
        ShowDbError(error);
        return;
    }
    // Stored only when an earlier opening document served as the base, and before the test for
    // rows, so a generation that yields no document can still move the preset date.
    if (result.hadBase)
        ParamsLocal().setSlot(kLastGenerationSlot, chosen);
    // The run succeeded but every balance came to zero, so no header was inserted and there is no
    // row to show.
    if (result.docId < 0) {
        PromptOK(QStringLiteral("Ridu pole, dokumenti ei moodustatud"));
        return;
    }
    // Goes to the end of the grid, whereas a new closing goes after the cursor row.
    const int row = gridCtrl.Add();
    gridCtrl.SetCursor(row);
    RefreshRow(result.docId);
}

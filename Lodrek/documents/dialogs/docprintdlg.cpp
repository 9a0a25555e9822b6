// The editor's "&Raport": the document as the editor shows it, in the
// report window.

#include "data/globals.h"
#include "data/schema.h"
#include "documents/dialogs/docdlg.h"
#include "documents/docprint.h"
#include "documents/dialogs/taxlookup.h"
#include "ui/reportdlg.h"
#include "masterdata/dialogs/bankdlg.h"
#include "core/convert.h"
#include "ui/messages.h"

namespace {

// The company's bank account for the invoice: none gives a warning and empty
// bank lines, one is taken without asking, several are offered in the
// picker. False when the user cancels the choice.
bool chooseBankAccount(QWidget *parent, QString &accountNo, QString &bank)
{
    BankSelectDlg dlg(parent); // keeps its state in Params when it goes
    if (!dlg.Read())
        return false; // the error is shown; no invoice without its bank lines
    if (dlg.GetCount() == 0) {
        Exclamation(QStringLiteral("Pangakontosid pole määratud"));
        return true;
    }
    if (dlg.GetCount() == 1) {
        accountNo = DisplayText(dlg.gridCtrl.Get(0, col::ACCOUNTNO.toString()));
        bank = DisplayText(dlg.gridCtrl.Get(0, col::BANK.toString()));
        return true;
    }
    if (dlg.exec() != IDOK)
        return false;
    accountNo = dlg.GetAccountNo();
    bank = dlg.GetBank();
    return true;
}

} // namespace

void DocDlg::Print()
{
    if (!rowGrid.EndEdit(true))
        return;
    const TradeDocument doc = Document();
    // Printed without what was typed there, the form would look complete.
    if (const std::optional<store::Refusal> f = unreadableHeaderField(doc)) {
        showFailure(*f);
        return;
    }
    QString error;
    const std::optional<PrintClient> client = readPrintClient(companyDb(), doc.header.CLIENTID, &error);
    if (!error.isEmpty()) {
        ShowDbError(error);
        return;
    }
    QString accountNo;
    QString bank;
    if (m_docType == QLatin1String("A") && !chooseBankAccount(this, accountNo, bank))
        return;
    const PrintedDocument printed = buildPrintedDocument(doc, OrgData(), client, accountNo, bank, lookupTaxes());
    ReportDlg dlg;
    dlg.report.AddHeader(printed.header);
    dlg.report.AddText(printed.rows);
    dlg.report.AddText(printed.closing);
    dlg.Setup();
    RunPanel(dlg);
}

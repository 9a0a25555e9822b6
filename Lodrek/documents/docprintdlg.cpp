// The editor's "&Raport": the document as the editor shows it, in the
// report window.

#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "documents/docdlg.h"
#include "documents/docprint.h"
#include "reports/engine/reportdlg.h"
#include "ui/forms/smalldialogs.h"
#include "ui/messages.h"

namespace {

struct BankAccount {
    QString accountNo;
    QString bank;
    QString name;
};

// The company's bank accounts: none gives a warning and empty bank lines,
// one is taken without asking, several are offered to choose from. False
// when the user cancels the choice.
bool chooseBankAccount(QWidget *parent, QString &accountNo, QString &bank)
{
    std::vector<BankAccount> accounts;
    sql::Query q(companyDb());
    if (q.exec(sql::Select({col::ACCOUNTNO, col::BANK, col::NAME}).from(col::BANKACCOUNTS).orderBy({col::ID})))
        while (q.next())
            accounts.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    if (accounts.empty()) {
        Exclamation(QStringLiteral("Pangakontosid pole määratud"));
        return true;
    }
    if (accounts.size() == 1) {
        accountNo = accounts[0].accountNo;
        bank = accounts[0].bank;
        return true;
    }
    ReportListDlg dlg(QStringLiteral("Vali pangakonto"), parent);
    for (const BankAccount &a : accounts)
        dlg.Add(a.name + QStringLiteral("  ") + a.bank + QStringLiteral("  ") + a.accountNo);
    dlg.exec();
    const int i = dlg.GetIndex();
    if (i < 0 || i >= int(accounts.size()))
        return false;
    accountNo = accounts[size_t(i)].accountNo;
    bank = accounts[size_t(i)].bank;
    return true;
}

} // namespace

void DocDlg::Print()
{
    rowGrid.EndEdit(true);
    const TradeDocument doc = Document();
    QString accountNo;
    QString bank;
    if (m_docType == QLatin1String("A") && !chooseBankAccount(this, accountNo, bank))
        return;
    const PrintedDocument printed =
        buildPrintedDocument(doc, OrgData(), readPrintClient(companyDb(), doc.header.CLIENTID), accountNo, bank,
                             lookupTaxes());
    ReportDlg dlg;
    dlg.report.AddHeader(printed.header);
    dlg.report.AddText(printed.rows);
    dlg.report.AddText(printed.closing);
    dlg.Setup();
    RunPanel(dlg);
}

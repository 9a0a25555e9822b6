/*
 * Asks for a payment date and one of the company's bank accounts, reads the payment orders due for
 * that choice and writes them as one SEPA file. The date dialog only collects a date;
 * ExportSepaPayments runs the whole sequence, and leaving any dialog on the way ends it with
 * nothing written. Orders are read and checked before a file name is asked for, and their ids go
 * to CommitSepaExport together with the finished bytes.
 */
#include "exports/dialogs/sepaexport.h"

#include "data/globals.h"
#include "data/schema.h"
#include "data/values.h"
#include "exports/sepaorders.h"
#include "forms/smalldialogs.h"
#include "masterdata/dialogs/bankdlg.h"
#include "ui/busyrun.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/messages.h"
#include "ui/reportprogress.h"
#include "core/periodpresets.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>

namespace {

constexpr int kFolderSlot = 51; // Params: the folder of the last SEPA file

QString helpTopic() { return form::text("topic://Lodrek/app/Sepamakse$et-ee"); }

} // namespace

SepaPayDateDlg::SepaPayDateDlg(QWidget *parent) : WithSepaPayDateLayout<QDialog>(parent)
{
    setWindowTitle(form::text("Makse kuupäev"));
    helpBtn.setIcon(LodrekImg::icon(u"Help"));
    selectBtn.setIcon(LodrekImg::icon(u"Accept"));
    cancelBtn.setIcon(LodrekImg::icon(u"Reject"));
    connect(&helpBtn, &QPushButton::clicked, this, [this] { ShowHelp(); });
    connect(&selectBtn, &QPushButton::clicked, this, [this] { done(IDOK); });
    connect(&cancelBtn, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    dateEdit.SetData(PeriodPresets::today());
    new form::KeyRouter(this, [this](QKeyEvent *e) { return Key(e); });
}

SepaPayDateDlg::~SepaPayDateDlg() = default;

void SepaPayDateDlg::ShowHelp() { ShowHelpTopic(helpTopic()); }

// QDialog's own reject would end with 0; this way closing the window gives the same result as the
// cancel button.
void SepaPayDateDlg::reject() { done(IDCANCEL); }

bool SepaPayDateDlg::Key(QKeyEvent *e)
{
    // Esc or F1 with Shift, Ctrl or Alt held is left alone.
    if (e->modifiers() != Qt::NoModifier)
        return false;
    if (e->key() == Qt::Key_Escape) {
        done(IDCANCEL);
        return true;
    }
    if (e->key() == Qt::Key_F1) {
        ShowHelp();
        return true;
    }
    return false;
}

void ExportSepaPayments(QWidget *parent)
{
    BankSelectDlg chooser(parent);
    SepaPayDateDlg dateDlg(parent);
    if (dateDlg.exec() != IDOK)
        return;

    const QDate today = PeriodPresets::today();
    const QString paymentDate = SqlDateText(dateDlg.dateEdit.GetData());
    // Compared as texts, so SqlDateText must give texts that sort in date order. With today the
    // 10th, the 9th asks here, the 10th to the 15th pass without a question and the 16th asks
    // below.
    if (paymentDate < SqlDateText(today) && !PromptYesNo(form::text("Maksepäev on minevikus! Kas jätkame?")))
        return;
    if (paymentDate > SqlDateText(today.addDays(5))
        && !PromptYesNo(form::text("Maksepäev enam kui viie päeva pärast! Kas jätkame?")))
        return;

    if (chooser.GetCount() == 0) {
        Exclamation(form::text("Pangakontosid pole määratud"));
        return;
    }
    // With one account it is taken without asking.
    if (chooser.GetCount() > 1 && chooser.exec() != IDOK)
        return;
    const SepaAccount account{chooser.GetAccount(), chooser.GetAccountNo(), chooser.GetBank()};

    const OrgRecord &org = OrgData();
    const QString problem = SepaDebtorProblem(account, org.value(col::NAME), org.value(col::COUNTRYCODE), org.value(col::MONEY));
    if (!problem.isEmpty()) {
        Exclamation(problem);
        return;
    }

    // Declared outside the block because the orders must outlive the busy cursor and progress
    // window, which are gone before a message or the file dialog opens.
    SepaOrders orders;
    {
        // The user waits for the read: the busy cursor, and a progress
        // window when it takes a while.
        const BusyRun busy;
        ReportProgress progress(parent);
        progress.Reset(0);
        orders = ReadSepaOrders(companyDb(), account.account, paymentDate, [&progress] { return !progress.Canceled(); });
    }
    if (orders.cancelled)
        return;
    if (orders.readFailed) {
        ShowDbError(orders.error);
        return;
    }
    const QString creationTime = SepaDateTimeText();
    // One faulty order stops the export of all of them, so the file never holds just a part of the
    // orders read.
    if (!orders.problems.isEmpty()) {
        ErrListDlg errors(parent);
        errors.errEdit.SetQTF(SepaProblemsQtf(orders.problems));
        errors.exec();
        return;
    }

    QString folder = Params().slot(kFolderSlot);
    if (folder.isEmpty())
        folder = QDir::currentPath();
    const QString path = SelectFileSave(form::text("Salvesta fail"), QDir(folder).filePath(QStringLiteral("makse.xml")),
                                        QStringLiteral("XML (*.xml)"));
    if (path.isEmpty())
        return;
    // Stored before the file is made, so the folder is remembered even if the export is then
    // cancelled or fails.
    Params().setSlot(kFolderSlot, QFileInfo(path).absolutePath());

    const BusyRun busy;
    ReportProgress progress(parent);
    progress.Reset(0);
    const auto poll = [&progress] { return !progress.Canceled(); };
    QByteArray bytes;
    if (!SepaDocumentInParts(orders.payments,
                             SepaDebtorOf(account, org.value(col::NAME), org.value(col::COUNTRYCODE), org.value(col::MONEY)),
                             creationTime, poll, bytes))
        return;
    // Taken from the same list the document was built from, so the ids committed match the
    // payments in the file.
    QList<qint64> ids;
    for (const SepaPayment &p : orders.payments)
        ids.append(p.id);
    QString error;
    if (!CommitSepaExport(companyDb(), path, bytes, ids, &error, poll) && !error.isEmpty())
        ShowDbError(error);
}

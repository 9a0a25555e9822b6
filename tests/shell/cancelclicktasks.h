#pragma once

// The tasks that show a progress window, as a table of rows for the tests
// that click its button ("Katkesta", "Loobu") while the task runs: every
// task of the company files (the backup, the restore, the import, "Koopia"
// and "Lisa" of the company selection, the check of books opened that the
// program did not leave whole) and the report window's PDF and print.

#include "companies/archiveshared.h"
#include "companies/backup.h"
#include "companies/companylistedit.h"
#include "companies/importdb.h"
#include "companies/restore.h"
#include "copyway.h"
#include "data/globals.h"
#include "shell/companyopen.h"
#include "shell/companytasks.h"
#include "support/tempcompany.h"
#include "test_company_support.h"
#include "ui/cancelclick.h"
#include "ui/messages.h"
#include "ui/reportdlg.h"
#include "ui/reporttesthelpers.h"
#include "ui/reportdlg_fortests.h"
#include "shell/archiveprogress_fortests.h"

#include <QFile>
#include <QPrinter>
#include <vector>

namespace cancelclick {

using namespace companytest;

inline const QString kCompany = QStringLiteral("Lodrek0001.db");
inline const QString kBackup = QStringLiteral("full.zip");
// Books another program left with an index out of step: a check read to
// its end names them.
inline const QString kNotWhole = QStringLiteral("muu.db");
inline const QString kPdf = QStringLiteral("aruanne.pdf");

// The company "Üks", with rows enough that each task on it takes several
// steps, open, the shipped templates installed beside the program, and a
// backup of it; the company changed since.
class TasksCompany : public ShellFolder {
protected:
    void SetUp() override
    {
        ShellFolder::SetUp();
        listLargeCompany(kCompany);
        installTemplates();
        ScriptedDialogs quiet;
        archiveprogress::setTestHook([](const QString &, qint64, qint64) { return false; });
        ASSERT_TRUE(OpenCompany(kCompany, QStringLiteral("Üks")));
        ASSERT_TRUE(WriteBackup(kBackup, backupFileList().files, shellTaskIo()));
        archiveprogress::setTestHook({});
        closeCompanyDb();
        ASSERT_TRUE(execSql(kCompany, QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('D', 'hiljem')")));
        ASSERT_TRUE(OpenCompany(kCompany, QStringLiteral("Üks")));
        ASSERT_TRUE(writeBytes(kNotWhole, readBytes(kCompany)));
        ASSERT_TRUE(insertPastIndexes(kNotWhole, QStringLiteral("DEPARTMENT"),
                                      QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('P', 'peidus')")));
        reportdlg::setPrintDialogRunner([](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(kPdf);
            return true;
        });
    }
    void TearDown() override
    {
        reportdlg::setPrintDialogRunner({});
        ShellFolder::TearDown();
    }
    // The report windows' outputs show their progress windows at once.
    const ProgressShownAtOnce atOnce;
};

inline bool changeKept() { return readBytes(kCompany).contains("hiljem"); }

inline int companiesListed() { return int(readCompanyList().entries.size()); }

// A report of some hundred pages in its window, saved as a PDF (pdf) or
// printed to the file the print dialog names.
inline void reportOut(ScriptedDialogs &dialogs, bool pdf)
{
    ReportDlg dlg;
    dlg.report.AddText(rowsBody(6000));
    dlg.Setup();
    dlg.show();
    if (pdf) {
        dialogs.file(kPdf);
        dlg.pdfBtn.click();
    } else {
        dlg.printBtn.click();
    }
}

inline std::vector<StoppedTask> tasks()
{
    const QString backupCancelled = QStringLiteral("Varukoopia tegemine katkestatud");
    // A restore or an import stopped says it was stopped, the books as
    // they were; no read or write failed.
    const QString importStopped = QStringLiteral("Importimine katkestatud, senised andmebaasid jäid alles");
    // Asked before the copy or the new company is made.
    const QString saveChanges = QStringLiteral("Kas salvestada muutused?");
    return {
        {"varukoopia",
         [](ScriptedDialogs &) { WriteBackup(QStringLiteral("b.zip"), backupFileList().files, shellTaskIo()); },
         [] { return !QFile::exists(QStringLiteral("b.zip")); },
         {backupCancelled}},
        {"taastamine, praegune",
         [](ScriptedDialogs &) {
             RestoreTask task(shellTaskIo());
             task.RestoreOne(kBackup, kCompany);
         },
         [] { return changeKept(); },
         {archivetext::restoreStopped()}},
        {"taastamine, kõik",
         [](ScriptedDialogs &) {
             RestoreTask task(shellTaskIo());
             task.ReadCompanyList();
             task.RestoreAll(kBackup);
         },
         [] { return changeKept(); },
         {archivetext::restoreStopped()}},
        {"import",
         [](ScriptedDialogs &) { ImportFromArchive(kBackup, shellTaskIo()); },
         [] { return changeKept(); },
         {importStopped}},
        {"Koopia", copyFirstCompany, [] { return companiesListed() == 1; }, {saveChanges}},
        {"Lisa", addFromTemplate, [] { return companiesListed() == 1; }, {saveChanges}},
        {"aruanne, PDF",
         [](ScriptedDialogs &d) { reportOut(d, true); },
         [] { return !QFile::exists(kPdf); },
         {QStringLiteral("Salvesta PDF file")}},
        {"aruanne, printimine", [](ScriptedDialogs &d) { reportOut(d, false); }, [] { return !QFile::exists(kPdf); }, {}},
        // Last: the company before is closed as other books open. Their
        // check stopped, they do not open: nothing reads books for work that
        // no check judged. The box that says so ends the work, and the key
        // typed on as it started is left unused.
        {"avamise kontroll",
         [](ScriptedDialogs &) { OpenCompany(kNotWhole, QStringLiteral("Muu")); },
         [] { return companyDbPath().isEmpty() && !companyDb().isOpen(); },
         {checkStoppedText(kNotWhole) + QStringLiteral("\n\nTöö ajal tehtud klahvivajutusi jäi kasutamata: 1.")},
         0,
         false},
    };
}

} // namespace cancelclick

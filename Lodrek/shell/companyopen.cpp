#include "shell/companyopen.h"

#include "companies/wholebooks.h"
#include "data/companycheck.h"
#include "data/globals.h"
#include "data/savefile.h"
#include "shell/companydata.h"
#include "shell/companytasks.h"
#include "ui/busyrun.h"
#include "ui/messages.h"
#include "ui/readonlybooks.h"

#include <QFileInfo>

namespace {

std::function<void()> &stateHandler()
{
    static std::function<void()> handler;
    return handler;
}

void notify()
{
    if (stateHandler())
        stateHandler()();
}

void forgetCompany()
{
    closeCompanyDb();
    companyDbPath().clear();
    companyName().clear();
    companyTitle() = programTitle();
}

// Opens file on companyDb, refuses a file that is not a company database and
// loads the company data when load is set. On failure the user is told once,
// no company is open and false comes back.
bool openChecked(const QString &file, bool load)
{
    const BusyRun busy;
    QString failure;
    if (!openCompanyDb(file, &failure)) {
        forgetCompany();
        Exclamation(withWriteFailure(companyOpenFailedText(), failure));
        return false;
    }
    const CompanyCheck check = checkCompanySchema(companyDb());
    if (!check.ok()) {
        forgetCompany();
        if (check.error.isEmpty())
            Exclamation(notCompanyDatabaseText(file, check.missing));
        else
            ShowDbError(check.error);
        return false;
    }
    companyDbPath() = file;
    QString error;
    if (load && !LoadCompanyData(&error)) {
        forgetCompany();
        ShowDbError(error);
        return false;
    }
    return true;
}

// SQLite's check reads every page, about 20 s a gigabyte: books larger than
// this are checked under a progress window, which keeps the program
// answering and lets the user stop the check (the books open all the same).
constexpr qint64 kQuietCheckBytes = 2 * 1024 * 1024;

// Tells the user once when the books just opened are not whole.
void checkOpenedBooks(const QString &file, const QString &name)
{
    bool cancelled = false;
    int status = 0;
    if (QFileInfo(file).size() > kQuietCheckBytes) {
        status = booksStatus(file, shellTaskIo().startProgress(checkingBooksText(file)), &cancelled);
    } else {
        const BusyRun busy;
        status = booksStatus(file);
    }
    if (!cancelled && booksContentStatus(status))
        Exclamation(notWholeBooksText(name, file, status));
}

} // namespace

QString checkingBooksText(const QString &file) { return QStringLiteral("Kontrollin andmebaasi %1").arg(file); }

QString notCompanyDatabaseText(const QString &file, const QString &missing)
{
    return QStringLiteral("Fail %1 ei ole ettevõtte andmebaas (%2), seda ei avatud").arg(file, missing);
}

QString companyOpenFailedText() { return QStringLiteral("Andmebaasi ei õnnestunud avada"); }

void setCompanyStateHandler(std::function<void()> handler) { stateHandler() = std::move(handler); }

bool OpenCompany(const QString &file, const QString &name)
{
    closeCompanyDb();
    companyName() = name;
    const bool opened = openChecked(file, true);
    notify();
    // Said once, as the books open: they are looked at, not changed.
    if (opened && !companyReadOnly().isEmpty())
        PromptOK(readOnlyNoticeText());
    // Said once too: books that are not whole are worked in with the user
    // knowing, before a backup of them is needed.
    if (opened)
        checkOpenedBooks(file, name);
    return opened;
}

bool ReopenCompany(bool reload)
{
    if (companyDbPath().isEmpty())
        return true;
    const bool opened = openChecked(companyDbPath(), reload);
    notify();
    return opened;
}

void CloseCompany()
{
    forgetCompany();
    notify();
}

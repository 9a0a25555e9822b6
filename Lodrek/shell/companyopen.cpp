#include "shell/companyopen.h"

#include "companies/booksmark.h"
#include "companies/journals.h"
#include "companies/wholebooks.h"
#include "data/companycheck.h"
#include "data/filekind.h"
#include "data/globals.h"
#include "data/savefile.h"
#include "shell/companydata.h"
#include "shell/companytasks.h"
#include "ui/busyrun.h"
#include "ui/messages.h"
#include "ui/readonlybooks.h"

#include <QFileInfo>
#include <optional>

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

// The books known whole: found as the program left them whole, or checked
// whole as they opened. Only they are noted as left whole when they close.
// Known by their file too, so that other books put under the same name (a
// restore) are not taken for them.
struct KnownWhole {
    QString file;
    std::optional<FileId> id;
};

KnownWhole &knownWhole()
{
    static KnownWhole books;
    return books;
}

void setOpenBooksWhole(bool whole)
{
    knownWhole() = whole ? KnownWhole{companyDbPath(), fileIdOf(companyDbPath())} : KnownWhole{};
}

bool openBooksWhole()
{
    const KnownWhole &books = knownWhole();
    return !books.file.isEmpty() && books.file == companyDbPath() && books.id && books.id == fileIdOf(books.file);
}

// Closes companyDb, no company open. With noting set, the books the
// program leaves whole are noted so (markBooksLeft), so that they open
// next without a whole check, and any other's note is dropped.
void closeBooks(bool noting)
{
    const QString file = companyDbPath();
    const bool whole = openBooksWhole();
    closeCompanyDb();
    companyDbPath().clear();
    setOpenBooksWhole(false);
    if (noting && !file.isEmpty() && whole)
        markBooksLeft(file);
    else if (noting && !file.isEmpty())
        forgetBooksLeft(file);
}

void closeCompany(bool noting)
{
    closeBooks(noting);
    companyName().clear();
    companyTitle() = programTitle();
}

// Books that did not open, or open no more, are not left whole.
void forgetCompany()
{
    setOpenBooksWhole(false);
    closeCompany(true);
}

// Opens file on companyDb, refuses a file that is not a company database and
// loads the company data when load is set. On failure the user is told once,
// no company is open and false comes back. Books byte for byte as the
// program left them (booksAsLeft, looked at before SQLite opens them, which
// may play a crash's change into them) had their schema checked whole
// before and open known whole; *asLeft says whether they were.
bool openChecked(const QString &file, bool load, bool *asLeft)
{
    *asLeft = booksAsLeft(file);
    const BusyRun busy;
    QString failure;
    if (!openCompanyDb(file, &failure)) {
        forgetCompany();
        Exclamation(withWriteFailure(companyOpenFailedText(), failure));
        return false;
    }
    const CompanyCheck check = *asLeft ? checkSchemaOfBooksAsLeft(companyDb()) : checkCompanySchema(companyDb());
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
    if (*asLeft)
        setOpenBooksWhole(true);
    return true;
}

// SQLite's check reads every page, about a minute a gigabyte: books larger
// than this are checked under a progress window, which keeps the program
// answering and lets the user stop the check (the books open all the same).
constexpr qint64 kQuietCheckBytes = 2 * 1024 * 1024;

// Tells the user once when the books just opened are not whole. They are
// read as SQLite reads them: what a log beside them holds committed is
// first written into the file (settleJournal), as a backup does; books
// whose change does not settle (another program writing) are not judged.
void checkOpenedBooks(const QString &file, const QString &name)
{
    if (!settleJournal(file))
        return;
    bool cancelled = false;
    int status = 0;
    if (QFileInfo(file).size() > kQuietCheckBytes) {
        status = booksStatus(file, shellTaskIo().startProgress(checkingBooksText(file)), &cancelled);
    } else {
        const BusyRun busy;
        status = booksStatus(file);
    }
    setOpenBooksWhole(!cancelled && status == 0);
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
    closeBooks(true);
    companyName() = name;
    bool asLeft = false;
    const bool opened = openChecked(file, true, &asLeft);
    notify();
    // Said once, as the books open: they are looked at, not changed.
    if (opened && !companyReadOnly().isEmpty())
        PromptOK(readOnlyNoticeText());
    // Said once too: books that are not whole are worked in with the user
    // knowing, before a backup of them is needed. Books as the program left
    // them whole are not read through again.
    if (opened && !asLeft)
        checkOpenedBooks(file, name);
    return opened;
}

bool ReopenCompany(bool reload)
{
    if (companyDbPath().isEmpty())
        return true;
    // Books a restore put in place and noted whole as it made them are
    // known whole as they open again, and noted so when they close.
    // A copy: a refusal forgets the company's path before it names the file.
    const QString file = companyDbPath();
    bool asLeft = false;
    const bool opened = openChecked(file, reload, &asLeft);
    notify();
    return opened;
}

void CloseCompany()
{
    // Closed for the books to be replaced or removed (a restore, an
    // import, the company deleted): nothing is noted in the data folder.
    closeCompany(false);
    notify();
}

void LeaveCompany()
{
    if (openBooksWhole())
        closeCompany(true);
}

#include "shell/companyopen.h"

#include "companies/booksmark.h"
#include "companies/journals.h"
#include "companies/programform.h"
#include "companies/wholebooks.h"
#include "data/bookswatch.h"
#include "data/companycheck.h"
#include "data/filekind.h"
#include "data/globals.h"
#include "data/readfile.h"
#include "data/savefile.h"
#include "data/sidefiles.h"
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
// next without a whole check, and any other's note is dropped: books
// known whole when they opened that anything but the program wrote since
// (companyBooksWrittenElsewhere) are not left whole.
// The note is taken while the program still holds the books, their log
// written into the file first (the close then writes nothing of them): no
// other program writes them between the note and the close.
void closeBooks(bool noting)
{
    const QString file = companyDbPath();
    const bool whole = openBooksWhole() && !companyBooksWrittenElsewhere();
    if (noting && !file.isEmpty() && whole) {
        checkpointCompanyDb(file);
        markBooksLeft(file);
    } else if (noting && !file.isEmpty()) {
        forgetBooksLeft(file);
    }
    closeCompanyDb();
    stopWatchingCompanyBooks();
    companyDbPath().clear();
    setOpenBooksWhole(false);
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

// Opens file on companyDb and refuses a file that is not a company
// database. On failure the user is told once, no company is open and false
// comes back. Books byte for byte as the program left them (booksAsLeft,
// looked at before SQLite opens them, which may play a crash's change into
// them, and again once the program holds them, so that no other program
// wrote them between the look and the lock) had their schema checked whole
// before; *asLeft says whether they were.
bool openBooks(const QString &file, bool *asLeft)
{
    *asLeft = booksAsLeft(file);
    const BusyRun busy;
    QString failure;
    if (!openCompanyDb(file, &failure)) {
        forgetCompany();
        Exclamation(withWriteFailure(companyOpenFailedText(), failure));
        return false;
    }
    *asLeft = *asLeft && booksAsLeft(file);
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
    return true;
}

// The books open on companyDb made the company's: its data loaded when load
// is set, books as the program left them known whole, and from here on
// every write but the program's own watched for; books opened again after
// the program closed them a while (again set) are watched on, unless they
// are as the program left them. False, told, no company open, when the
// data do not read.
bool loadBooks(bool load, bool asLeft, bool again = false)
{
    QString error;
    if (load) {
        const BusyRun busy;
        if (!LoadCompanyData(&error)) {
            forgetCompany();
            ShowDbError(error);
            return false;
        }
    }
    if (asLeft)
        setOpenBooksWhole(true);
    if (again && !asLeft)
        keepWatchingCompanyBooks();
    else
        watchCompanyBooks();
    return true;
}

// SQLite's check reads every page, about a minute a gigabyte: books larger
// than this are checked under a progress window, which keeps the program
// answering and lets the user stop the check (the books then do not open).
constexpr qint64 kQuietCheckBytes = 2 * 1024 * 1024;

// The books of the company name, open on companyDb from file, whose indexes
// alone are out of step: every read through such an index misses rows of
// its table (a report short of entries, a rule that finds no other opening
// of a date, a code taken for unused), so they are mended before anything
// reads them for work, as every way in mends such books
// (rebuiltBooksStatus): their indexes rebuilt from their tables in one
// transaction of the connection that holds them, then checked whole again.
// What the rebuild and its check found, or, when the books were not mended
// (books read alone, no room on the disk, the rebuild stopped),
// kIndexOutOfStep with *why saying why ("" when the progress told it);
// books another program holds say so, with nothing of the books' state.
int mendOpenedBooks(const QString &file, const TaskIo::Step &progress, QString *why, bool *inUse)
{
    if (!companyReadOnly().isEmpty()) {
        *why = companyReadOnly();
        return kIndexOutOfStep;
    }
    bool cancelled = false;
    const int status = rebuiltBooksStatus(file, progress, &cancelled);
    if (cancelled)
        return kIndexOutOfStep;
    *inUse = status == EBUSY;
    *why = *inUse ? booksInUseFailure(file) : rebuildRoomFailure(QFileInfo(file).absolutePath(), status);
    return why->isEmpty() ? status : kIndexOutOfStep;
}

// The books of the company name, open on companyDb from file and just
// judged whole, brought to the program's form before anything reads them
// for work (bringBooksToProgramForm, as every way in brings them), through
// companyDb, which holds them throughout. Books read alone are left as they
// are. "" when the books are in the program's form, codes rewritten added
// to *notice, said once; else what refuses them (a code twice in one list,
// no room), the books as they were.
QString bringOpenedBooksToProgramForm(const QString &file, const QString &name, QString *notice)
{
    if (!companyReadOnly().isEmpty())
        return {};
    const ProgramForm form = bringBooksToProgramForm(file, true);
    if (form.refused())
        return programFormFailure(name, file, form);
    if (form.rewritten)
        *notice = (notice->isEmpty() ? QString() : *notice + u'\n') + codesRewrittenText(name, file);
    return {};
}

// Checks the books of the company name just opened from file, before
// anything reads them for work. They are read as SQLite reads them: what a
// log beside them holds committed is first written into the file
// (settleJournal), as a backup does. Books whose change does not settle
// (another program holds them: books read alone, which the program does not
// lock), and books whose check the user stops, are refused: nothing reads
// books for work that no check judged. Books whose indexes alone are out of
// step are mended (mendOpenedBooks); those that cannot be are refused
// naming the file: false, told, no company open. Else *notice is what the
// user is told once the books are open: that they were mended, or what is
// wrong with books that are not whole.
bool checkOpenedBooks(const QString &file, const QString &name, QString *notice)
{
    if (QString unsettled; !settleJournal(file, &unsettled)) {
        forgetCompany();
        Exclamation(withWriteFailure(companyOpenFailedText(), unsettled));
        return false;
    }
    bool cancelled = false;
    int status = 0;
    const bool large = QFileInfo(file).size() > kQuietCheckBytes;
    std::optional<BusyRun> busy;
    if (!large)
        busy.emplace();
    status = booksStatus(file, large ? shellTaskIo().startProgress(checkingBooksText(file)) : TaskIo::Step(), &cancelled);
    if (cancelled) {
        busy.reset();
        forgetCompany();
        Exclamation(checkStoppedText(file));
        return false;
    }
    if (status == kIndexOutOfStep) {
        QString why;
        bool inUse = false;
        status =
            mendOpenedBooks(file, large ? shellTaskIo().startProgress(mendingBooksText(file)) : TaskIo::Step(), &why, &inUse);
        if (status == kIndexOutOfStep) {
            busy.reset();
            forgetCompany();
            Exclamation(withWriteFailure(
                withWriteFailure(companyOpenFailedText(), inUse ? QString() : notWholeBooksText(name, file, status)), why));
            return false;
        }
        if (status == 0)
            *notice = mendedBooksText(name, file);
    }
    if (const QString refused = status == 0 ? bringOpenedBooksToProgramForm(file, name, notice) : QString(); !refused.isEmpty()) {
        busy.reset();
        forgetCompany();
        Exclamation(withWriteFailure(companyOpenFailedText(), refused));
        return false;
    }
    setOpenBooksWhole(status == 0);
    if (booksContentStatus(status))
        *notice = notWholeBooksText(name, file, status);
    return true;
}

} // namespace

QString checkingBooksText(const QString &file) { return QStringLiteral("Kontrollin andmebaasi %1").arg(file); }

QString mendingBooksText(const QString &file) { return QStringLiteral("Ehitan andmebaasi %1 indekseid uuesti").arg(file); }

QString checkStoppedText(const QString &file)
{
    return QStringLiteral("Andmebaasi %1 kontroll katkestati: ettevõtet ei avatud").arg(file);
}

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
    // Books not as the program left them whole are checked before anything
    // reads them for work.
    bool asLeft = false;
    QString notice;
    const bool opened = openBooks(file, &asLeft) && (asLeft || checkOpenedBooks(file, name, &notice)) && loadBooks(true, asLeft);
    notify();
    // Said once, as the books open: they are looked at, not changed.
    if (opened && !companyReadOnly().isEmpty())
        PromptOK(readOnlyNoticeText());
    // Said once too: books that are not whole are worked in with the user
    // knowing, before a backup of them is needed.
    if (opened && !notice.isEmpty())
        Exclamation(notice);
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
    // Books a check found out of step meanwhile (a backup's, after another
    // program wrote them) are mended before they are worked in again.
    QString notice;
    const bool opened = openBooks(file, &asLeft) && (!booksFoundOutOfStep(file) || checkOpenedBooks(file, companyName(), &notice))
        && loadBooks(reload || !notice.isEmpty(), asLeft, true);
    notify();
    if (opened && !notice.isEmpty())
        Exclamation(notice);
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

#pragma once

#include <QString>
#include <functional>

// Opening and closing the company the program works with: companyDb,
// companyDbPath, companyName and companyTitle change together here, so that
// a company whose database does not open is never left half open.

// Closes the open company and opens file (a company list file name) as the
// company name. On success companyDbPath and companyName are set and the
// company data loaded; books the user may only read (companyReadOnly,
// data/globals.h) open to be read alone, told once (readOnlyNoticeText);
// books that are not whole (booksStatus, companies/wholebooks.h: an index
// out of step, a damaged page) open, told once which and what is wrong
// (notWholeBooksText). Books whose indexes alone are out of step are first
// mended, their indexes rebuilt, told once (mendedBooksText); such books
// that cannot be mended (read alone, no room) are refused naming the file.
// The whole check runs only on books not as the program left them whole
// (booksAsLeft, companies/booksmark.h), read with what their log holds;
// large books are checked and mended under a progress window
// (checkingBooksText, mendingBooksText) that may stop the check, and then
// the books do not open (checkStoppedText). Books another program holds
// (openCompanyDb's lock, data/globals.h) do not open, the reason saying
// that program uses them (booksInUseFailure). When
// it does not open: the warning "Andmebaasi ei
// õnnestunud avada", with below it the file and the reason when a file or
// side file that is no regular file kept it from SQLite; a file that is not a company database (another
// program's, a zero-byte one, tables or columns missing) is refused with
// notCompanyDatabaseText and left as it was; company data that do not read
// give "[* " + error + "]". In each case no company is open (companyDbPath
// and companyName empty, companyTitle the program title).
bool OpenCompany(const QString &file, const QString &name);

// Reopens companyDbPath after a backup (reload false: the data in memory are
// still right) or a restore (reload true). Books a check found with their
// indexes alone out of step since they opened (the backup's) are mended as
// OpenCompany mends them, and their data loaded again. Failure as in
// OpenCompany. With no company open it does nothing and returns true.
bool ReopenCompany(bool reload);

// Closes the open company: companyDb closed, companyDbPath and companyName
// empty, companyTitle the program title. For books about to be replaced or
// removed: they are not noted as left whole (companies/booksmark.h), as
// they are when another company opens or the program ends.
void CloseCompany();

// At the program's end, its settings stored: closes the open company as
// CloseCompany does, without a word to the main page, when the books are
// known whole (found as the program left them, or checked whole as they
// opened), so that they are noted as left whole (companies/booksmark.h).
void LeaveCompany();

// The main page sets this so its buttons and the window title follow the
// company: it is called after every OpenCompany, ReopenCompany and
// CloseCompany (the page enables its buttons when companyDbPath() is not empty
// and sets the title to companyTitle()).
void setCompanyStateHandler(std::function<void()> handler);

// The warning of a company database that does not open.
QString companyOpenFailedText();
// The refusal of a file that is not a company database; missing names the
// first table or column not there.
QString notCompanyDatabaseText(const QString &file, const QString &missing);
// The progress window's text while the books just opened are checked.
QString checkingBooksText(const QString &file);
// The progress window's text while the indexes of the books just opened are
// rebuilt.
QString mendingBooksText(const QString &file);
// The refusal of books whose check as they opened the user stopped: nothing
// reads books for work that no check judged.
QString checkStoppedText(const QString &file);

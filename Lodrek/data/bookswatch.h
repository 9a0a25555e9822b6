#pragma once

#include <QSqlDatabase>

// Whether anything but the program wrote the open company's books while
// they were open: only books the program alone wrote since it knew them
// whole may be noted as left whole (companies/booksmark.h). Books that take
// changes are held by the program's lock while open (openCompanyDb,
// data/globals.h), so that no other connection commits to them; what a
// lock cannot stop is watched here: a write past SQLite (a page overwritten
// by another tool) shows in the file's size and times, which the program's
// own writes change only within its transactions and checkpoints. Books
// read alone are not held: another connection's commit to them shows in
// SQLite's data version of the company's connection, which changes for no
// commit of its own. Cheap: a look at the file as each of the program's
// transactions begins and ends, and one question to SQLite as the books
// open and close.

// Starts watching the books open on companyDb (data/globals.h), as they
// are now.
void watchCompanyBooks();
// Watches on the books opened again on companyDb after the program closed
// them for a while (a backup reads them closed): what was seen before
// holds, and a change of the file while they were closed counts. Books of
// another file are watched anew, seen written elsewhere.
void keepWatchingCompanyBooks();
// Whether, since watchCompanyBooks, another connection committed to the
// books or their file changed by anything but the program's own writes.
// True too when nothing is watched or the books cannot be asked.
bool companyBooksWrittenElsewhere();
// Stops the watch: no books open.
void stopWatchingCompanyBooks();
// Told by closeCompanyDb as it closes the connection, before and after:
// what was written elsewhere until then is kept, and the close's own
// write of the file (a log's last checkpoint) is the program's.
void companyBooksClosing();
void companyBooksClosed();

// Told by the program's own writers on db (data/transaction.h, the
// company's checkpoint): a write begins (the file must be as the last
// write left it) or has ended (its file is the program's own).
void companyWriteBegins(const QSqlDatabase &db);
void companyWriteEnded(const QSqlDatabase &db);

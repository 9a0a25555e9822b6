#pragma once

#include "data/codecolumns.h"

#include <QString>

// Books another tool wrote brought to the program's form, once, as they come
// in: at their first opening and whenever they are judged again (books not
// noted as left whole, shell/companyopen.h), and by every way in (a restore,
// an import, a copy, a new company) in the task's own copy. From then on the
// program reads them as stored: a code in one spelling (data/codecolumns.h)
// is found by SQL's = through its index.
//
// What is brought: every code column and every column that names a code is
// rewritten in the program's spelling (carriedText, data/codepage.h: the
// letters composed, as the program's windows type them), in one
// transaction. Texts other than codes (names, remarks) stay as stored.
// Books in which that would give one code twice in one list (both
// spellings stored as two rows) are not the program's books: they are
// refused, untouched, naming the list and the code.

// The one step so far: the codes' spelling (spellBooksCodes).
using ProgramForm = CodeSpelling;

// Brings the books in file to the program's form (write), or only says
// whether they are in it and whether they could be (write false: the file
// is only read, by itself, nothing written beside it). With write, a clash
// or a failure leaves the books as they were. For books whose change is
// settled (companies/journals.h), with no other connection of the program's
// writing them; the open company's books through the connection that holds
// them.
ProgramForm bringBooksToProgramForm(const QString &file, bool write);

// "<whose books> ei saanud võtta: loendis <list> on kood <code> kahel real,
// eri kujul kirjutatuna"; whose books named as notWholeBooksText names them
// (the company name, or the file alone when name is "").
QString codeClashText(const QString &name, const QString &file, const CodeClash &clash);
// What the user is told once of the books of the company name whose codes
// were brought to the program's spelling as they opened or came in (by a
// restore, an import, "Koopia" or "Lisa").
QString codesRewrittenText(const QString &name, const QString &file);
// What a refusal of form says, for the books of name in file: the clash,
// or the failure to write them (a disk with no room named by its folder).
QString programFormFailure(const QString &name, const QString &file, const ProgramForm &form);

#pragma once

#include "data/sqlid.h"

#include <QString>
#include <functional>
#include <span>

// Where the books hold codes: each list's own code column, and every column
// of the schema that names a code of a list. The books hold every code in
// one spelling, the program's own (carriedText, data/codepage.h: its letters
// composed), so that readers, rules and writers compare codes as stored,
// through the indexes; books another tool wrote are brought to it as they
// come in (companies/programform.h).

// A list whose rows each hold a code of their own, told apart by it: within
// the rows of one value of group when it is given (a report scheme's rows).
struct CodeList {
    const SqlId &table;
    const SqlId &column;
    const SqlId *group;
    const char *name; // the list as the user knows it ("Kontoplaan")
};
std::span<const CodeList> codeLists();
// The list's name for the user, of the group value group when the list has
// groups: "Kontoplaan", "Bilansiskeem".
QString codeListName(const CodeList &list, const QString &group);

// A table's columns that hold codes, its own and those of other lists it
// names.
struct CodeColumns {
    const SqlId &table;
    std::span<const std::reference_wrapper<const SqlId>> columns;
};
std::span<const CodeColumns> codeColumns();

// Two stored spellings of one code in one list (within one group), which
// the program's spelling would make one code twice.
struct CodeClash {
    QString list; // the list as the user knows it ("Kontoplaan")
    QString code; // the code in the program's spelling
};

// What spellBooksCodes found and did.
struct CodeSpelling {
    // 0, or why the books could not be read or written (an errno value:
    // ENOSPC, EDQUOT for want of room, ENOMEM, EIO).
    int status = 0;
    // A code was not in the program's spelling: with write, it is now.
    bool rewritten = false;
    CodeClash clash; // list empty when there is none
    bool refused() const { return status != 0 || !clash.list.isEmpty(); }
};

// Rewrites every code column of the books in file (codeColumns) in the
// program's spelling (carriedText, data/codepage.h), in one transaction,
// with write; without, only reads file by itself (databaseAloneName,
// data/sidefiles.h) and tells whether it would. Books holding a code that
// would then be twice in one list (codeLists) are left as they were: the
// clash is told. Plain ASCII is its own spelling and is not converted.
// Whether any code is to be rewritten is found through the indexes of the
// code columns that have one (a seek for each distinct code, not a read of
// the table), so the answer is exact for books whose indexes are whole
// (books judged whole or rebuilt); the columns no index holds are read
// through their table. Books found in the program's spelling are not
// written. The open company's books are written through the connection
// that holds them (companyDbHolding, data/globals.h).
CodeSpelling spellBooksCodes(const QString &file, bool write);

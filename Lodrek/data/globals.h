#pragma once

#include "data/settingsrecord.h"
#include "data/sqlid.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <array>

// The process-wide objects every subsystem shares. Each is created on first use
// (Qt's SQL driver needs the application object first) and lives until exit.

// The company's own data: a copy of ORGANISATION row 1, one value per column in
// the order NAME, REGNO, VAT, VATNO, PAYTERM, COUNTRY, COUNTRYCODE, ZIP, REGION,
// CITY, ADDRESS, EMAIL, PHONE, FAX, MONEY. Every value Null until loaded.
class OrgRecord {
public:
    static constexpr int Count = 15;
    static const std::array<SqlId, Count> &columns();

    QVariant value(const SqlId &column) const;
    void setValue(const SqlId &column, const QVariant &v);
    QVariant at(int index) const { return index >= 0 && index < Count ? m_values[size_t(index)] : QVariant(); }
    void clear(); // every value Null

private:
    std::array<QVariant, Count> m_values;
};

// The connection to the open company database ("QSQLITE"); no database is open
// until the shell opens one.
QSqlDatabase companyDb();
// Closes companyDb (if open) and opens path on it; false when it does not
// open. A missing file, or a file or side file that is no regular file or
// does not read (refusedCompanyFile, data/sidefiles.h), is never given to
// SQLite: then *failure names it and says why (fileReadFailure); else it is
// "". Books this user may read but not change (companyFileWriteFailure:
// the file, its folder or a side file) open to be read alone, SQLite
// writing nothing to the file or beside it, and companyReadOnly says why;
// when SQLite cannot read them without writing (a change a crash left to
// roll back) they are refused with that reason.
// Books that take changes are held from here until closeCompanyDb: the
// connection keeps SQLite's lock on them (exclusive locking mode, its
// write lock taken as they open), so that no other program reads or
// writes them meanwhile, whichever journal they keep; books another
// program holds (its open read or write, a log it keeps) are refused,
// *failure saying so (booksInUseFailure, data/sidefiles.h). The program's
// own readers of the file read it by itself (databaseAloneName) once the
// company's log is written into it (checkpointCompanyDb).
bool openCompanyDb(const QString &path, QString *failure = nullptr);
void closeCompanyDb();
// Why the books open on companyDb take no change, naming what refuses it
// ("Faili <file> ei saanud kirjutada: puudub õigus"): they are open to be
// read alone. "" while they take changes, or no books are open.
const QString &companyReadOnly();
// When companyDb is open on file (under any name), writes what it has
// committed into file itself and empties its write-ahead log, so that file
// alone holds the open company's books and its log holds no change. A
// checkpoint that does not complete leaves the log as it was. True when
// companyDb holds file (openCompanyDb's lock): nothing but the program
// writes it until the company closes.
bool checkpointCompanyDb(const QString &file);
// companyDb when it is open on file and holds it; else no connection.
QSqlDatabase companyDbHolding(const QString &file);

QString &companyDbPath();      // file of the open company; empty while none is open
QString &companyName();        // its name in the company list; empty while none is open
const QString &programTitle(); // always "Lodrek"
QString &companyTitle();       // "Lodrek", or "Lodrek - <company name>"

SettingsRecord &Params();      // 57 slots, "Lodrek.cfg"
SettingsRecord &ParamsLocal(); // 32 slots, PARAMSLOCAL row 1
OrgRecord &OrgData();

// The automatic-numbering flag read from SETTINGS.AUTOADDNO when a company is loaded.
bool &autoEntryNumbering();

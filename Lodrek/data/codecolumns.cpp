#include "data/codecolumns.h"

#include "data/codepage.h"
#include "data/schema.h"
#include "data/sidefiles.h"

#include <QFile>
#include <cerrno>
#include <sqlite3.h>

#include <functional>

namespace {

using Column = std::reference_wrapper<const SqlId>;

const CodeList kLists[] = {
    {col::ACCOUNTS, col::ACCOUNT, nullptr, "Kontoplaan"},
    {col::ACCTYPE, col::ROWNO, &col::REPORT, "Aruande skeem"},
    {col::CLIENT, col::CLIENTID, nullptr, "Kliendid"},
    {col::DEPARTMENT, col::DEPARTMENTID, nullptr, "Osakonnad"},
    {col::PROJECT, col::PROJECTID, nullptr, "Projektid"},
    {col::TAX, col::TAXID, nullptr, "Maksud"},
    {col::ITEMS, col::ITEMID, nullptr, "Artiklid"},
    {col::FIXASSETS, col::ITEMID, nullptr, "Põhivara"},
    {col::FIXASSETSTYPE, col::ITEMTYPE, nullptr, "Põhivara liigid"},
    {col::BANKACCOUNTS, col::ACCOUNTNO, nullptr, "Pangakontod"},
    {col::BANKACCOUNTS, col::ACCOUNT, nullptr, "Pangakontod"},
};

const Column kAcctype[] = {col::ROWNO};
const Column kAccounts[] = {col::ACCOUNT, col::BALANCEROW, col::PROFITROW, col::CASHFLOWD, col::CASHFLOWC};
const Column kClient[] = {col::CLIENTID};
const Column kDepartment[] = {col::DEPARTMENTID};
const Column kProject[] = {col::PROJECTID};
const Column kDocheader[] = {col::CLIENTID, col::ACCOUNT, col::DEPARTMENTID, col::PROJECTID};
const Column kDocrow[] = {col::ITEMID, col::TAXID, col::ACCOUNT, col::CACCOUNT, col::SACCOUNT, col::DEPARTMENTID, col::PROJECTID};
const Column kTax[] = {col::TAXID, col::ACCOUNTIN, col::ACCOUNTOUT};
const Column kItems[] = {col::ITEMID, col::TAXID, col::ACCOUNT, col::CACCOUNT, col::SACCOUNT};
const Column kIteminitdata[] = {col::ITEMID, col::DEPARTMENTID};
const Column kEntries[] = {col::ACCOUNT, col::CLIENTID, col::DEPARTMENTID, col::PROJECTID};
const Column kAccountinitdata[] = {col::ACCOUNT, col::CLIENTID, col::DEPARTMENTID, col::PROJECTID};
const Column kFixassets[] = {col::ITEMID,  col::ITEMTYPE, col::DEPARTMENTID, col::PROJECTID,
                             col::ACCOUNT, col::DACCOUNT, col::CACCOUNT};
const Column kFixassetstype[] = {col::ITEMTYPE, col::ACCOUNT, col::DACCOUNT, col::CACCOUNT};
const Column kBankaccounts[] = {col::ACCOUNTNO, col::ACCOUNT};

const CodeColumns kColumns[] = {
    {col::ACCTYPE, kAcctype},
    {col::ACCOUNTS, kAccounts},
    {col::CLIENT, kClient},
    {col::DEPARTMENT, kDepartment},
    {col::PROJECT, kProject},
    {col::DOCHEADER, kDocheader},
    {col::DOCROW, kDocrow},
    {col::TAX, kTax},
    {col::ITEMS, kItems},
    {col::ITEMINITDATA, kIteminitdata},
    {col::ENTRIES, kEntries},
    {col::ACCOUNTINITDATA, kAccountinitdata},
    {col::FIXASSETS, kFixassets},
    {col::FIXASSETSTYPE, kFixassetstype},
    {col::BANKACCOUNTS, kBankaccounts},
};

} // namespace

std::span<const CodeList> codeLists() { return kLists; }

std::span<const CodeColumns> codeColumns() { return kColumns; }

QString codeListName(const CodeList &list, const QString &group)
{
    if (!list.group)
        return QString::fromUtf8(list.name);
    // The report schemes by their letter.
    if (group == QLatin1String("B"))
        return QStringLiteral("Bilansiskeem");
    if (group == QLatin1String("P"))
        return QStringLiteral("Kasumiaruande skeem");
    if (group == QLatin1String("C"))
        return QStringLiteral("Rahavoogude aruande skeem");
    return QString::fromUtf8(list.name) + u' ' + group;
}

namespace {

// lodrek_spelled(x): a text x in the program's spelling (carriedText), any
// other value as it is. Plain ASCII, as most codes are, is its own
// spelling and is given back without a conversion.
void spelledFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    if (!bytes) {
        sqlite3_result_error_nomem(context);
        return;
    }
    bool ascii = true;
    for (int i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
    if (ascii) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const QByteArray spelled = carriedText(QString::fromUtf8(bytes, size)).toUtf8();
    sqlite3_result_text(context, spelled.constData(), int(spelled.size()), SQLITE_TRANSIENT);
}

QByteArray quoted(const SqlId &name) { return '"' + QByteArray(name.name()) + '"'; }

// The first row's texts of sql on db: SQLITE_ROW with them, SQLITE_DONE
// with none, else SQLite's error.
int firstRow(sqlite3 *db, const QByteArray &sql, QList<QString> *row)
{
    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_step(statement);
    if (code == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(statement); ++i)
            row->append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i))));
    sqlite3_finalize(statement);
    return code;
}

// The first code of a list that the program's spelling would give two
// rows: two stored spellings of one code in one list (within one group).
// SQLITE_DONE when there is none.
int findClash(sqlite3 *db, CodeClash *clash)
{
    for (const CodeList &list : codeLists()) {
        const QByteArray code = "lodrek_spelled(" + quoted(list.column) + ')';
        const QByteArray group = list.group ? ", " + quoted(*list.group) : QByteArray();
        QList<QString> row;
        const int found = firstRow(db,
                                   "select " + code + group + " from " + quoted(list.table) + " where " + quoted(list.column)
                                       + " is not null group by " + code + group + " having count(distinct " + quoted(list.column)
                                       + ") > 1 limit 1",
                                   &row);
        if (found == SQLITE_ROW) {
            *clash = {codeListName(list, list.group ? row.value(1) : QString()), row.value(0)};
            return SQLITE_ROW;
        }
        if (found != SQLITE_DONE)
            return found;
    }
    return SQLITE_DONE;
}

// Finds (write false) or rewrites the codes of every table not in the
// program's spelling; *found whether there were any.
int spellCodes(sqlite3 *db, bool write, bool *found)
{
    for (const CodeColumns &table : codeColumns()) {
        QByteArrayList differ;
        QByteArrayList set;
        for (const SqlId &column : table.columns) {
            const QByteArray name = quoted(column);
            // SQLite's own pattern passes over plain ASCII without a call
            // of the function: a whole read of a large table costs little.
            differ << '(' + name + " glob '*[^' || char(1) || '-' || char(127) || ']*' and " + name + " <> lodrek_spelled(" + name
                    + "))";
            set << name + " = lodrek_spelled(" + name + ')';
        }
        const QByteArray where = " where " + differ.join(" or ");
        if (write) {
            const int code = sqlite3_exec(db, ("update " + quoted(table.table) + " set " + set.join(", ") + where).constData(),
                                          nullptr, nullptr, nullptr);
            if (code != SQLITE_OK)
                return code;
            *found = *found || sqlite3_changes(db) > 0;
            continue;
        }
        QList<QString> row;
        const int code = firstRow(db, "select 1 from " + quoted(table.table) + where + " limit 1", &row);
        if (code != SQLITE_ROW && code != SQLITE_DONE)
            return code;
        if (code == SQLITE_ROW) {
            *found = true;
            return SQLITE_OK;
        }
    }
    return SQLITE_OK;
}

// The errno value of SQLite's failure code on db: ENOSPC or EDQUOT for want
// of room, else EIO.
int failureOf(sqlite3 *db, int code)
{
    if ((code & 0xff) == SQLITE_FULL)
        return ENOSPC;
    const int system = db && (code & 0xff) == SQLITE_IOERR ? sqlite3_system_errno(db) : 0;
    if (system == ENOSPC || system == EDQUOT)
        return system;
    return (code & 0xff) == SQLITE_NOMEM ? ENOMEM : EIO;
}

} // namespace

CodeSpelling spellBooksCodes(const QString &file, bool write)
{
    CodeSpelling form;
    sqlite3 *db = nullptr;
    int code = write ? sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
                     : sqlite3_open_v2(databaseAloneName(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_create_function_v2(db, "lodrek_spelled", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, spelledFunction,
                                          nullptr, nullptr, nullptr);
    // One transaction: the clash is looked for in what is rewritten.
    if (code == SQLITE_OK && write)
        code = sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) {
        code = findClash(db, &form.clash);
        code = code == SQLITE_DONE ? SQLITE_OK : code == SQLITE_ROW ? SQLITE_DONE : code;
    }
    if (code == SQLITE_OK)
        code = spellCodes(db, write, &form.rewritten);
    if (code == SQLITE_OK && write)
        code = sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK && code != SQLITE_DONE)
        form.status = failureOf(db, code);
    if (db && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (form.refused())
        form.rewritten = false;
    return form;
}

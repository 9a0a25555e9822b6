#include "data/codecolumns.h"

#include "data/codepage.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sidefiles.h"
#include "data/sqlfunctions.h"

#include <QFile>
#include <cerrno>
#include <sqlite3.h>

#include <functional>
#include <optional>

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

// The UTF-8 text of size bytes in the program's spelling (carriedText);
// nothing when it is in it already. Plain ASCII, as most codes are, is its
// own spelling and is passed over without a conversion.
std::optional<QByteArray> respelled(const char *bytes, int size)
{
    bool ascii = true;
    for (int i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
    if (ascii)
        return std::nullopt;
    QByteArray spelled = carriedText(QString::fromUtf8(bytes, size)).toUtf8();
    if (spelled == QByteArrayView(bytes, size))
        return std::nullopt;
    return spelled;
}

// lodrek_spelled(x): a text x in the program's spelling (carriedText), any
// other value as it is.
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
    const std::optional<QByteArray> spelled = respelled(bytes, size);
    if (!spelled)
        sqlite3_result_value(context, argv[0]);
    else
        sqlite3_result_text(context, spelled->constData(), int(spelled->size()), SQLITE_TRANSIENT);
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

// Where name holds a text not in the program's spelling. SQLite's own
// pattern passes over plain ASCII without a call of the function.
QByteArray unspelledTerm(const QByteArray &name)
{
    return '(' + name + " glob '*[^' || char(1) || '-' || char(127) || ']*' and " + name + " <> lodrek_spelled(" + name + "))";
}

// Whether an index of table, whole (not partial), holds column first, in
// the order of its bytes: its values are then found through it.
int indexHolds(sqlite3 *db, const SqlId &table, const SqlId &column, bool *holds)
{
    // Names in the books are bound, never part of the statement.
    static const char sql[] = "select 1 from pragma_index_list(?1) as l, pragma_index_xinfo(l.name) as x where l.partial = 0 "
                              "and x.seqno = 0 and x.key = 1 and x.name = ?2 collate nocase and x.coll = 'BINARY' collate "
                              "nocase limit 1";
    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_bind_text(statement, 1, table.name(), -1, SQLITE_STATIC);
    if (code == SQLITE_OK)
        code = sqlite3_bind_text(statement, 2, column.name(), -1, SQLITE_STATIC);
    if (code == SQLITE_OK)
        code = sqlite3_step(statement);
    sqlite3_finalize(statement);
    *holds = code == SQLITE_ROW;
    return code == SQLITE_ROW || code == SQLITE_DONE ? SQLITE_OK : code;
}

// Whether a text of column of table is not in the program's spelling, read
// through the column's index: each distinct text once, found by a seek past
// the one before, so that a large table costs a seek for each of its few
// codes, not a read of every row. Exact on whole books, whose index holds
// every row (books judged or mended whole; a copy's source out of step is
// read again once rebuilt). SQLITE_ROW when one is found, SQLITE_DONE when
// none is; *readThrough set, with SQLITE_DONE, when SQLite went through the
// table instead of seeking (the column is then read with the table's
// others); else SQLite's error.
int unspelledThroughIndex(sqlite3 *db, const SqlId &table, const SqlId &column, bool *readThrough)
{
    const QByteArray name = quoted(column);
    const QByteArray sql = "select " + name + " from " + quoted(table) + " where " + name + " collate binary > ?1 order by "
        + name + " collate binary limit 1";
    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr);
    // Every text is past "", numbers and NULL before it; blobs, which are
    // no text to spell, come after every text.
    QByteArray last("");
    while (code == SQLITE_OK) {
        code = sqlite3_bind_text(statement, 1, last.constData(), int(last.size()), SQLITE_TRANSIENT);
        if (code != SQLITE_OK)
            break;
        code = sqlite3_step(statement);
        if (sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0) > 0
            || sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_SORT, 0) > 0) {
            *readThrough = true;
            code = SQLITE_DONE;
            break;
        }
        if (code != SQLITE_ROW || sqlite3_column_type(statement, 0) != SQLITE_TEXT) {
            code = code == SQLITE_ROW ? SQLITE_DONE : code;
            break;
        }
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        const int size = sqlite3_column_bytes(statement, 0);
        if (!bytes) {
            code = SQLITE_NOMEM;
            break;
        }
        if (respelled(bytes, size))
            break; // SQLITE_ROW
        last = QByteArray(bytes, size);
        code = sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    return code;
}

// Whether any code of the books is not in the program's spelling: *found.
// An indexed column is read through its index; the columns of a table that
// no index holds in one read of the table.
int findUnspelled(sqlite3 *db, bool *found)
{
    for (const CodeColumns &table : codeColumns()) {
        QByteArrayList differ; // the columns read through the table
        for (const SqlId &column : table.columns) {
            bool holds = false;
            int code = indexHolds(db, table.table, column, &holds);
            if (code != SQLITE_OK)
                return code;
            bool readThrough = !holds;
            if (holds && (code = unspelledThroughIndex(db, table.table, column, &readThrough)) != SQLITE_DONE) {
                *found = code == SQLITE_ROW;
                return *found ? SQLITE_OK : code;
            }
            if (readThrough)
                differ << unspelledTerm(quoted(column));
        }
        if (differ.isEmpty())
            continue;
        QList<QString> row;
        const int code =
            firstRow(db, "select 1 from " + quoted(table.table) + " where " + differ.join(" or ") + " limit 1", &row);
        if (code == SQLITE_ROW) {
            *found = true;
            return SQLITE_OK;
        }
        if (code != SQLITE_DONE)
            return code;
    }
    return SQLITE_OK;
}

// Rewrites the codes of every table not in the program's spelling;
// *rewritten whether there were any.
int spellCodes(sqlite3 *db, bool *rewritten)
{
    for (const CodeColumns &table : codeColumns()) {
        QByteArrayList differ;
        QByteArrayList set;
        for (const SqlId &column : table.columns) {
            const QByteArray name = quoted(column);
            differ << unspelledTerm(name);
            set << name + " = lodrek_spelled(" + name + ')';
        }
        const int code = sqlite3_exec(
            db, ("update " + quoted(table.table) + " set " + set.join(", ") + " where " + differ.join(" or ")).constData(),
            nullptr, nullptr, nullptr);
        if (code != SQLITE_OK)
            return code;
        *rewritten = *rewritten || sqlite3_changes(db) > 0;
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
    // The open company's books are rewritten through the connection that
    // holds them, so that no other program writes them meanwhile; any other
    // file through a connection of its own.
    sqlite3 *const held = write ? sql::sqliteConnection(companyDbHolding(file)) : nullptr;
    sqlite3 *db = held;
    int code = held ? SQLITE_OK
        : write     ? sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
                    : sqlite3_open_v2(databaseAloneName(file).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_create_function_v2(db, "lodrek_spelled", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, spelledFunction,
                                          nullptr, nullptr, nullptr);
    // One transaction: the clash is looked for in what is rewritten.
    if (code == SQLITE_OK && write)
        code = sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
    // Books whose every code is in the program's spelling hold no two
    // spellings of one code either: found so, they are left unread further.
    bool found = false;
    if (code == SQLITE_OK)
        code = findUnspelled(db, &found);
    if (code == SQLITE_OK && found) {
        code = findClash(db, &form.clash);
        code = code == SQLITE_DONE ? SQLITE_OK : code == SQLITE_ROW ? SQLITE_DONE : code;
    }
    if (code == SQLITE_OK && found) {
        if (write)
            code = spellCodes(db, &form.rewritten);
        else
            form.rewritten = true;
    }
    if (code == SQLITE_OK && write)
        code = sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK && code != SQLITE_DONE)
        form.status = failureOf(db, code);
    if (db && !sqlite3_get_autocommit(db))
        sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    // What was rewritten goes into the file that the program's own readers
    // read by itself.
    if (held)
        checkpointCompanyDb(file);
    else
        sqlite3_close(db);
    if (form.refused())
        form.rewritten = false;
    return form;
}

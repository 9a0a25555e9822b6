#pragma once

#include "data/lookuprows.h"
#include "data/sql.h"
#include "data/sqlid.h"
#include "masterdata/listrules.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>

// The rows of one master-data table as a list editor reads and writes them:
// ID and the data columns in the editor's order. Every value is bound; each
// write is one statement in a transaction of its own, rolled back on failure.
//
// A write's check runs first inside that transaction: the editor's rules
// asked again of the books as they are then, so that what another program
// wrote while the editor asked its question ("Kas salvestada muutused?")
// is refused as the editor refuses it. Its refusal rolls the write back.
class ListTable {
public:
    using Check = std::function<Verdict()>;
    // Why a write did not land: its check's refusal (the rules' message, ""
    // for one without a box), else the database's text.
    struct Failure {
        Verdict refusal;
        QString error;
    };

    ListTable(const SqlId &table, QList<SqlId> columns);

    // Rows of a subset of the table (the rows of one scheme), and values
    // written with every row (the scheme letter).
    ListTable &where(const sql::Expr &condition);
    ListTable &fixed(const SqlId &column, const QVariant &value);
    ListTable &orderBy(QList<sql::Expr> order);
    // Columns stored as date texts and edited as display texts: read as
    // "dd.mm.yyyy", written back as "yyyy-mm-dd" (empty as NULL).
    ListTable &dateColumns(QList<SqlId> columns);

    const SqlId &table() const { return m_table; }
    const QList<SqlId> &columns() const { return m_columns; }

    // ID then the data columns, one list per row in the editor's order. A
    // failed read gives no rows and sets *error.
    QList<QVariantList> load(const QSqlDatabase &db, QString *error = nullptr) const;
    // What an update refuses of a row no longer there: another program
    // deleted it since the editor read it.
    static inline const QString kRowGone = QStringLiteral("Rida on vahepeal kustutatud, ava loend uuesti");

    // values: one per data column. False with *failure saying why.
    bool insert(const QSqlDatabase &db, const QVariantList &values, const Check &check, qint64 *newId, Failure *failure) const;
    // Writes the data columns whose `changed` is true, and those alone: what
    // the user did not change stays in the file byte for byte (the database
    // reads U+FFFE and U+FFFF as U+FFFD, so a text read is not always the
    // text stored). A row gone meanwhile is refused (kRowGone), inside the
    // write: its check's refusal comes first.
    bool update(const QSqlDatabase &db, const QVariant &id, const QVariantList &values, const QList<bool> &changed,
                const Check &check, Failure *failure) const;
    bool remove(const QSqlDatabase &db, const QVariant &id, const Check &check, Failure *failure) const;

private:
    // Whether the statement must find the stored row it names.
    enum class Stored { Any, Required };

    QVariant stored(int column, const QVariant &v) const;
    bool write(const QSqlDatabase &db, const sql::Statement &statement, const Check &check, qint64 *newId, Failure *failure,
               Stored row = Stored::Any) const;

    SqlId m_table;
    QList<SqlId> m_columns;
    sql::Expr m_where;
    QList<std::pair<SqlId, QVariant>> m_fixed;
    QList<sql::Expr> m_order;
    QList<SqlId> m_dates;
};

// Refills the look-up list of kind after an editor wrote its table, through
// the same reading as the company opening (ui/lookups.h), so nothing unstored
// reaches it. A read that fails is shown as a database error and the list
// keeps its rows; false then.
bool refillLookupShown(LookupKind kind, const QSqlDatabase &db);

// The detail rows of report-row scheme ("B", "P" or "C") that the chart of
// accounts offers in its row columns: ROWNO, ROWNO, NAME, ROWTYPE of the
// ACCTYPE rows of row type "A", by ROWNO.
bool readSchemeDetailRows(const QSqlDatabase &db, const QString &scheme, QList<QVariantList> &rows, QString *error);
// The bank accounts the picker offers: NAME, BANK, ACCOUNTNO, ACCOUNT in the
// table's own order.
bool readBankAccounts(const QSqlDatabase &db, QList<QVariantList> &rows, QString *error);

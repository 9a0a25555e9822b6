#include "shell/companydata.h"

#include "data/codepage.h"
#include "data/frame.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "ui/lookups.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

namespace {

// The rows of a select, each as its values in select order; no rows when the
// statement fails.
QList<QVariantList> fetchRows(const sql::Select &select, int columns)
{
    QList<QVariantList> rows;
    sql::Query q(companyDb());
    if (!q.exec(select))
        return rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(q.value(i));
        rows.append(std::move(row));
    }
    return rows;
}

QByteArray blobBytes(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return toWindows1252(v.toString());
    return v.toByteArray();
}

} // namespace

QString companyTitleFor(const QString &name)
{
    return programTitle() + QStringLiteral(" - ") + (name.isEmpty() ? QStringLiteral("Nimeta") : name);
}

void LoadCompanyData()
{
    using sql::Select;
    sql::Query q(companyDb());

    // Per-company settings; a company without them keeps what is in memory.
    if (auto v = q.scalar(Select({col::PARAMS}).from(col::PARAMSLOCAL).where(sql::Expr(col::ID) == 1))) {
        const QByteArray bytes = blobBytes(*v);
        if (!bytes.isEmpty())
            frame::loadSettings(bytes, ParamsLocal());
    }

    QList<QVariantList> clients{QVariantList{QVariant(), QVariant()}}; // the "no client" choice
    clients.append(fetchRows(Select({col::CLIENTID, col::NAME}).from(col::CLIENT).orderBy({col::NAME}), 2));
    clientLookup().SetRows(std::move(clients));

    accountLookup().SetRows(fetchRows(Select({col::ACCOUNT, col::ACCOUNT, col::NAME, col::DC})
                                          .from(col::ACCOUNTS)
                                          .where(sql::Expr(col::ROWTYPE) == QStringLiteral("A"))
                                          .orderBy({col::ACCOUNT}),
                                      4));
    departmentLookup().SetRows(fetchRows(Select({col::DEPARTMENTID, col::DEPARTMENTID, col::NAME})
                                             .from(col::DEPARTMENT)
                                             .orderBy({col::DEPARTMENTID}),
                                         3));
    // Projects come in the table's own order.
    projectLookup().SetRows(fetchRows(Select({col::PROJECTID, col::PROJECTID, col::NAME}).from(col::PROJECT), 3));
    itemLookup().SetRows(fetchRows(Select({col::ITEMID, col::ITEMID, col::NAME, col::CACCOUNT, col::SACCOUNT})
                                       .from(col::ITEMS)
                                       .orderBy({col::ITEMID}),
                                   5));
    taxLookup().SetRows(fetchRows(Select({col::TAXID, col::TAXID, col::NAME, col::RATE, col::ACCOUNTIN, col::ACCOUNTOUT})
                                      .from(col::TAX)
                                      .orderBy({col::TAXID}),
                                  6));

    const auto autoNo = q.scalar(Select({col::AUTOADDNO}).from(col::SETTINGS).where(sql::Expr(col::ID) == 1));
    autoEntryNumbering() = autoNo && !autoNo->isNull() && autoNo->toString() == QStringLiteral("1");

    // Start from an empty record: a company without its row must not print
    // the previously open company's name, codes and bank details.
    OrgData().clear();
    const auto &orgColumns = OrgRecord::columns();
    QList<sql::Expr> select(orgColumns.begin(), orgColumns.end());
    if (q.exec(Select(select).from(col::ORGANISATION).where(sql::Expr(col::ID) == 1)) && q.next()) {
        for (int i = 0; i < OrgRecord::Count; ++i)
            OrgData().setValue(orgColumns[size_t(i)], q.value(i));
    }

    companyTitle() = companyTitleFor(companyName());
}

bool StoreParamsLocal(QString *error)
{
    QSqlDatabase db = companyDb();
    if (!db.isOpen())
        return true; // no company: nothing to store
    const QByteArray blob = frame::storeSettings(ParamsLocal());
    sql::Query q(db);
    const auto id = q.scalar(sql::Select({col::ID}).from(col::PARAMSLOCAL).where(sql::Expr(col::ID) == 1));
    bool ok = false;
    if (!id || id->isNull()) {
        // Row 1 explicitly: it is the row every load reads.
        ok = q.exec(sql::Insert(col::PARAMSLOCAL).set(col::ID, 1).set(col::PARAMS, QVariant(blob)));
    } else {
        ok = q.exec(sql::Update(col::PARAMSLOCAL).set(col::PARAMS, QVariant(blob)).where(sql::Expr(col::ID) == 1));
    }
    if (!ok && error)
        *error = q.error();
    return ok;
}

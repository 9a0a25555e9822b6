#include "shell/companydata.h"

#include "data/codepage.h"
#include "data/frame.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"
#include "ui/lookups.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

namespace {

QByteArray blobBytes(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return toWindows1252(v.toString());
    return v.toByteArray();
}

} // namespace

QString companyTitleFor(const QString &name)
{
    const QString title = programTitle() + QStringLiteral(" - ") + (name.isEmpty() ? QStringLiteral("Nimeta") : name);
    return companyReadOnly().isEmpty() ? title : title + QStringLiteral(" (ainult lugemiseks)");
}

bool LoadCompanyData(QString *error)
{
    using sql::Select;
    QSqlDatabase db = companyDb();
    sql::Query q(db);
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };

    // Per-company settings; a company without them keeps what is in memory.
    const sql::FirstRow params = q.scalar(Select({col::PARAMS}).from(col::PARAMSLOCAL).where(sql::Expr(col::ID) == 1));
    if (params.failed())
        return fail(q.error());
    if (const QByteArray bytes = blobBytes(params.value()); !bytes.isEmpty())
        frame::loadSettings(bytes, ParamsLocal());

    QString listError;
    if (!refillLookups(db, &listError))
        return fail(listError);

    const sql::FirstRow autoNo = q.scalar(Select({col::AUTOADDNO}).from(col::SETTINGS).where(sql::Expr(col::ID) == 1));
    if (autoNo.failed())
        return fail(q.error());
    autoEntryNumbering() = !autoNo.value().isNull() && autoNo.value().toString() == QStringLiteral("1");

    // Start from an empty record: a company without its row must not print
    // the previously open company's name, codes and bank details.
    OrgData().clear();
    const auto &orgColumns = OrgRecord::columns();
    QList<sql::Expr> select(orgColumns.begin(), orgColumns.end());
    const sql::FirstRow org = q.firstRow(Select(select).from(col::ORGANISATION).where(sql::Expr(col::ID) == 1));
    if (org.failed())
        return fail(q.error());
    if (org.hasRow()) {
        for (int i = 0; i < OrgRecord::Count; ++i)
            OrgData().setValue(orgColumns[size_t(i)], q.value(i));
    }

    companyTitle() = companyTitleFor(companyName());
    return true;
}

bool StoreParamsLocal(QString *error)
{
    QSqlDatabase db = companyDb();
    if (!db.isOpen() || !companyReadOnly().isEmpty())
        return true; // no company, or books open to be read alone: nothing to store
    const QByteArray blob = frame::storeSettings(ParamsLocal());
    // A write of the program's own, as every write is (data/bookswatch.h).
    Transaction t(db);
    if (!t.isOpen()) {
        if (error)
            *error = t.error();
        return false;
    }
    sql::Query q(db);
    const sql::FirstRow id = q.scalar(sql::Select({col::ID}).from(col::PARAMSLOCAL).where(sql::Expr(col::ID) == 1));
    bool ok = false;
    if (id.failed()) {
        ok = false; // not known whether the row is there: neither inserted nor updated
    } else if (!id.hasRow() || id.value().isNull()) {
        // Row 1 explicitly: it is the row every load reads.
        ok = q.exec(sql::Insert(col::PARAMSLOCAL).set(col::ID, 1).set(col::PARAMS, QVariant(blob)));
    } else {
        ok = q.exec(sql::Update(col::PARAMSLOCAL).set(col::PARAMS, QVariant(blob)).where(sql::Expr(col::ID) == 1));
    }
    ok = ok && t.commit();
    if (!ok && error)
        *error = q.error().isEmpty() ? t.error() : q.error();
    return ok;
}

#pragma once

#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "journal/journalstore.h"
#include "../../shell/companyfixture.h"
#include "support/qtprinters.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The small-company template opened as the company, with helpers that save
// vouchers and read their entries.
class JournalCompanyTest : public TemplateCompanyTest {
public:
    static JournalRow row(const char *account, QVariant debit, QVariant credit, const char *client = nullptr,
                          const char *dept = nullptr, const char *project = nullptr)
    {
        JournalRow r;
        r.ACCOUNT = QString::fromUtf8(account);
        r.DSUM = debit;
        r.CSUM = credit;
        if (client)
            r.CLIENTID = QString::fromUtf8(client);
        if (dept)
            r.DEPARTMENTID = QString::fromUtf8(dept);
        if (project)
            r.PROJECTID = QString::fromUtf8(project);
        return r;
    }

protected:
    // A voucher of the rows on the date, saved; its id.
    qint64 saveVoucher(const QDate &date, std::vector<JournalRow> rows, const QString &docNo = QString(),
                       const QString &type = QStringLiteral("I"))
    {
        JournalStore store(companyDb());
        JournalDocument d = store.create(type, date);
        d.DOCNO = docNo;
        d.rows = std::move(rows);
        const auto refusal = store.check(d);
        EXPECT_FALSE(refusal.has_value()) << (refusal ? refusal->message.toStdString() : std::string());
        QString error;
        EXPECT_TRUE(store.save(d, &error)) << error.toStdString();
        return d.id;
    }

    // The document's entry rows as "ACCOUNT D x C y client/dept/proj #entryno", in ID order;
    // an empty amount is left out, a stored 0 shows as 0,00.
    QStringList entryLines(qint64 docId) const
    {
        QStringList out;
        sql::Query q(companyDb());
        q.exec(sql::Select({col::ACCOUNT, col::DSUM, col::CSUM, col::CLIENTID, col::DEPARTMENTID, col::PROJECTID, col::ENTRYNO})
                   .from(col::ENTRIES)
                   .where(col::DOCID == docId)
                   .orderBy({col::ID}));
        while (q.next()) {
            QString line = q.value(0).toString();
            if (!q.value(1).isNull())
                line += QStringLiteral(" D ") + AmountText(q.value(1));
            if (!q.value(2).isNull())
                line += QStringLiteral(" C ") + AmountText(q.value(2));
            const QString dims =
                q.value(3).toString() + QStringLiteral("/") + q.value(4).toString() + QStringLiteral("/") + q.value(5).toString();
            if (dims != QLatin1String("//"))
                line += QStringLiteral(" ") + dims;
            if (!q.value(6).isNull())
                line += QStringLiteral(" #") + q.value(6).toString();
            out << line;
        }
        return out;
    }

    // The tables the journal's writers write.
    static constexpr const char *kWrittenTables[] = {"DOCHEADER", "ENTRIES", "SETTINGS", "ACCOUNTINITLIST", "ACCOUNTINITDATA"};

    QVariant value(const QString &sqlText) const { return company->scalar(sqlText); }
    qint64 count(const QString &table) const { return value(QStringLiteral("select count(*) from ") + table).toLongLong(); }

    // Makes every insert, update and delete on the written tables count; the
    // n-th one fails. The count itself is rolled back with a failed writer.
    // One transaction on one connection: a statement of its own each would
    // sync the file some thirty times for every write that fails.
    void failNthWrite(int n) const
    {
        QStringList sql{QStringLiteral("begin"), QStringLiteral("create table if not exists WRITECOUNT (N integer)"),
                        QStringLiteral("delete from WRITECOUNT"), QStringLiteral("insert into WRITECOUNT values (0)")};
        for (const char *table : kWrittenTables)
            for (const char *op : {"insert", "update", "delete"})
                sql << QStringLiteral(
                           "create trigger fail_%1_%2 before %2 on %1 begin "
                           "update WRITECOUNT set N = N + 1; "
                           "select raise(abort, 'kirjutamine %3 keelatud') where (select N from WRITECOUNT) >= %3; end")
                           .arg(QString::fromLatin1(table), QString::fromLatin1(op))
                           .arg(n);
        sql << QStringLiteral("commit");
        ASSERT_TRUE(company->execAll(sql));
    }
    void dropFailTriggers() const
    {
        QStringList sql{QStringLiteral("begin")};
        for (const char *table : kWrittenTables)
            for (const char *op : {"insert", "update", "delete"})
                sql << QStringLiteral("drop trigger if exists fail_%1_%2")
                           .arg(QString::fromLatin1(table), QString::fromLatin1(op));
        sql << QStringLiteral("commit");
        ASSERT_TRUE(company->execAll(sql));
    }
    // Runs writer with its 1st, 2nd, ... write failing until it succeeds:
    // every failed run must leave the file exactly as it was and report an
    // error. Returns how many writes the successful run made.
    int everyWriteFails(const std::function<bool(QString &)> &writer) const
    {
        // A failed run leaves the file as it was, so it is as before the first
        // run for every run.
        const QString before = company->dump();
        int n = 1;
        for (; n < 10000; ++n) {
            failNthWrite(n);
            QString error;
            const bool ok = writer(error);
            if (ok) {
                dropFailTriggers();
                return n - 1;
            }
            EXPECT_FALSE(error.isEmpty()) << "write " << n;
            EXPECT_EQ(company->dump(), before) << "write " << n << ": " << error.toStdString();
            dropFailTriggers();
            if (HasFailure())
                return -1;
        }
        return -1;
    }
};

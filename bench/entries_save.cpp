// Saving documents through the posting list: N three-line documents, each
// written in its own transaction (header row plus its entries) into a company
// file, as the document editors save them. Reports documents per second.
// The second argument picks the journal: 0 as the program opens company
// files (rollback journal, full sync: bound by the disk's flushes); 1 WAL with
// normal sync and 2 WAL with full sync, for comparison.
//
//   build/<dir>/bench/bench_entries_save [--benchmark_filter=...]

#include "data/entries.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/transaction.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

// A company file made from the schema, on its own connection.
class BenchCompany {
public:
    // journal: 0 rollback journal with full sync, 1 WAL with normal sync, 2 WAL with full sync
    explicit BenchCompany(int journal) : m_name(QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(m_dir.filePath(QStringLiteral("company.db")));
        m_ok = m_db.open();
        sql::Query q(m_db);
        if (journal > 0)
            m_ok = m_ok && q.exec(QStringLiteral("pragma journal_mode=WAL"))
                && q.exec(journal == 1 ? QStringLiteral("pragma synchronous=NORMAL") : QStringLiteral("pragma synchronous=FULL"));
        for (const QString &s : schema::creationStatements())
            m_ok = m_ok && q.exec(s);
    }
    ~BenchCompany()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_ok; }
    QSqlDatabase db() const { return m_db; }

private:
    QTemporaryDir m_dir;
    QString m_name;
    QSqlDatabase m_db;
    bool m_ok = false;
};

// One sales invoice: header row, then receivable, revenue and VAT postings.
bool saveDocument(const QSqlDatabase &db, Entries &entries, int n)
{
    entries.Load(-1);
    return runInTransaction(db, [&] {
        sql::Query q(db);
        const QString docNo = QStringLiteral("A-%1").arg(n);
        const QString date = QStringLiteral("2015-03-%1").arg(1 + n % 28, 2, 10, QLatin1Char('0'));
        if (!q.exec(sql::Insert(col::DOCHEADER)
                        .set(col::DOCTYPE, QStringLiteral("A"))
                        .set(col::DOCNO, docNo)
                        .set(col::DOCDATE, date)
                        .set(col::TRDATE, date)
                        .set(col::CLIENTID, QStringLiteral("K1"))
                        .set(col::TOTALSUM, 122.0)
                        .set(col::PAYSUM, 122.0)))
            return false;
        entries.ClearPostings();
        entries.SetHeader(q.lastInsertId(), n, QStringLiteral("A"), docNo, date);
        entries.AddPosting(QStringLiteral("1210"), 122.0, QVariant(), QStringLiteral("K1"), QVariant(), QVariant(), QVariant());
        entries.AddPosting(QStringLiteral("3010"), QVariant(), 100.0, QVariant(), QStringLiteral("OSA1"), QVariant(), QVariant());
        entries.AddPosting(QStringLiteral("2410"), QVariant(), 22.0, QVariant(), QVariant(), QVariant(), QVariant());
        return entries.Save();
    });
}

void BM_SaveDocuments(benchmark::State &state)
{
    const int documents = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        BenchCompany company(int(state.range(1)));
        if (!company.ok()) {
            state.SkipWithError("company file not created");
            return;
        }
        Entries entries(company.db());
        state.ResumeTiming();
        for (int n = 0; n < documents; ++n) {
            if (!saveDocument(company.db(), entries, n)) {
                state.SkipWithError("a document did not save");
                return;
            }
        }
    }
    state.counters["docs_per_second"] =
        benchmark::Counter(double(documents) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SaveDocuments)
    ->ArgNames({"documents", "journal"})
    ->ArgsProduct({{10000, 20000}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "data/schema.h"
#include "support/builttemplates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QXmlStreamReader>
#include <cctype>
#include <gtest/gtest.h>

// The template companies the build lays out in the data folder: every one
// must carry the schema exactly and a chart the editors would accept.

namespace {

// A read-only private connection to one template, removed with the object.
class TemplateDb {
public:
    explicit TemplateDb(const QString &path)
        : m_name(QStringLiteral("template-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(path);
        m_ok = QFileInfo(path).isFile() && db.open();
    }
    ~TemplateDb()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    TemplateDb(const TemplateDb &) = delete;
    TemplateDb &operator=(const TemplateDb &) = delete;

    bool ok() const { return m_ok; }

    // Every row of a query, each row's values joined with "|"; a failed query
    // gives a single row naming its error, so that it can never pass as empty.
    QStringList rows(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql))
            return {QStringLiteral("query failed: ") + q.lastError().text()};
        QStringList out;
        while (q.next()) {
            QStringList vals;
            for (int i = 0; q.isValid() && i < q.record().count(); ++i)
                vals << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            out << vals.join(u'|');
        }
        return out;
    }
    std::string text(const QString &sql) const { return rows(sql).join(u'\n').toStdString(); }
    QString scalar(const QString &sql) const
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }

private:
    QString m_name;
    bool m_ok = false;
};

// Lists compared as one text, so a failure shows readable rows.
std::string text(const QStringList &rows) { return rows.join(u'\n').toStdString(); }

QString indexName(const TableDef &t, const ColumnDef &c)
{
    return QStringLiteral("IDX_") + t.name.toString() + u'$' + c.name.toString();
}

class Template : public ::testing::TestWithParam<std::string> {
protected:
    QString path() const { return templateDir().filePath(QString::fromStdString(GetParam())); }
};

} // namespace

TEST_P(Template, HoldsExactlyTheSchema)
{
    TemplateDb db(path());
    ASSERT_TRUE(db.ok()) << GetParam();

    // Tables: the 21 of the description, each with its columns in order, the
    // declared types as written, ID the only primary key, no constraints.
    QStringList expectedTables;
    for (const TableDef &t : schema::tables())
        expectedTables << t.name.toString();
    QStringList sortedTables = expectedTables;
    sortedTables.sort();
    EXPECT_EQ(db.text(QStringLiteral("select name from sqlite_master where type = 'table' order by name")), text(sortedTables));

    for (const TableDef &t : schema::tables()) {
        QStringList expected;
        for (const ColumnDef &c : t.columns)
            expected << QStringLiteral("%1|%2|0|NULL|%3")
                            .arg(c.name.toString(), schema::typeName(c.type).toUpper(),
                                 c.name == col::ID ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(
            text(db.rows(
                QStringLiteral("select name, upper(type), \"notnull\", dflt_value, pk from pragma_table_info('%1') order by cid")
                    .arg(t.name.toString()))),
            text(expected))
            << t.name.name();
    }

    // Indexes: one per marked column, named from the table and the column,
    // unique exactly where the description says so.
    QStringList expectedIndexes;
    int uniqueCount = 0;
    for (const TableDef &t : schema::tables())
        for (const ColumnDef &c : t.columns)
            if (c.index != IndexKind::None) {
                const bool unique = c.index == IndexKind::Unique;
                uniqueCount += unique ? 1 : 0;
                expectedIndexes << QStringLiteral("%1|%2|%3|%4")
                                       .arg(indexName(t, c), t.name.toString(), c.name.toString(),
                                            unique ? QStringLiteral("1") : QStringLiteral("0"));
            }
    expectedIndexes.sort();
    EXPECT_EQ(expectedIndexes.size(), 29);
    EXPECT_EQ(uniqueCount, 4);
    EXPECT_EQ(db.text(QStringLiteral("select m.name, m.tbl_name, i.name, l.\"unique\" from sqlite_master m"
                                     " join pragma_index_info(m.name) i"
                                     " join pragma_index_list(m.tbl_name) l on l.name = m.name"
                                     " where m.type = 'index' order by m.name")),
              text(expectedIndexes));

    // Nothing else (no views, triggers or automatic indexes), and every
    // object is stored as its creation statement wrote it, types included;
    // SQLite keeps the text but spells the leading keywords in capitals.
    QStringList expectedSql;
    for (QString s : schema::creationStatements()) {
        if (s.endsWith(u';'))
            s.chop(1);
        for (const char *keyword : {"create table ", "create index ", "create unique index "})
            if (s.startsWith(QLatin1StringView(keyword)))
                s.replace(0, qsizetype(qstrlen(keyword)), QString::fromLatin1(keyword).toUpper());
        expectedSql << s;
    }
    EXPECT_EQ(text(db.rows(QStringLiteral("select sql from sqlite_master order by rowid"))), text(expectedSql));
}

TEST_P(Template, ChartIsConsistent)
{
    TemplateDb db(path());
    ASSERT_TRUE(db.ok()) << GetParam();

    // Every report row an account feeds is a detail row of its own scheme.
    const struct {
        const char *column;
        const char *scheme;
    } feeds[] = {{"BALANCEROW", "B"}, {"PROFITROW", "P"}, {"CASHFLOWD", "C"}, {"CASHFLOWC", "C"}};
    for (const auto &f : feeds)
        EXPECT_EQ(db.text(QStringLiteral("select ACCOUNT, %1 from ACCOUNTS where %1 is not null and %1 not in"
                                         " (select ROWNO from ACCTYPE where REPORT = '%2' and ROWTYPE = 'A')")
                              .arg(QLatin1StringView(f.column), QLatin1StringView(f.scheme))),
                  std::string())
            << f.column;

    // Every account named outside the chart is a detail account of it.
    const struct {
        const char *table;
        const char *column;
    } uses[] = {
        {"TAX", "ACCOUNTIN"},          {"TAX", "ACCOUNTOUT"},       {"ITEMS", "ACCOUNT"},         {"ITEMS", "CACCOUNT"},
        {"ITEMS", "SACCOUNT"},         {"BANKACCOUNTS", "ACCOUNT"}, {"FIXASSETSTYPE", "ACCOUNT"}, {"FIXASSETSTYPE", "DACCOUNT"},
        {"FIXASSETSTYPE", "CACCOUNT"}, {"FIXASSETS", "ACCOUNT"},    {"FIXASSETS", "DACCOUNT"},    {"FIXASSETS", "CACCOUNT"},
    };
    for (const auto &u : uses)
        EXPECT_EQ(db.text(QStringLiteral("select %2 from %1 where %2 is not null and %2 not in"
                                         " (select ACCOUNT from ACCOUNTS where ROWTYPE = 'A')")
                              .arg(QLatin1StringView(u.table), QLatin1StringView(u.column))),
                  std::string())
            << u.table << "." << u.column;
    EXPECT_EQ(db.text(QStringLiteral(
                  "select ITEMID, TAXID from ITEMS where TAXID is not null and TAXID not in (select TAXID from TAX)")),
              std::string());

    // A code with sub-codes is a sum; codes are unique (report rows within
    // their scheme).
    EXPECT_EQ(db.text(QStringLiteral(
                  "select a.ACCOUNT from ACCOUNTS a where a.ROWTYPE <> 'S' and exists"
                  " (select 1 from ACCOUNTS b where b.ID <> a.ID and substr(b.ACCOUNT, 1, length(a.ACCOUNT)) = a.ACCOUNT)")),
              std::string());
    EXPECT_EQ(db.text(QStringLiteral("select a.REPORT, a.ROWNO from ACCTYPE a where a.ROWTYPE <> 'S' and exists"
                                     " (select 1 from ACCTYPE b where b.ID <> a.ID and b.REPORT = a.REPORT"
                                     " and substr(b.ROWNO, 1, length(a.ROWNO)) = a.ROWNO)")),
              std::string());
    EXPECT_EQ(db.text(QStringLiteral("select ACCOUNT from ACCOUNTS group by ACCOUNT having count(*) > 1")), std::string());
    EXPECT_EQ(db.text(QStringLiteral("select REPORT, ROWNO from ACCTYPE group by REPORT, ROWNO having count(*) > 1")),
              std::string());

    // What the chart and scheme editors require of a row they save.
    EXPECT_EQ(
        db.text(QStringLiteral("select ACCOUNT from ACCOUNTS where ACCOUNT is null or trim(ACCOUNT) = ''"
                               " or DC is null or DC not in ('D', 'C') or ROWTYPE is null or ROWTYPE not in ('A', 'S')"
                               " or (PROFITROW is not null and BALANCEROW is null)"
                               " or (ROWTYPE = 'A' and BALANCEROW is null and PROFITROW is null)"
                               " or (ROWTYPE = 'S' and coalesce(BALANCEROW, PROFITROW, CASHFLOWD, CASHFLOWC) is not null)")),
        std::string());
    EXPECT_EQ(db.text(QStringLiteral(
                  "select REPORT, ROWNO from ACCTYPE where ROWNO is null or trim(ROWNO) = ''"
                  " or REPORT is null or REPORT not in ('B', 'P', 'C') or ROWTYPE is null or ROWTYPE not in ('A', 'S')"
                  " or (REPORT <> 'C' and (SIGN is null or SIGN not in ('+', '-')))")),
              std::string());

    // A new company starts with no books, its own data in row 1 at most, and
    // automatic entry numbering on from number 1.
    for (const char *table :
         {"DOCHEADER", "DOCROW", "ENTRIES", "ITEMINITLIST", "ITEMINITDATA", "ACCOUNTINITLIST", "ACCOUNTINITDATA", "PARAMSLOCAL"})
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1StringView(table))), QStringLiteral("0"))
            << table;
    EXPECT_EQ(db.text(QStringLiteral("select ID from ORGANISATION where ID <> 1")), std::string());
    EXPECT_EQ(db.text(QStringLiteral("select ID, ENTRYNO, AUTOADDNO from SETTINGS")), "1|1|1");
}

// A payment or a receipt may name any detail account beside the money it
// moves: each but the money accounts (the bank accounts' and those on their
// balance row) carries a cash-flow row for either way, so that the
// statement shows all the money that moved.
TEST_P(Template, EveryAccountAPaymentNamesHasACashFlowRow)
{
    TemplateDb db(path());
    ASSERT_TRUE(db.ok()) << GetParam();
    EXPECT_EQ(
        db.text(QStringLiteral("select ACCOUNT, CASHFLOWD, CASHFLOWC from ACCOUNTS where ROWTYPE = 'A'"
                               " and (CASHFLOWD is null or CASHFLOWC is null)"
                               " and ACCOUNT not in (select ACCOUNT from BANKACCOUNTS where ACCOUNT is not null)"
                               " and coalesce(BALANCEROW, '') not in (select a.BALANCEROW from ACCOUNTS a join BANKACCOUNTS b"
                               " on a.ACCOUNT = b.ACCOUNT where a.BALANCEROW is not null) order by ACCOUNT")),
        std::string());
}

INSTANTIATE_TEST_SUITE_P(Built, Template, ::testing::ValuesIn(builtTemplates()), templateTestName);

TEST(TemplateList, NamesEveryBuiltTemplate)
{
    QFile file(templateDir().filePath(QStringLiteral("Lodrek_dbtlist.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with a byte-order mark";

    QXmlStreamReader xml(bytes);
    ASSERT_TRUE(xml.readNextStartElement());
    ASSERT_EQ(xml.name(), QStringLiteral("TemplateList"));
    QStringList names;
    QStringList files;
    while (xml.readNextStartElement()) {
        ASSERT_EQ(xml.name(), QStringLiteral("DbTemplate"));
        QString name, fileName;
        while (xml.readNextStartElement()) {
            if (xml.name() == QStringLiteral("Name"))
                name = xml.readElementText();
            else if (xml.name() == QStringLiteral("File"))
                fileName = xml.readElementText();
            else
                xml.skipCurrentElement();
        }
        EXPECT_FALSE(name.trimmed().isEmpty());
        names << name;
        files << fileName;
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    EXPECT_GE(files.size(), 2);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << "names are distinct";
    QStringList built;
    for (const std::string &f : builtTemplates())
        built << QString::fromStdString(f);
    QStringList listed = files;
    listed.sort();
    EXPECT_EQ(text(listed), text(built));
    EXPECT_TRUE(files.contains(QStringLiteral("tyhi.db")));
    EXPECT_TRUE(files.contains(QStringLiteral("naidis.db")));
}

TEST(SmallCompanyTemplate, HoldsTheStatementsRatesAndCompanyData)
{
    TemplateDb db(templateDir().filePath(QStringLiteral("naidis.db")));
    ASSERT_TRUE(db.ok());

    for (const char *scheme : {"B", "P", "C"})
        EXPECT_GT(db.scalar(QStringLiteral("select count(*) from ACCTYPE where REPORT = '%1' and ROWTYPE = 'A'")
                                .arg(QLatin1StringView(scheme)))
                      .toInt(),
                  5)
            << scheme;
    EXPECT_GT(db.scalar(QStringLiteral("select count(*) from ACCOUNTS where ROWTYPE = 'A'")).toInt(), 50);
    EXPECT_GT(db.scalar(QStringLiteral("select count(*) from ACCOUNTS where ROWTYPE = 'S'")).toInt(), 5);

    // Assets on the debit side under "Aktiva", the rest under "Passiva".
    EXPECT_EQ(
        db.text(QStringLiteral("select ROWNO, SIGN from ACCTYPE where REPORT = 'B' and ROWNO in ('1', '2') order by ROWNO")),
        "1|-\n2|+");
    // Income and expenses reach the balance sheet as the year's profit, so
    // the balance sheet balances before the period is closed.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(distinct BALANCEROW) from ACCOUNTS where PROFITROW is not null")),
              QStringLiteral("1"));
    // Money accounts carry no cash-flow row: a payment counts once, on its
    // counter-account, and a transfer between bank and cash not at all.
    EXPECT_EQ(db.text(QStringLiteral(
                  "select ACCOUNT from ACCOUNTS where (BALANCEROW = '111' or ACCOUNT in (select ACCOUNT from BANKACCOUNTS))"
                  " and coalesce(CASHFLOWD, CASHFLOWC) is not null")),
              std::string());

    EXPECT_EQ(db.text(QStringLiteral("select RATE from TAX group by RATE order by RATE")), "0\n9\n13\n24");
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TAX where ACCOUNTIN is null or ACCOUNTOUT is null")),
              QStringLiteral("0"));

    EXPECT_EQ(db.text(QStringLiteral("select ID, MONEY, VAT from ORGANISATION")), "1|EUR|1");
    EXPECT_FALSE(db.scalar(QStringLiteral("select NAME from ORGANISATION")).isEmpty());
}

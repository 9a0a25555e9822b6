// Every read of rows in the program goes through sql::Query's whole-or-nothing
// readers (forEachRow, firstRow, scalar): a loop that steps through rows by
// hand can stop at a damaged row as if it were the end and pass a part of the
// rows on as the whole. This test reads the program's sources and fails on a
// hand-made step anywhere but in the reader itself.

#include "support/programsources.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A step through rows by hand: next() called on an object.
const QRegularExpression &handStep()
{
    static const QRegularExpression re(QStringLiteral(R"((\.|->)\s*next\s*\(\s*\))"));
    return re;
}

// Qt's own row classes, which step through rows without the reader.
const QRegularExpression &rawRows()
{
    static const QRegularExpression re(QStringLiteral(R"(\bQSql(Query|QueryModel|TableModel|RelationalTableModel)\b)"));
    return re;
}

// A read through the reader.
const QRegularExpression &readerCall()
{
    static const QRegularExpression re(QStringLiteral(R"(\b(forEachRow|firstRow|scalar)\s*\()"));
    return re;
}

struct Hit {
    QString file;
    int line;
    QString text;
};

QList<Hit> hits(const QString &file, const QString &code, const QRegularExpression &re)
{
    QList<Hit> out;
    for (auto it = re.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int line = int(code.left(m.capturedStart()).count(u'\n')) + 1;
        out.append({file, line, m.captured()});
    }
    return out;
}

std::string listed(const QList<Hit> &found)
{
    std::string out;
    for (const Hit &h : found)
        out += "\n  Lodrek/" + h.file.toStdString() + ":" + std::to_string(h.line) + ": " + h.text.toStdString();
    return out;
}

// The reader itself, the only place that steps through rows.
const QString kReader = QStringLiteral("data/sql.cpp");
// Where Qt's row classes may appear: the reader and the transaction's own
// statements (which read no rows).
const QStringList kRawRowsAllowed{QStringLiteral("data/sql.h"), kReader, QStringLiteral("data/transaction.cpp")};
// Reads through the reader outside it, as counted when every loop was moved
// onto it; fewer means the scan no longer sees the program's reads.
constexpr int kKnownReads = 114;

} // namespace

TEST(RowReads, TheScanSeesHandMadeStepsInCodeOnly)
{
    const QString planted = QStringLiteral("void f(sql::Query &q, sql::Query *p) {\n"
                                           "    while (q.next()) use(q.value(0));\n"
                                           "    for (bool more = p -> next ( ); more;) {}\n"
                                           "    // while (q.next()) in a comment\n"
                                           "    /* q.next() */ log(\"q.next()\"); char c = '.'; x = R\"(q.next())\";\n"
                                           "    QSqlQuery raw(db);\n"
                                           "    q.forEachRow([&] { return true; }); next();\n"
                                           "}\n");
    const QString code = codeOnly(planted);
    const QList<Hit> steps = hits(QStringLiteral("planted.cpp"), code, handStep());
    ASSERT_EQ(steps.size(), 2) << listed(steps);
    EXPECT_EQ(steps[0].line, 2);
    EXPECT_EQ(steps[1].line, 3);
    EXPECT_EQ(hits(QStringLiteral("planted.cpp"), code, rawRows()).size(), 1);
    EXPECT_EQ(hits(QStringLiteral("planted.cpp"), code, readerCall()).size(), 1);
}

TEST(RowReads, EveryLoopOverRowsGoesThroughTheReader)
{
    const QList<ProgramSource> sources = programSources();
    QList<Hit> steps, raw, reads, readerSteps;
    for (const auto &[file, code] : sources) {
        const QList<Hit> fileSteps = hits(file, code, handStep());
        (file == kReader ? readerSteps : steps) += fileSteps;
        if (!kRawRowsAllowed.contains(file))
            raw += hits(file, code, rawRows());
        if (!file.startsWith(QStringLiteral("data/sql.")))
            reads += hits(file, code, readerCall());
    }
    // The scan saw the program: its files, the reader's own steps and the reads.
    EXPECT_GT(sources.size(), 200);
    EXPECT_FALSE(readerSteps.isEmpty()) << "no next() found in Lodrek/" << kReader.toStdString();
    EXPECT_GE(reads.size(), kKnownReads);

    EXPECT_TRUE(steps.isEmpty()) << "rows stepped through by hand; read them with sql::Query::forEachRow or firstRow:"
                                 << listed(steps);
    EXPECT_TRUE(raw.isEmpty()) << "Qt's row classes used directly; read rows through sql::Query:" << listed(raw);
}

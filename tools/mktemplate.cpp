// Builds a template company database: the schema's tables and indexes, then
// the rows of one SQL file. Run by the build, never by the program.
#include "data/schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace {

// Prints the database's message and the first 200 characters of the failed statement, so callers
// need only pass on the false.
bool run(QSqlQuery &q, const QString &sql)
{
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "mktemplate: %s\n  in: %s\n", qPrintable(q.lastError().text()), qPrintable(sql.left(200)));
    return false;
}

// Splits an SQL file into statements at semicolons outside quotes.
QStringList splitStatements(const QString &text)
{
    QStringList out;
    QString cur;
    bool inQuote = false;
    bool inComment = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (inComment) {
            if (ch == u'\n')
                inComment = false;
            continue;
        }
        // Quote state is tested first, so '--' inside a string literal stays in the text. A quote
        // or semicolon inside a comment is skipped and changes nothing.
        if (!inQuote && ch == u'-' && i + 1 < text.size() && text.at(i + 1) == u'-') {
            inComment = true;
            continue;
        }
        // A doubled quote flips the flag twice: in 'it''s; ok' the state is quoted again after the
        // pair, so the semicolon doesn't split.
        if (ch == u'\'')
            inQuote = !inQuote;
        if (ch == u';' && !inQuote) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += ch;
    }
    // The last statement may lack its semicolon.
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: mktemplate <rows.sql> <out.db>\n");
        return 2;
    }
    const QString sqlPath = QString::fromLocal8Bit(argv[1]);
    const QString outPath = QString::fromLocal8Bit(argv[2]);
    QFile in(sqlPath);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mktemplate: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString rows = QString::fromUtf8(in.readAll());
    const QString tmpPath = outPath + QStringLiteral(".tmp");
    // A file left by an interrupted run would already hold tables, and the creation statements
    // would run against them.
    QFile::remove(tmpPath);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mktemplate"));
        db.setDatabaseName(tmpPath);
        ok = db.open();
        if (ok) {
            QSqlQuery q(db);
            ok = run(q, QStringLiteral("begin"));
            // After the first failure ok stays false and the remaining statements are skipped,
            // commit included.
            for (const QString &s : schema::creationStatements())
                ok = ok && run(q, s);
            for (const QString &s : splitStatements(rows))
                ok = ok && run(q, s);
            ok = ok && run(q, QStringLiteral("commit"));
            q.finish();
        }
        db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery still using the connection when it is removed, hence
    // the block above.
    QSqlDatabase::removeDatabase(QStringLiteral("mktemplate"));
    if (!ok) {
        QFile::remove(tmpPath);
        return 1;
    }
    // QFile::rename doesn't overwrite, so the old output goes first, and only once the new one is
    // complete.
    QFile::remove(outPath);
    return QFile::rename(tmpPath, outPath) ? 0 : 1;
}

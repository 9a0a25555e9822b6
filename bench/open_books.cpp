// Opening books as the program starts: from the main window's making to it
// shown with the company open, against opening the same books without any
// check (the connection opened and the company data read, as the opening
// does). Books of about 5, 50 and 300 MB of the ten-year shape (vouchers of
// tenyearbooks.h over as many years as the size takes), made once in the
// folder given and kept there.
//
//   bench_open_books [folder] [MB ...]     default: a temporary folder; 5 50 300
//
// Each size: the first opening (books the program has not left, read
// through whole), then five openings and five without a check taken in
// turns; medians of wall time.

#include "data/globals.h"
#include "shell/companydata.h"
#include "shell/mainwindow.h"
#include "panelbench.h"
#include "tenyearbooks.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Books of about mb megabytes in folder, made when not there yet.
QString booksOf(const QDir &folder, int mb)
{
    const QString file = folder.filePath(QStringLiteral("open%1.db").arg(mb));
    if (QFileInfo::exists(file))
        return file;
    const QString part = file + QStringLiteral(".part");
    QFile::remove(part);
    // About 5 MB a year of vouchers.
    const int years = std::max(1, mb / 5);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(part);
        ok = db.open() && bench::generateBooks(db, years);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    if (!ok || !QFile::rename(part, file))
        return {};
    return file;
}

// Seconds from the main window's making to it shown, with the company of
// file open: the program's opening when check is set, else the books opened
// without a check.
double openOnce(const QString &file, const QString &settings, bool check)
{
    QFile::remove(settings);
    Params().clear();
    if (check) {
        Params().setSlot(1, file);
        Params().setSlot(2, QStringLiteral("Pikk Ajalugu"));
    }
    QElapsedTimer t;
    t.start();
    double seconds = 0;
    {
        Lodrek window(settings);
        if (!check) {
            if (!openCompanyDb(file) || !LoadCompanyData())
                std::fprintf(stderr, "the books did not open: %s\n", qPrintable(file));
            companyDbPath() = file;
        }
        window.OpenMain();
        QApplication::processEvents();
        seconds = double(t.nsecsElapsed()) / 1e9;
        if (companyDbPath() != file)
            std::fprintf(stderr, "the company is not open: %s\n", qPrintable(file));
        if (!check) {
            // Nothing written to the books: they stay as the program left them.
            closeCompanyDb();
            companyDbPath().clear();
        }
    }
    closeCompanyDb();
    companyDbPath().clear();
    companyName().clear();
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTemporaryDir temporary;
    QString folder = temporary.path();
    // Made whole here: the program works in a folder of its own below it.
    if (!args.isEmpty() && !args.first().front().isDigit())
        folder = QDir(args.takeFirst()).absolutePath();
    if (args.isEmpty())
        args = {QStringLiteral("5"), QStringLiteral("50"), QStringLiteral("300")};
    // The program keeps its files in the folder it runs in.
    const QString work = QDir(folder).filePath(QStringLiteral("work"));
    if (!QDir().mkpath(work) || !QDir::setCurrent(work)) {
        std::fprintf(stderr, "no folder %s\n", qPrintable(work));
        return 1;
    }
    const QString settings = QDir(work).filePath(QStringLiteral("Lodrek.cfg"));
    std::printf("%8s %10s %12s %12s %12s %7s\n", "MB", "file MB", "first s", "opening s", "no check s", "ratio");
    for (const QString &arg : std::as_const(args)) {
        const QString made = booksOf(QDir(folder), arg.toInt());
        if (made.isEmpty()) {
            std::fprintf(stderr, "books of %s MB not made in %s\n", qPrintable(arg), qPrintable(folder));
            return 1;
        }
        // A fresh copy, which the program has not left.
        const QString file = QStringLiteral("Lodrek%1.db").arg(arg.toInt(), 4, 10, QLatin1Char('0'));
        QFile::remove(file);
        if (!QFile::copy(made, file))
            return 1;
        // Read once, so that every run finds the file in the system's cache.
        QFile warm(file);
        if (warm.open(QIODevice::ReadOnly))
            while (!warm.read(1 << 20).isEmpty()) {}
        const double first = openOnce(file, settings, true);
        std::vector<double> opening, bare;
        for (int i = 0; i < 5; ++i) {
            opening.push_back(openOnce(file, settings, true));
            bare.push_back(openOnce(file, settings, false));
        }
        std::printf("%8d %10.1f %12.3f %12.3f %12.3f %7.2f\n", arg.toInt(), double(QFileInfo(file).size()) / 1e6, first,
                    bench::median(opening), bench::median(bare), bench::median(opening) / bench::median(bare));
        std::fflush(stdout);
        QFile::remove(file);
    }
    return 0;
}

// One save in each list editor on lists of 1,000, 10,000 and 100,000 rows:
// a new row typed into the open editor and accepted (its rules, the
// uniqueness check among them, the question answered, the row written).
// Printed: the first save at once after the editor opens (after its first
// paint, before any other step of the event loop), the longest step of the event loop while the editor
// reads its codes ahead, then the first save after those steps and the
// median of the saves after it; no figure should grow with the list. Each
// editor opens on the books opened anew, so none finds the codes read. Run
// by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_list_save [saves]

#include "data/globals.h"
#include "data/schema.h"
#include "masterdata/dialogs/accountdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/dialogs/listeditor.h"
#include "shell/companydata.h"
#include "ui/messages.h"
#include "masterdata/dialogs/listeditor_fortests.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

struct List {
    const char *name;
    SqlId table;
    SqlId code;
    // The rows' insert: %1 the number of rows.
    const char *fill;
    std::function<std::unique_ptr<ListEditor>()> make;
    // The cells of a new row but its code.
    std::vector<std::pair<SqlId, QVariant>> cells;
};

const char *const kNumbers = "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ";

bool exec(const QString &statement)
{
    QSqlQuery q(companyDb());
    if (q.exec(statement))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(statement));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int saves = argc > 1 ? std::max(2, atoi(argv[1])) : 20;

    const std::vector<List> lists{
        {"departments",
         col::DEPARTMENT,
         col::DEPARTMENTID,
         "insert into DEPARTMENT (DEPARTMENTID, NAME) select 'O' || i, 'Osakond ' || i from n",
         [] { return std::make_unique<DepartmentDlg>(); },
         {{col::NAME, QStringLiteral("Uus")}}},
        {"projects",
         col::PROJECT,
         col::PROJECTID,
         "insert into PROJECT (PROJECTID, NAME) select 'P' || i, 'Projekt ' || i from n",
         [] { return std::make_unique<ProjectDlg>(); },
         {{col::NAME, QStringLiteral("Uus")}}},
        {"clients",
         col::CLIENT,
         col::CLIENTID,
         "insert into CLIENT (CLIENTID, NAME) select 'K' || i, 'Klient ' || i from n",
         [] { return std::make_unique<ClientDlg>(); },
         {{col::NAME, QStringLiteral("Uus")}}},
        {"items",
         col::ITEMS,
         col::ITEMID,
         "insert into ITEMS (ITEMID, NAME, ITEMTYPE, ACCOUNT) select 'A' || i, 'Artikkel ' || i, 'S', '4000' from n",
         [] { return std::make_unique<ItemDlg>(); },
         {{col::NAME, QStringLiteral("Uus")}, {col::ITEMTYPE, QStringLiteral("S")}, {col::ACCOUNT, QStringLiteral("4000")}}},
        {"accounts",
         col::ACCOUNTS,
         col::ACCOUNT,
         "insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE) select '9' || i, 'Konto ' || i, 'D', 'S' from n",
         [] { return std::make_unique<AccountDlg>(); },
         {{col::NAME, QStringLiteral("Uus")}, {col::DC, QStringLiteral("D")}, {col::ROWTYPE, QStringLiteral("S")}}},
    };

    std::printf("%-12s %8s %12s %12s %12s %12s\n", "list", "rows", "at once ms", "step ms", "first ms", "median ms");
    for (const int rows : {1000, 10000, 100000}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("company.db"));
        {
            QSqlDatabase make = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            make.setDatabaseName(path);
            bool made = make.open();
            for (const QString &s : schema::creationStatements())
                made = made && QSqlQuery(make).exec(s);
            make.close();
            if (!made) {
                std::fprintf(stderr, "company not made\n");
                return 1;
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("make"));
        if (!openCompanyDb(path)) {
            std::fprintf(stderr, "company not opened\n");
            return 1;
        }
        for (const List &l : lists)
            if (!exec(QString::fromLatin1(kNumbers).arg(rows) + QString::fromLatin1(l.fill)))
                return 1;
        for (const List &l : lists) {
            // The times of saves, the first at once or after the editor's steps.
            const auto run = [&](bool steps, double *longestStep) -> std::optional<std::vector<double>> {
                closeCompanyDb();
                if (!openCompanyDb(path) || !LoadCompanyData())
                    return std::nullopt;
                std::unique_ptr<ListEditor> dlg = l.make();
                dlg->resize(800, 500);
                dlg->show();
                *longestStep = 0;
                // The window's first paint, before the steps.
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                while (steps && readingCodes(*dlg)) {
                    QElapsedTimer t;
                    t.start();
                    QCoreApplication::processEvents(QEventLoop::AllEvents);
                    *longestStep = std::max(*longestStep, ms(t));
                }
                ScriptedDialogs boxes;
                std::vector<double> times;
                for (int i = 0; i < (steps ? saves : 1); ++i) {
                    dlg->AddRow();
                    const int row = dlg->gridCtrl.GetCursor();
                    dlg->gridCtrl.Set(row, l.code.toString(), QStringLiteral("UUS%1%2").arg(steps ? "S" : "A").arg(i));
                    for (const auto &[column, v] : l.cells)
                        dlg->gridCtrl.Set(row, column.toString(), v);
                    boxes.answer(ScriptedDialogs::Yes);
                    QElapsedTimer t;
                    t.start();
                    dlg->AcceptEdit();
                    times.push_back(ms(t));
                    if (boxes.count() != 1) {
                        std::fprintf(stderr, "%s: %s\n", l.name, qPrintable(boxes.texts().join(QStringLiteral(" | "))));
                        return std::nullopt;
                    }
                    boxes.clear();
                }
                return times;
            };
            double none = 0;
            double longestStep = 0;
            const std::optional<std::vector<double>> atOnce = run(false, &none);
            const std::optional<std::vector<double>> times = run(true, &longestStep);
            if (!atOnce || !times)
                return 1;
            std::vector<double> rest(times->begin() + 1, times->end());
            std::nth_element(rest.begin(), rest.begin() + qsizetype(rest.size() / 2), rest.end());
            std::printf("%-12s %8d %12.2f %12.2f %12.2f %12.2f\n", l.name, rows, atOnce->front(), longestStep, times->front(),
                        rest[rest.size() / 2]);
        }
        closeCompanyDb();
    }
    return 0;
}

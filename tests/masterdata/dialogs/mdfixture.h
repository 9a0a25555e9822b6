#pragma once

#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "masterdata/dialogs/listeditor.h"
#include "ui/reportdlg.h"
#include "../../shell/companyfixture.h"
#include "ui/messages.h"
#include "ui/panel.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <ostream>

// The small-company template opened as the company, every message box
// answered by script.
class MasterDataTest : public TemplateCompanyTest {
protected:
    void SetUp() override
    {
        TemplateCompanyTest::SetUp();
        boxes = std::make_unique<ScriptedDialogs>();
    }
    void TearDown() override
    {
        boxes.reset();
        TemplateCompanyTest::TearDown();
        Params().clear();
    }

    QVariant scalar(const QString &sqlText) const { return company->scalar(sqlText); }
    int count(const QString &table, const QString &where = QString()) const
    {
        return scalar(QStringLiteral("select count(*) from ") + table
                      + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
            .toInt();
    }

    // Opens a new row at the cursor and fills its cells.
    static void addRow(ListEditor &dlg, const QList<std::pair<SqlId, QVariant>> &cells)
    {
        dlg.AddRow();
        setCells(dlg, cells);
    }
    static void setCells(ListEditor &dlg, const QList<std::pair<SqlId, QVariant>> &cells)
    {
        if (!dlg.gridCtrl.IsEdit())
            dlg.gridCtrl.StartEdit();
        const int row = dlg.gridCtrl.GetCursor();
        for (const auto &[column, v] : cells)
            dlg.gridCtrl.Set(row, column.toString(), v);
    }
    static int rowOf(const ListEditor &dlg, const SqlId &column, const QVariant &v)
    {
        return dlg.gridCtrl.Find(v, dlg.gridCtrl.FindCol(column.toString()));
    }

    // Runs print while the report window it opens is answered by inspect,
    // which gets the window; the window is then closed.
    static void printAndInspect(const std::function<void()> &print, const std::function<void(ReportDlg &)> &inspect)
    {
        xParentCtrl *before = currentPanel();
        bool seen = false;
        // Polls, since a chooser may run before the report window does.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dlg = dynamic_cast<ReportDlg *>(currentPanel());
            if (dlg && dlg != before && dlg->IsRunning() && !seen) {
                seen = true;
                poll.stop();
                inspect(*dlg);
                dlg->ClosePanel();
            }
        });
        poll.start();
        print();
        poll.stop();
        EXPECT_TRUE(seen) << "no report window was run";
    }

    std::unique_ptr<ScriptedDialogs> boxes;
};

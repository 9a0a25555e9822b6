#pragma once

#include "masterdata/dialogs/listtable.h"
#include "mdfixture.h"

#include <functional>
#include <memory>
#include <ostream>

// A stored row of a list editor that another program deletes while the
// editor shows it, then edited and saved: the save refuses it, saying so,
// the row stays open with what was typed, and nothing is written in its
// place.
struct RowGone {
    const char *name;
    std::function<std::unique_ptr<ListEditor>()> make;
    std::pair<SqlId, QVariant> stored;       // the column and value that find the row
    QList<std::pair<SqlId, QVariant>> cells; // typed into it
    const char *setup = nullptr;             // writes the row first, when the books hold none
};

inline void PrintTo(const RowGone &g, std::ostream *os) { *os << g.name; }

class RowGoneTest : public MasterDataTest, public ::testing::WithParamInterface<RowGone> {
protected:
    void run()
    {
        const RowGone &g = GetParam();
        if (g.setup) {
            ASSERT_TRUE(company->exec(QString::fromUtf8(g.setup)));
        }
        const std::unique_ptr<ListEditor> dlg = g.make();
        const QString table = dlg->Table().table().toString();
        const int row = rowOf(*dlg, g.stored.first, g.stored.second);
        ASSERT_GE(row, 0);
        dlg->gridCtrl.SetCursor(row);
        const qint64 id = dlg->gridCtrl.Get(row, QStringLiteral("ID")).toLongLong();
        ASSERT_TRUE(company->exec(QStringLiteral("delete from %1 where ID = %2").arg(table).arg(id)));
        const QString before = company->dump();
        setCells(*dlg, g.cells);
        boxes->answer(ScriptedDialogs::Yes);
        boxes->clear();
        dlg->AcceptEdit();
        EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("Kas salvestada muutused?"), ListTable::kRowGone}));
        // Nothing written, nothing shown as saved: the row stays open.
        EXPECT_EQ(company->dump(), before);
        EXPECT_TRUE(dlg->gridCtrl.IsEdit());
        EXPECT_EQ(dlg->gridCtrl.GetCursor(), row);
        EXPECT_EQ(dlg->gridCtrl.GetEditRow(), row);
        for (const auto &[column, v] : g.cells) {
            EXPECT_EQ(dlg->gridCtrl.Get(row, column.toString()), v) << column.toString().toStdString();
            EXPECT_TRUE(dlg->gridCtrl.IsChanged(dlg->gridCtrl.FindCol(column.toString()))) << column.toString().toStdString();
        }
        // Saved again, it is refused again.
        boxes->answer(ScriptedDialogs::Yes);
        boxes->clear();
        dlg->AcceptEdit();
        EXPECT_EQ(boxes->texts(), (QStringList{QStringLiteral("Kas salvestada muutused?"), ListTable::kRowGone}));
        EXPECT_EQ(company->dump(), before);
    }
};

inline std::string rowGoneName(const ::testing::TestParamInfo<RowGone> &info) { return std::string(info.param.name); }

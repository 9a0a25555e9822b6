#pragma once

#include "mdfixture.h"

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

// A save (or delete) in a list editor while another program writes the
// books: its statement runs as the editor's question waits, the question is
// answered "Jah", and the write must refuse what the editor's rules refuse
// of the books as they then are, saying why, the other program's row alone
// in the books.
struct WrittenMeanwhile {
    const char *name;
    std::function<std::unique_ptr<ListEditor>()> make;
    QList<std::pair<SqlId, QVariant>> cells; // typed into the row
    // The stored row edited (the column and the value that finds it); none
    // for a new row.
    std::optional<std::pair<SqlId, QVariant>> stored;
    const char *other; // the other program's statement
    QString refusal;   // the message the write shows
    // A count that gives 1 afterwards: the other program's row, and no
    // second one of the editor's.
    const char *held;
    bool remove = false; // the stored row deleted rather than saved
};

// A cell's text as typed.
inline QVariant typed(const char *text) { return QString::fromUtf8(text); }

inline void PrintTo(const WrittenMeanwhile &w, std::ostream *os) { *os << w.name; }

class WrittenMeanwhileTest : public MasterDataTest, public ::testing::WithParamInterface<WrittenMeanwhile> {
protected:
    void run()
    {
        const WrittenMeanwhile &w = GetParam();
        const std::unique_ptr<ListEditor> dlg = w.make();
        if (w.stored) {
            const int row = rowOf(*dlg, w.stored->first, w.stored->second);
            ASSERT_GE(row, 0);
            dlg->gridCtrl.SetCursor(row);
            if (!w.remove)
                setCells(*dlg, w.cells);
        } else {
            addRow(*dlg, w.cells);
        }
        const QString question = w.remove ? QStringLiteral("Kas kustutada rida?") : QStringLiteral("Kas salvestada muutused?");
        bool written = false;
        boxes->watch([&](const ShownDialog &shown) {
            if (shown.text == question && !written)
                written = company->exec(QString::fromUtf8(w.other));
        });
        boxes->answer(ScriptedDialogs::Yes);
        if (w.remove)
            dlg->DeleteRow();
        else
            dlg->AcceptEdit();
        ASSERT_TRUE(written) << "the other program did not write";
        EXPECT_EQ(boxes->texts(), (QStringList{question, w.refusal}));
        EXPECT_EQ(scalar(QString::fromUtf8(w.held)).toInt(), 1) << w.held;
        // The row stays open with what was typed, nothing shown as saved.
        if (!w.remove) {
            EXPECT_TRUE(dlg->gridCtrl.IsEdit());
        }
    }
};

inline std::string writtenMeanwhileName(const ::testing::TestParamInfo<WrittenMeanwhile> &info)
{
    return std::string(info.param.name);
}

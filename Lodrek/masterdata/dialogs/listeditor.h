#pragma once

#include "masterdata/codeforms.h"
#include "masterdata/codeuse.h"
#include "masterdata/listrules.h"
#include "masterdata/dialogs/listtable.h"
#include "forms/listforms.h"
#include "ui/panel.h"

#include <QSqlDatabase>
#include <memory>
#include <vector>
#include <optional>
#include <QString>
#include <QStringList>
#include <QTimer>

// The editing model every master-data list shares: the row under the cursor
// is always open; leaving a new or changed row validates it, asks
// "Kas salvestada muutused?" and writes that one row at once; a delete asks
// "Kas kustutada rida?" and deletes at once. An editor states its table and
// columns (through ListTable), adds its grid columns with their editors, and
// gives its rules, look-up refill, print, settings slot and help topic.
//
// A write that fails is shown as a database error and the row stays open and
// pending with the typed values: nothing that was not stored is shown as saved.
class PanelKeys;

class ListEditor : public WithListLayout<xParentCtrl> {
    Q_OBJECT
public:
    struct Options {
        int paramsSlot = -1;
        QString helpTopic;                    // the topic's name, "Osakonnad"
        bool askBeforeDroppingNewRow = false; // the delete of a new row asks too
        // The kind of code the rows hold, when the books may use it: a row
        // whose stored code is used is neither deleted nor given another code.
        std::optional<UsedCode> usedCode = std::nullopt;
        // The codes a save's rules look up: read ahead in steps while the
        // editor is open, so the first save does not read them all.
        std::optional<codeforms::Codes> codes = std::nullopt;
    };

    ListEditor(ListTable table, Options options, QWidget *parent = nullptr);
    ~ListEditor() override;

    // The buttons' operations.
    void AddRow();
    void DeleteRow();
    void AcceptEdit();
    void RejectEdit();
    void Find();
    virtual void Print() = 0;

    void Activate() override;
    bool Key(QKeyEvent *e) override;

    // A write (insert, update or delete) was attempted while the editor ran.
    bool IsChanged() const { return m_changed; }
    const QString &FindText() const { return m_findText; }
    const ListTable &Table() const { return m_table; }
    // The values of a grid row by column name.
    RowValues Row(int row) const;

protected:
    void endPanel() override;
    // Called by the editor's constructor once its grid columns are added:
    // restores the saved layout, loads the rows and puts the cursor on the first.
    void FinishSetup();
    // Adds the hidden ID column; the editor then adds its data columns.
    void BeginColumns();

    virtual Verdict Validate(const RowValues &row) = 0;
    // Refills the editor's look-up list after a write; none by default.
    virtual void RefillLookup() {}

    // Starts editing the cursor row (its cursor cell once a search has run).
    void StartRowEdit();
    // Ends the open edit accepting it; false when the row stayed open.
    bool AcceptOpenRow() { return gridCtrl.EndEdit(true); }
    // Shows a printed list in the report window in this panel's place:
    // page header with title, the column header (QTF), the body (QTF).
    void RunListReport(const QString &title, const QString &columnHeader, const QString &body, const QString &paper = QString(),
                       const QString &pageHeaderFormat = QString());
    // The cells of every grid row as text, in grid order.
    QList<QStringList> GridTexts(const QList<SqlId> &columns) const;

    QSqlDatabase Db() const;

private:
    void Load();
    void ReadCodesAhead();
    void OnAcceptRow();
    void OnRemoveRow();
    // The refusal when the stored row id would take away a code in use (or
    // its use cannot be read): deleted (newCode nullopt) or renamed to newCode.
    Verdict TakingCodeRefused(const QVariant &id, const std::optional<QString> &newCode) const;
    // TakingCodeRefused for the stored row's code renamed to row's.
    Verdict RenameRefused(const RowValues &row) const;
    // True for no verdict; else false, its message shown (none for "").
    static bool Allowed(const Verdict &verdict);
    static void Shown(const ListTable::Failure &failure);
    // Writes the grid row, checked again inside its write as the rules
    // checked the values `checked` before the question.
    bool WriteRow(int row, RowOp op, const RowValues &checked);
    static bool PanelKey(const QKeyEvent *e);
    bool SearchFrom(const QString &text);
    void SettleCellEditing();

    ListTable m_table;
    Options m_options;
    bool m_changed = false;
    QString m_findText;
    bool m_cellEditing = false; // a search has run: the grid edits single cells
    std::unique_ptr<PanelKeys> m_keys;
    friend bool readingCodes(const ListEditor &editor); // masterdata/dialogs/listeditor_fortests.h
    QTimer m_codesStep;
};

// The page-header format of the printed lists: company name, title, "Leht".
inline const QString kListPageHeader = QStringLiteral("{{1:1:1~ [2;< %s] :: [*+117 %s] :: [2;> ??D %s ??P/??C ]}} ");

// The body of a printed list: head, then each row's fields put into
// rowFormat (qtfEscape'd), the rows joined by separator, then "}}]".
QString listBody(const QString &head, const QString &rowFormat, const QList<QStringList> &rows,
                 const QString &separator = QStringLiteral(" :: "));
// The column header: format filled with the (translated) captions.
QString listHeader(const QString &format, const QStringList &captions);

// The column header and body of a printed list whose tables state their
// columns' widest texts (see qtfWidest) from its rows and captions: opening
// opens both tables ("[1 {{4:20:4~"), the columns breaks marks hold text
// that breaks into lines, and headerFormat and rowFormat are filled as
// listHeader and listBody fill theirs.
struct ListTables {
    QString header, body;
};
ListTables listTables(const QString &opening, const QString &headerFormat, const QStringList &captions, const QString &rowFormat,
                      const QList<QStringList> &rows, const std::vector<bool> &breaks,
                      const QString &separator = QStringLiteral(" :: "));

#pragma once

#include "documents/doclistcolumns.h"
#include "documents/doclistquery.h"
#include "core/convert.h"
#include "core/filtersettings.h"
#include "core/textform.h"
#include "ui/lodrekimg.h"
#include "ui/panel.h"

#include <QList>
#include <QPushButton>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class GridCtrl;
class QKeyEvent;
class QTimer;

// What every list of stored documents does the same way, whatever its
// documents and its form: a read-only grid of rows from a query (the first
// column the hidden document ID), a filter kept in a ParamsLocal slot and
// shown on the filter button, the grid layout kept in a Params slot, add and
// open through the document's editor followed by a re-read of the one
// affected row, the stored entries of the cursor row, delete after a
// question in one transaction, find in the cursor column, help and keys.
//
// A list panel derives from its form and from this class, adds its columns,
// binds its buttons (bindListButtons) and calls startList() at the end of
// its constructor; its Key and endPanel call listKey and storeSettings.
// What differs per list are the virtual functions below.
class DocListBase {
public:
    // The Params slot of the grid layout and the ParamsLocal slot of the
    // filter; -1: not kept.
    struct Slots {
        int layout = -1;
        int filter = -1;
        // The slots of the list of a document type: "A" to "D" the trade
        // documents, "E" to "H" the payment documents (no layout slot for
        // another type).
        static Slots forDocType(const QString &docType);
    };

    virtual ~DocListBase();
    DocListBase(const DocListBase &) = delete;
    DocListBase &operator=(const DocListBase &) = delete;

    // The documents a list reading in slices reads in one step.
    static constexpr qsizetype kSliceDocuments = 4000;

    // Refills the grid with the current filter; no cursor row afterwards.
    // A list read in slices shows its first slice's rows at once and adds
    // the rest's in steps of the event loop; whatever acts on its rows (add,
    // open, delete, find) first reads the rest, and its columns sort once
    // every row is there.
    void Load();
    // Every row is read (no slice left to add).
    bool IsLoaded() const { return !m_reading; }
    // The cursor row takes the values of the stored document id; a document
    // that is gone leaves the row as it was.
    void RefreshRow(qint64 id);
    void Add();
    void Open();
    void ShowEntries();
    void Delete();
    void Filter();
    void Find();
    void Help();

    const FilterSettings &GetFilter() const { return m_filter; }
    // Takes the filter and loads the list with it.
    void SetFilter(const FilterSettings &filter);
    QString FindText() const { return m_findText; }
    const Slots &listSlots() const { return m_slots; }
    // The cursor row's document id; -1 without a cursor row.
    qint64 CursorId() const;

protected:
    // grid: the list; filterBtn: shows the filter's state; firstButton: where
    // Ctrl+Tab goes from the grid.
    DocListBase(xParentCtrl &panel, GridCtrl &grid, QPushButton &filterBtn, QWidget &firstButton, Slots listSlots,
                QString helpTopic);

    // Sets up the grid's columns (doclistcolumns.h), shown through the
    // list's own displays.
    void addColumns(const QList<docList::Column> &columns);
    // After the columns are set up: the stored layout and filter restored,
    // the list loaded, the focus in the grid and the cursor on its first row.
    void startList();
    // The keys of a list: Esc closes, F1 help, Ctrl+F find, Ctrl+Tab between
    // the grid and the first button. True when used.
    bool listKey(QKeyEvent *e);
    // The layout and the filter into their slots (when the panel closes).
    void storeSettings();

    // The rows that the filter lets through, values in column order; false
    // with *error when they cannot be read.
    virtual bool queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const = 0;
    // One document's row, whatever the filter; nullopt with *error empty
    // when it is not stored, with *error set when it cannot be read.
    virtual std::optional<QVariantList> queryRow(qint64 id, QString *error) const = 0;
    // The next slice of queryRows' rows (docList::loadSlice); by default all
    // of them as the last slice.
    virtual bool querySlice(const FilterSettings &filter, docList::Slice &slice, QList<QVariantList> &rows, QString *error) const;
    // Runs the document's editor on id (-1 for a new document), which leaves
    // in it the saved document's id, or -1 when it was left without saving.
    virtual void runEditor(qint64 &id) = 0;
    // Deletes the stored document with what belongs to it; runs inside the
    // list's transaction and returns false at the first failed statement
    // (lastDbError() says why; everything is rolled back).
    virtual bool removeDocument(qint64 id) = 0;
    // Why the document may not be deleted (shown after the question, nothing
    // deleted); empty when it may.
    virtual QString deleteRefusal(qint64 id) const;
    // Edits the filter in its window; true when accepted. The document
    // filter window by default.
    virtual bool editFilter(FilterSettings &filter);

    xParentCtrl &m_panel;
    GridCtrl &m_grid;
    FilterSettings m_filter;

private:
    void showFilterImage();
    // Adds the next slice's rows; false when it cannot be read (the list is
    // then emptied and the error shown).
    bool readSlice();
    // The slices not yet read, at once.
    void readRest();
    void endReading();

    QPushButton &m_filterBtn;
    QWidget &m_firstButton;
    MoneyConvert m_sumConvert;
    convertZeroBlank m_unpaidConvert{moneyPattern()};
    AxConvertDate m_dateConvert;
    Slots m_slots;
    QString m_helpTopic;
    QString m_findText;
    std::unique_ptr<QTimer> m_step; // reads the next slice
    docList::Slice m_slice;
    bool m_reading = false;
    bool m_sorting = true;        // the grid's, while a read in slices holds it off
    bool m_cursorToFirst = false; // the list just opened: its first row takes the cursor once there
};

// Gives the buttons of a list form their images and actions: add, delete,
// edit, entries (where the form has it), find, filter, help and close.
template <class Form>
void bindListButtons(Form &form, DocListBase &list)
{
    const auto bind = [&](QPushButton &b, LodrekImg::Index image, std::function<void()> action) {
        b.setIcon(LodrekImg::icon(image));
        QObject::connect(&b, &QPushButton::clicked, &form, std::move(action));
    };
    bind(form.addBtn, LodrekImg::Add, [&list] { list.Add(); });
    bind(form.deleteBtn, LodrekImg::Delete, [&list] { list.Delete(); });
    bind(form.editBtn, LodrekImg::Edit, [&list] { list.Open(); });
    if constexpr (requires { form.entryBtn; })
        bind(form.entryBtn, LodrekImg::Entry, [&list] { list.ShowEntries(); });
    bind(form.findBtn, LodrekImg::Find, [&list] { list.Find(); });
    bind(form.filterBtn, LodrekImg::Filter, [&list] { list.Filter(); });
    bind(form.helpBtn, LodrekImg::Help, [&list] { list.Help(); });
    bind(form.closeBtn, LodrekImg::Close, [&form] { form.ClosePanel(); });
}

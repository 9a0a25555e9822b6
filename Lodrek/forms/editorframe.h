#pragma once

// What every document editor shares: its buttons' images and bindings, the
// document's id given back to the opener, the save and the cancel. An
// editor holds one EditorFrame and gives it the steps that are its own:
//
//   m_editor.save<TradeDocument>({.grid = rowGrid,
//                                 .loadError = &m_loadError,
//                                 .recalc = [this] { Recalculate(); },
//                                 .collect = [this] { return Document(); },
//                                 .check = [this](TradeDocument &doc) { return validate(doc); },
//                                 .write = [this](TradeDocument &doc, QString *error) { return m_store.save(doc, error); }});
//
// The editor's keys are EditorKey's (ui/panel.h).

#include "documents/storecheck.h"
#include "ui/busyrun.h"
#include "ui/grid.h"
#include "ui/lodrekimg.h"
#include "ui/messages.h"
#include "ui/readonlybooks.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;
class QPushButton;

// The steps of one editor's save, in the order they run.
template <class Doc>
struct EditorSave {
    // The rows grid: its open cell edit is taken in first.
    GridCtrl &grid;
    // Why the stored document could not be read: the editor then shows less
    // than is stored and never writes over it. Null for an editor that
    // refuses that in its own check.
    const QString *loadError = nullptr;
    // The editor's figures brought up to date from its cells; may be empty.
    std::function<void()> recalc{};
    // The document as the editor shows it now.
    std::function<Doc()> collect{};
    // False when refused: the user has been told and the focus is on the fault.
    std::function<bool(Doc &)> check{};
    // The store's write, all or nothing: false with the error text.
    std::function<bool(Doc &, QString *error)> write{};
};

// What the buttons of a document editor run. An editor's form has "&Lisa"
// (addBtn), "&Kustuta" (deleteBtn), the print (reportBtn), "&Abi" (helpBtn),
// "&Salvesta" (acceptBtn) and "&Tühista" (rejectBtn); some also the
// postings preview (entryBtn) and the invoice pick (docBtn).
struct EditorActions {
    std::function<void()> pick{};    // docBtn
    std::function<void()> add{};     // addBtn
    std::function<void()> remove{};  // deleteBtn
    std::function<void()> entries{}; // entryBtn
    std::function<void()> print{};   // reportBtn
    std::function<void()> save{};    // acceptBtn
    std::function<void()> cancel{};  // rejectBtn
};

// What an editor shows of its store's check before a save: each warning,
// then the refusal's message with the grid's cursor on the row it names (a
// row past the grid's, a deleted one, keeps the cursor where it is). True
// when nothing refuses.
bool showCheck(const QStringList &warnings, const std::optional<store::Refusal> &refusal, GridCtrl &grid);

class EditorFrame {
public:
    // idRef is the opener's id (-1 for a new document): after a save it holds
    // the saved document's id, after a cancel -1. close is the editor's own
    // way out (its grid layouts stored, its loop ended).
    EditorFrame(qint64 &idRef, std::function<void()> close);

    // Gives each button of the editor's form its image and binds its click:
    // "&Abi" to the editor's help topic, the others to their actions.
    template <class Editor>
    static void bindButtons(Editor &editor, const EditorActions &actions);

    // The document's id: the opener's until a save, then the saved one.
    qint64 id() const { return m_id; }

    // Takes in the cell being edited, refuses a document that was not read,
    // brings the figures up to date, checks and writes the document; after
    // the write the editor closes with the document's id. On any refusal or
    // failure the editor stays open with what the user entered (a failed
    // write has written nothing). True when saved.
    template <class Doc>
    bool save(const EditorSave<Doc> &steps);

    // Leaves without saving: the opener gets -1.
    void cancel();

private:
    static void bind(QObject *context, QPushButton &button, int image, const std::function<void()> &action);
    // action, refused while the books take no change (refuseBookChange).
    static std::function<void()> changing(const std::function<void()> &action);
    void closeWith(qint64 id);

    qint64 &m_idRef;
    qint64 m_id;
    std::function<void()> m_close;
};

template <class Editor>
void EditorFrame::bindButtons(Editor &editor, const EditorActions &a)
{
    // Books open to be read alone: the editor is a window to look through,
    // and what would change the document is refused as it is asked for.
    lookOnlyWhenReadOnly(editor);
    if constexpr (requires { editor.docBtn; })
        bind(&editor, editor.docBtn, LodrekImg::Doc, changing(a.pick));
    bind(&editor, editor.addBtn, LodrekImg::Add, changing(a.add));
    bind(&editor, editor.deleteBtn, LodrekImg::Delete, changing(a.remove));
    if constexpr (requires { editor.entryBtn; })
        bind(&editor, editor.entryBtn, LodrekImg::Entry, a.entries);
    bind(&editor, editor.reportBtn, LodrekImg::Report, a.print);
    bind(&editor, editor.helpBtn, LodrekImg::Help, [&editor] { editor.ShowHelp(); });
    bind(&editor, editor.acceptBtn, LodrekImg::Accept, changing(a.save));
    bind(&editor, editor.rejectBtn, LodrekImg::Reject, a.cancel);
}

template <class Doc>
bool EditorFrame::save(const EditorSave<Doc> &steps)
{
    if (refuseBookChange())
        return false;
    // A cell whose text does not read has been reported by the grid.
    if (!steps.grid.EndEdit(true))
        return false;
    if (steps.loadError && !steps.loadError->isEmpty()) {
        ShowDbError(*steps.loadError);
        return false;
    }
    if (steps.recalc)
        steps.recalc();
    Doc doc = steps.collect();
    if (!steps.check(doc))
        return false;
    QString error;
    const BusyRun busy;
    if (!steps.write(doc, &error)) {
        ShowDbError(error);
        return false;
    }
    closeWith(doc.id);
    return true;
}

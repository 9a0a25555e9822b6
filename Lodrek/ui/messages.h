#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Every message box and file dialog of the program goes through here, so
// tests can answer them. Buttons read "OK", "Jah", "Ei", "Tühista". Any
// progress window open closes before a box or dialog shows (ui/progresswindow.h).
//
// Texts are plain; a text of the form "[* ...]" is shown in bold (the form of
// database errors, see ShowDbError).
//
// Each box ends or interrupts the work before it: the keys typed on while
// the work ran are dropped, not played into the box nor after it, and the
// box says how many ("Töö ajal tehtud klahvivajutusi jäi kasutamata: N.",
// ui/inputrules.h).

void Exclamation(const QString &text);      // warning box, "OK"
void PromptOK(const QString &text);         // information box, "OK"
bool PromptYesNo(const QString &text);      // "Jah" -> true, "Ei"/Esc -> false
int PromptYesNoCancel(const QString &text); // "Jah" 1, "Ei" 0, "Tühista"/Esc -1
// A database error caught around a statement: Exclamation("[* " + text + "]").
void ShowDbError(const QString &errorText);

// File dialogs; an empty text when the user cancels. filter like
// "PDF failid (*.pdf)"; several separated by ";;".
QString SelectFileOpen(const QString &title, const QString &dir = {}, const QString &filter = {});
QString SelectFileSave(const QString &title, const QString &fileName = {}, const QString &filter = {});
QString SelectDirectory(const QString &title, const QString &dir = {});

// The window the boxes are centred on (the main window); may stay null.
void SetMessageParent(QWidget *parent);

// For tests: while a ScriptedDialogs object lives, no box or dialog is shown;
// each one is recorded and takes the next canned answer from the queue.
// With the queue empty: a yes/no box answers "Ei", a yes/no/cancel box
// "Tühista" and a file dialog "" (cancel). Scripts do not nest.
struct ShownDialog {
    enum Kind { Warning, Information, YesNo, YesNoCancel, OpenFile, SaveFile, Directory };
    Kind kind;
    QString text; // the message, or a file dialog's title
};

class ScriptedDialogs {
public:
    enum Answer { Yes = 1, No = 0, Cancel = -1 };
    ScriptedDialogs();
    ~ScriptedDialogs();
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    void answer(Answer a);          // next yes/no(/cancel) box
    void file(const QString &path); // next file dialog ("" = cancel)
    // Called as each box or dialog shows, before its answer: what else is
    // open then.
    void watch(std::function<void(const ShownDialog &)> watcher);

    const QList<ShownDialog> &shown() const;
    QStringList texts() const; // the texts of all shown, in order
    QString lastText() const;  // "" when nothing was shown
    int count() const { return int(shown().size()); }
    int pendingAnswers() const; // canned answers not used yet
    void clear();               // forget what was shown
};

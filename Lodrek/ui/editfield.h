#pragma once

#include "core/convert.h"

#include <QClipboard>
#include <QLineEdit>
#include <QVariant>
#include <functional>
#include <optional>

// A control that exchanges a value: every field and every grid editor.
// GetData may return an error value (see convert.h).
class ValueCtrl {
public:
    virtual ~ValueCtrl() = default;
    virtual void SetData(const QVariant &value) = 0;
    virtual QVariant GetData() const = 0;
    // Changed by the user since the last SetData / ClearModify.
    virtual bool IsModified() const = 0;
    virtual void ClearModify() = 0;
};

// A one-line text field with a converter: SetData shows the converter's
// Format of the value, GetData is the converter's Scan of the text (but a
// number given to SetData and left untouched reads back unrounded, and a
// text shown as given and so left reads back as given, byte for byte, where
// Scan would change no more than its form: carriedText, data/codepage.h), and each
// character the user enters passes the converter's Filter, however it comes:
// typed keys, Ctrl+V and Shift+Insert, the context menu's paste, the middle
// button's paste of the selection, drag and drop, an input method's commit.
// Each way in hands its text to the one filter before the line edit inserts
// it, so a text reads the same however it was entered (a figure with a
// character its filter refuses is refused whole: Converter::FilterText);
// each paste and drop, and an input method's commit of more than one
// character, is one step of undo, apart from the typing before and after
// it. Holds a pointer to the converter (not owned; the standard one when
// none is set).
//
// Form settings: SetReadOnlyField() ("read-only": not editable and skipped by
// the focus chain), SetNotEditable() ("not editable": still takes focus),
// SetFieldFrame().
class EditField : public QLineEdit, public ValueCtrl {
    Q_OBJECT
public:
    explicit EditField(QWidget *parent = nullptr);
    ~EditField() override;

    EditField &SetConvert(const Converter &c);
    const Converter &GetConvert() const { return *m_convert; }

    void SetData(const QVariant &value) override;
    QVariant GetData() const override;
    bool IsModified() const override { return m_modified; }
    void ClearModify() override { m_modified = false; }
    void SetModified() { m_modified = true; }

    // The text of the field, as a value ("" is Null).
    QString GetText() const { return text(); }

    // A field the user does not type into (read-only) that shows amounts (a
    // ConvertDouble with a pattern: a total, a balance) is never narrower
    // than the widest figure its converter shows, the largest amount with
    // its sign, so no figure it shows has its start scrolled out of view.
    void SetReadOnlyField(bool on = true);
    void SetNotEditable(bool on = true);
    void SetFieldFrame(bool on = true) { setFrame(on); }

    // Run after every edit by the user (typing, deleting, pasting); not by
    // SetData or setText.
    std::function<void()> WhenAction;
    // Run on Enter, which the field then keeps: neither the window nor, in
    // a grid's cell, the grid sees it. Unset, Enter goes on as ever.
    std::function<void()> WhenEnter;
    // e is an Enter that the field keeps for WhenEnter.
    bool KeepsEnter(const QKeyEvent *e) const;

    // Inserts the text of the clipboard, or of the selection, through the
    // filter, as the user's paste does.
    void PasteFiltered(QClipboard::Mode mode = QClipboard::Clipboard);

    // Where pastes read their text: the system's clipboard, and its
    // selection where it has one (none: nullopt). Headless tests, whose
    // platform has no selection, put a source of their own
    // (ui/editfield_fortests.h); unset, the system's.
    using PasteSource = std::function<std::optional<QString>(QClipboard::Mode)>;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void changeEvent(QEvent *e) override;
    // Called after a user edit, before WhenAction; subclasses hook here.
    virtual void OnUserEdit() {}

private:
    // The one filter of every way in: the converter's Filter of each
    // character (none while the field is read-only: it takes nothing).
    QString filtered(const QString &text) const;
    // The value of the last SetData is a text that the field's text
    // converter shows as it is.
    bool showsGivenText() const;
    void insertFiltered(const QString &text);
    // Ends the undo step the line edit builds: called before and after a
    // paste or drop, so that each is a step of its own, as in a plain line
    // edit.
    void separateUndoStep();
    // The least width of a read-only field of figures (see SetReadOnlyField).
    void keepFiguresWhole();

    const Converter *m_convert;
    bool m_modified = false;
    bool m_keepsFigures = false; // its least width is the widest figure's
    QVariant m_value;            // the value of the last SetData
    QString m_shownText;         // the text SetData showed for it
};

// False, with the first field's error shown and the focus on it, when a
// field holds typed text its converter does not accept; such a value reads
// as none, and taken so the user's text would be lost without a word.
bool FieldsReadable(std::initializer_list<EditField *> fields);

// The number fields of the forms: EditField with an own ConvertInt64 or
// ConvertDouble (both at default limits, empty allowed).
class EditInt64 : public EditField {
    Q_OBJECT
public:
    explicit EditInt64(QWidget *parent = nullptr);

private:
    ConvertInt64 m_conv;
};

class EditDouble : public EditField {
    Q_OBJECT
public:
    explicit EditDouble(QWidget *parent = nullptr);
    ConvertDouble &Convert() { return m_conv; } // e.g. Convert().Pattern("%2@!nl")

private:
    ConvertDouble m_conv;
};

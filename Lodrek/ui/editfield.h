#pragma once

#include "core/convert.h"

#include <QLineEdit>
#include <QVariant>
#include <functional>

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
// number given to SetData and left untouched reads back unrounded), and each
// typed or pasted character passes the converter's Filter. Holds a pointer to
// the converter (not owned; the standard one when none is set).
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

protected:
    void keyPressEvent(QKeyEvent *e) override;
    // Called after a user edit, before WhenAction; subclasses hook here.
    virtual void OnUserEdit() {}

private:
    void insertFiltered(const QString &text);

    const Converter *m_convert;
    bool m_modified = false;
    QVariant m_value;    // the value of the last SetData
    QString m_shownText; // the text SetData showed for it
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

#pragma once

#include "ui/editfield.h"
#include "ui/popuptable.h"

#include <functional>

class QToolButton;

// Key <-> text of a code field. Format: the display text of the row whose key
// is the value (xPopUpTable::FindKey; a key no longer in the table shows as
// itself). Scan: "" gives Null; otherwise the key of the row the text stands
// for (xPopUpTable::FindTyped: its display text or its second text, a
// client's code or an account's name, whole or begun, in searchForm:
// case ignored, a row stored decomposed found by its letters typed or
// pasted), else the error "Sisestatud vigane väärtus!". The key is the
// row's as stored, byte for byte.
class xComboConvert : public Converter {
public:
    void SetList(const xPopUpTable *table) { m_table = table; }
    QVariant Format(const QVariant &value) const override;
    QVariant Scan(const QVariant &text) const override;

private:
    const xPopUpTable *m_table = nullptr;
};

// A code field: a one-line edit with a drop-down button, bound to a look-up
// table. It shows the table's display text and its value (GetData) is the
// row's key. Typing completes from the row the typed text stands for, in the
// text it matched (the remainder selected); Backspace over that remainder
// drops the last typed character, Space accepts one more character (over a
// selection of the user's own both act as in any field); Alt+Down and the
// button drop the table.
class xCombo : public EditField {
    Q_OBJECT
public:
    explicit xCombo(QWidget *parent = nullptr);
    ~xCombo() override;

    void SetList(xPopUpTable &table);
    xPopUpTable *GetList() const { return m_list; }
    void SetEditable(bool editable);
    bool IsEditable() const { return m_editable; }

    void SetData(const QVariant &value) override;
    // The key the text scans to. While the field still shows the text that
    // SetData showed for its key, that key itself (even one no longer in the
    // table, or whose display text another row shares); any other text is
    // scanned, whatever the modified flag says, so a retyped code is never
    // read as the old one.
    QVariant GetData() const override;

    // Run after every completion and after every pick from the table.
    std::function<void()> WhenSelect;

    void DropList();
    void Complete();
    QToolButton *DropButton() const { return m_button; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void OnUserEdit() override;

private:
    void OnSelect();
    void storeSelection();
    bool pendingCompletion() const;
    // A text that found its row by the list's second text (a client's code)
    // shows the row's display text once the field is left.
    void showDisplayText();

    xComboConvert m_conv;
    xPopUpTable *m_list = nullptr;
    QToolButton *m_button = nullptr;
    int m_completionStart = 0;
    int m_completionEnd = 0;
    bool m_editable = true;
    QVariant m_key;    // the value of the last SetData
    QString m_keyText; // the text SetData showed for it
};

// The code a code field holds as a run or a filter reads it: "" when the
// field is empty or its text matches no row (input checks refuse the latter).
QString fieldCode(const xCombo &field);

#pragma once

// What every form of the program shares: the builder that captions, places
// and names each control in form order, the grid options a form sets, and the
// two control kinds only forms use (a switch of radio cases and a read-only
// rich-text view).

#include "core/formtext.h"
#include "ui/anchorlayout.h"
#include "ui/focuswalk.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QList>
#include <QTextBrowser>
#include <QVariant>
#include <QWidget>
#include <functional>

class AxEditDate;
class GridCtrl;
class QPushButton;
class xCombo;
class QKeyEvent;
class QLineEdit;
class QRadioButton;

// Exit codes of the modal windows: 1 from the select button after
// validation, 2 from the cancel button, Esc and the close box.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

namespace form {

// Applies a form to its owner: the owner's layout id becomes the form's name,
// and each add() makes the control the owner's last child at its anchored
// place with its caption and layout id, so the focus order is the order of
// the calls.
class Builder {
public:
    Builder(QWidget *owner, const char *layoutId, QSize designSize);

    void add(QWidget &control, const char *id, AnchorSpan h, AnchorSpan v);
    // Buttons and check boxes: "&" marks the access key. Push buttons never
    // act as a dialog's default button: Enter belongs to the windows' own keys.
    void add(QAbstractButton &control, const char *id, const char *caption, AnchorSpan h, AnchorSpan v);
    void add(QLabel &control, const char *id, const char *caption, AnchorSpan h, AnchorSpan v);
    // A button whose access key is its own: Alt and its letter press it,
    // whatever else in the form has the same letter. Those others give the
    // letter up (see keepAccessKeys).
    void addKeyed(QAbstractButton &control, const char *id, const char *caption, AnchorSpan h, AnchorSpan v);
    // Gives the owner the zoomed design size as minimum and size, and the
    // keyed buttons their keys.
    void fit();

    AnchorLayout *layout() const { return m_layout; }

private:
    QWidget *m_owner;
    AnchorLayout *m_layout;
    QList<QAbstractButton *> m_keyed;
};

// Each keyed button keeps its access key within owner: every other button
// there with the same key gives it up, and with it the underline of its
// caption (its text otherwise unchanged); Tab and its own keys, such as F1,
// still reach it.
void keepAccessKeys(QWidget *owner, const QList<QAbstractButton *> &keyed);

// The period row at the top of the period windows and most report panels:
// "Periood" and its field, "Alates" and the start date, "Kuni" and the end
// date, all at top 4, 20 high.
void addPeriodRow(Builder &f, QLabel &periodLabel, xCombo &periodEdit, QLabel &fromLabel, AxEditDate &dateFromEdit,
                  QLabel &toLabel, AxEditDate &dateToEdit);
// The four buttons at the foot of those windows, each 64 x 20 at the given
// top: "&Puhasta" at left 4, "&Abi" at 68, "&Vali" at selectLeft and
// "&Katkesta" right after it.
void addFootButtons(Builder &f, QPushButton &clearBtn, QPushButton &helpBtn, QPushButton &selectBtn, QPushButton &cancelBtn,
                    int top, int selectLeft);

// Grid options a form may set; every other behaviour is the grid's default.
enum GridOption : unsigned {
    RowSelectionOff = 1u << 0,
    AbsoluteColumns = 1u << 1,
    CellEditing = 1u << 2,
    OneClickEditing = 1u << 3,
    SortingOff = 1u << 4,
    MultiSortingOff = 1u << 5,
    TabLeavesGrid = 1u << 6,
    EnterLikeTab = 1u << 7,
    TabAppendsRow = 1u << 8,
    AppendedRowsNotEdited = 1u << 9,
    NoPasteAsMenu = 1u << 10,
    FocusRect = 1u << 11,
};
void setGridOptions(GridCtrl &grid, unsigned options);

// "maximum N characters": an insertion, typed or pasted, that would make the
// text longer than N is refused as a whole, with a beep.
void setMaxLength(QLineEdit &field, int maxChars);

// Routes every key pressed in a window (in any of its controls) to the
// window's handler first; the handler returns true for a key it used.
class KeyRouter : public QObject {
    Q_OBJECT
public:
    KeyRouter(QWidget *window, std::function<bool(QKeyEvent *)> handler);
    ~KeyRouter() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    std::function<bool(QKeyEvent *)> m_handler;
};

// The keys of the period, period filter and end-date windows: Tab and Enter
// move forward, Shift+Tab and Shift+Enter back (stopping at the ends),
// Ctrl+Enter runs confirm, Esc runs cancel. True for a key it used (those keys
// are used whether the focus moved or not).
bool windowKeys(QWidget *window, QKeyEvent *e, const std::function<void()> &confirm, const std::function<void()> &cancel);

// Enter, Return and their keypad twins, with exactly the given modifiers.
bool isEnter(const QKeyEvent *e, Qt::KeyboardModifiers mods = Qt::NoModifier);

} // namespace form

// A group of radio cases, each with its value; the value of the switch is the
// value of the ticked case (Null when none is). The cases stand one per line
// when the control is high enough for all of them, else side by side.
class SwitchCtrl : public QWidget {
    Q_OBJECT
public:
    explicit SwitchCtrl(QWidget *parent = nullptr);
    ~SwitchCtrl() override;

    SwitchCtrl &Add(const QVariant &value, const QString &caption);
    int GetCount() const { return int(m_cases.size()); }
    QVariant GetValue(int i) const;
    QString GetLabel(int i) const;
    QRadioButton *Case(int i) const;

    void SetData(const QVariant &value);
    QVariant GetData() const;

    // Run when the user ticks a case.
    std::function<void()> WhenAction;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void placeCases();

    struct Entry {
        QRadioButton *button;
        QVariant value;
    };
    QList<Entry> m_cases;
    QButtonGroup m_group;
};

// A read-only view of a rich text given as QTF, scrolling when the text is
// longer than the view.
class RichTextView : public QTextBrowser {
    Q_OBJECT
public:
    explicit RichTextView(QWidget *parent = nullptr);
    ~RichTextView() override;

    void SetQTF(const QString &qtf);
    QString GetQTF() const { return m_qtf; }

private:
    QString m_qtf;
};

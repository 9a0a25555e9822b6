#pragma once

#include "ui/editfield.h"

#include <QCheckBox>
#include <QStyledItemDelegate>
#include <functional>

// A check box for a text flag ("1" set, "0" or NULL not set). A flag read as
// NULL and left alone (or toggled back) reads back as NULL; a flag that was
// "1" or "0" reads back unchanged; a change by the user reads as "1" or "0".
class xOption : public QCheckBox, public ValueCtrl {
    Q_OBJECT
public:
    explicit xOption(QWidget *parent = nullptr);
    explicit xOption(const QString &text, QWidget *parent = nullptr);
    ~xOption() override;

    void SetData(const QVariant &value) override;
    QVariant GetData() const override;
    bool IsModified() const override { return m_modified; }
    void ClearModify() override { m_modified = false; }

    // Run after every toggle by the user.
    std::function<void()> WhenToggle;

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent *e) override;

private:
    QVariant m_stored; // last SetData value as text; Null at construction
    bool m_modified = false;
};

// Cell display of a flag column: a ticked box for exactly "1", an empty box
// for anything else; no text.
class xOptionDisplay : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit xOptionDisplay(QObject *parent = nullptr);
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &index) const override;
    static bool IsTicked(const QVariant &v);
};

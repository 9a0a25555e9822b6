#include "ui/focuswalk.h"

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QWidget>

namespace form {

namespace {

bool takesFocus(QWidget *w) { return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

bool isUncheckedCase(QWidget *w)
{
    const auto *button = qobject_cast<QAbstractButton *>(w);
    return button && button->isCheckable() && !button->isChecked();
}

// The control itself, or for a group such as a switch the first part of it
// that takes the focus.
QWidget *focusTarget(QWidget *w)
{
    if (!w->isVisible() || !w->isEnabled())
        return nullptr;
    if (takesFocus(w))
        return w;
    const auto parts = w->findChildren<QWidget *>();
    for (QWidget *p : parts)
        if (takesFocus(p) && !isUncheckedCase(p))
            return p;
    for (QWidget *p : parts)
        if (takesFocus(p))
            return p;
    return nullptr;
}

// The first control that takes the focus among controls from index `from`
// on, walking forward or back.
QWidget *targetFrom(const QList<QWidget *> &controls, qsizetype from, bool forward)
{
    for (qsizetype i = from; i >= 0 && i < controls.size(); i += forward ? 1 : -1)
        if (QWidget *target = focusTarget(controls.at(i)))
            return target;
    return nullptr;
}

} // namespace

QWidget *edgeControl(QWidget *owner, bool forward)
{
    if (!owner)
        return nullptr;
    const QList<QWidget *> controls = owner->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return targetFrom(controls, forward ? 0 : controls.size() - 1, forward);
}

bool moveFocus(QWidget *owner, bool forward)
{
    QWidget *fw = QApplication::focusWidget();
    if (!owner || !fw || !owner->isAncestorOf(fw))
        return false;
    QWidget *target = nullptr;
    if (fw == owner) {
        target = edgeControl(owner, forward);
    } else {
        // The owner's control that holds the focus, maybe through a part of it.
        QWidget *current = fw;
        while (current && current->parentWidget() != owner)
            current = current->parentWidget();
        if (!current)
            return false;
        const QList<QWidget *> controls = owner->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        const qsizetype at = controls.indexOf(current);
        if (at < 0)
            return false;
        target = targetFrom(controls, at + (forward ? 1 : -1), forward);
    }
    if (!target)
        return false;
    target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace form

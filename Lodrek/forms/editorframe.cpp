/*
 * Shows the result of a store's check, binds editor buttons, and hands the document's id back to
 * the opener before the editor closes.
 */
#include "forms/editorframe.h"

#include <QPushButton>

bool showCheck(const QStringList &warnings, const std::optional<store::Refusal> &refusal, GridCtrl &grid)
{
    for (const QString &w : warnings)
        Exclamation(w);
    if (!refusal)
        return true;
    Exclamation(refusal->message);
    if (refusal->row >= 0 && refusal->row < grid.GetCount())
        grid.SetCursor(refusal->row);
    return false;
}

// idRef is kept as a reference, so the opener's variable must outlive the frame.
EditorFrame::EditorFrame(qint64 &idRef, std::function<void()> close) : m_idRef(idRef), m_id(idRef), m_close(std::move(close)) {}

void EditorFrame::bind(QObject *context, QPushButton &button, int image, const std::function<void()> &action)
{
    button.setIcon(LodrekImg::icon(image));
    QObject::connect(&button, &QPushButton::clicked, context, action);
}

std::function<void()> EditorFrame::changing(const std::function<void()> &action)
{
    if (!action)
        return action;
    // The books are asked at each click, not when the button is bound.
    return [action] {
        if (!refuseBookChange())
            action();
    };
}

void EditorFrame::cancel()
{
    // Set before m_close, which may return control to the opener.
    m_idRef = -1;
    m_close();
}

void EditorFrame::closeWith(qint64 id)
{
    m_id = id;
    m_idRef = id;
    m_close();
}

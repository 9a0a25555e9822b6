#pragma once

class GridCtrl;
class QKeyEvent;
class QObject;

// The keys of a grid, in the grid itself and in its open editors: Tab and
// Shift+Tab, Enter, Esc, F2 and the cursor keys (what each does is told at
// GridCtrl), with the options that change them. Owned by its grid.
class GridKeys {
public:
    explicit GridKeys(GridCtrl &grid);
    GridKeys(const GridKeys &) = delete;
    GridKeys &operator=(const GridKeys &) = delete;

    // The options of GridCtrl of the same names.
    bool IsTabLeavesGrid() const { return m_tabLeaves; }
    void SetTabLeavesGrid(bool on) { m_tabLeaves = on; }
    bool IsEnterLikeTab() const { return m_enterLikeTab; }
    void SetEnterLikeTab(bool on) { m_enterLikeTab = on; }
    bool IsTabAddsRow() const { return m_tabAddsRow; }
    void SetTabAddsRow(bool on) { m_tabAddsRow = on; }
    bool IsEscToWindow() const { return m_escToWindow; }
    void SetEscToWindow(bool on) { m_escToWindow = on; }

    // A key pressed in the grid; true when it was used.
    bool GridKey(QKeyEvent *e) { return handle(e, false); }
    // A key pressed in an open editor; true when the grid took it (the
    // editor must not see it). An editor with an Enter action of its own
    // (EditField::WhenEnter) keeps Enter.
    bool EditorKey(const QObject *editor, QKeyEvent *e);

private:
    enum class Move { Next, Prev };
    // fromEditor: keys the grid does not use stay with the editor.
    bool handle(QKeyEvent *e, bool fromEditor);
    bool tabMove(Move m);

    GridCtrl &m_grid;
    bool m_tabLeaves = false;
    bool m_enterLikeTab = false;
    bool m_tabAddsRow = false;
    bool m_escToWindow = false;
};

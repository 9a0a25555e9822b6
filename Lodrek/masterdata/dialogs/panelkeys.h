#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

// Gives a panel the first look at the keys pressed in any of its controls,
// also when the panel sits inside the main window (a panel is no window of
// its own). Keys of pop-ups and of modal windows the panel opens stay with
// them. Watches the controls that exist when it is made.
class PanelKeys : public QObject {
    Q_OBJECT
public:
    PanelKeys(QWidget *panel, std::function<bool(QKeyEvent *)> handler);
    ~PanelKeys() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_panel;
    std::function<bool(QKeyEvent *)> m_handler;
};

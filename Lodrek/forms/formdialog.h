#pragma once

#include "forms/formbuilder.h"

#include <QDialog>
#include <QPushButton>
#include <functional>

// The base of the small modal windows that edit a few fields (period, period
// filter, end date, document filter): Tab and Enter move forward, Shift+Tab
// and Shift+Enter back, stopping at the ends; Ctrl+Enter confirms, and so
// does Enter on the button that chooses ("Vali"), where the focus order
// leads it; Esc and the close box cancel with IDCANCEL.
class FormDialog : public QDialog {
    Q_OBJECT
public:
    explicit FormDialog(QWidget *parent = nullptr);
    ~FormDialog() override;

    void reject() override;

protected:
    // Called at the end of the window's constructor, once its controls
    // exist: their keys reach the window's key handling, Ctrl+Enter runs
    // confirm, as Enter does with the focus on choose.
    void RouteKeys(std::function<void()> confirm, const QPushButton &choose);
    bool focusNextPrevChild(bool next) override;
};

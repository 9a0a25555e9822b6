#pragma once

#include "forms/formbuilder.h"

#include <QDialog>
#include <functional>

// The base of the small modal windows that edit a few fields (period, period
// filter, end date, document filter): Tab and Enter move forward, Shift+Tab
// and Shift+Enter back, stopping at the ends; Ctrl+Enter confirms; Esc and
// the close box cancel with IDCANCEL.
class FormDialog : public QDialog {
    Q_OBJECT
public:
    explicit FormDialog(QWidget *parent = nullptr);
    ~FormDialog() override;

    void reject() override;

protected:
    // Called at the end of the window's constructor, once its controls
    // exist: their keys reach the window's key handling, Ctrl+Enter runs confirm.
    void RouteKeys(std::function<void()> confirm);
    bool focusNextPrevChild(bool next) override;
};

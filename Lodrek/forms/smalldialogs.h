#pragma once

// The find window, the error list and the one-column pick list, shared by
// many lists and actions. Each runs modally with exec().

#include "forms/dialogforms.h"

#include <QDialog>

// Asks for a search text. The owner puts its last search text into
// findTextField, runs the window, keeps the field's text as its last search
// text whatever the result, and searches only on IDOK.
class FindDlg : public WithFindLayout<QDialog> {
    Q_OBJECT
public:
    explicit FindDlg(QWidget *parent = nullptr);
    ~FindDlg() override;

    void reject() override; // Esc and the close box: IDCANCEL

protected:
    // Keys no control used: Enter presses the find button, Esc the cancel button.
    void keyPressEvent(QKeyEvent *e) override;
};

// The find of a list panel: runs FindDlg offering lastText, keeps the typed
// text in lastText whatever the result, and only on IDOK runs search with it;
// when search finds nothing (returns false) the information box
// "Ei leidnud otsitavat". False when the user cancelled or nothing was found.
bool RunFind(QWidget *parent, QString &lastText, const std::function<bool(const QString &)> &search);

// Shows a list of errors given as QTF, one paragraph per error.
class ErrListDlg : public WithErrListLayout<QDialog> {
    Q_OBJECT
public:
    explicit ErrListDlg(QWidget *parent = nullptr);
    ~ErrListDlg() override;

    void reject() override;
};

// A pick list under a title: GetIndex() is the index of the chosen row in
// the order of Add, or -1 when the user cancelled.
class ReportListDlg : public WithReportListLayout<QDialog> {
    Q_OBJECT
public:
    explicit ReportListDlg(const QString &title, QWidget *parent = nullptr);
    ~ReportListDlg() override;

    void Add(const QString &text);
    int GetIndex() const { return m_index; }
    void Select();
    void Cancel();

    void reject() override; // Esc and the close box run Cancel

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    int m_index = -1;
};

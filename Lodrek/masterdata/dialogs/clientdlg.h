#pragma once

#include "masterdata/dialogs/listeditor.h"
#include "ui/editfield.h"

#include <array>

// The company's clients (CLIENT), customers and suppliers alike.
class ClientDlg : public ListEditor {
    Q_OBJECT
public:
    explicit ClientDlg(QWidget *parent = nullptr);
    ~ClientDlg() override;

    // Offers the two lists and prints the chosen one.
    void Print() override;
    void PrintList();
    void PrintAddressList();

    static constexpr int kColumnCount = 17;

protected:
    Verdict Validate(const RowValues &row) override;
    void RefillLookup() override;

private:
    std::array<EditField, kColumnCount> m_edits;
};

// "Vali raport": the position of the chosen name, or -1 when cancelled.
int SelectFromList(const QStringList &names, QWidget *parent = nullptr);

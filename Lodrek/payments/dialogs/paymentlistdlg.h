#pragma once

#include "forms/editorforms.h"
#include "payments/paymentstore.h"
#include "core/convert.h"
#include "data/centsums.h"
#include "documents/settlement.h"
#include "ui/editfield.h"
#include "ui/option.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <vector>

// An amount in cents within what a payment may pay an invoice
// (payableRange); an amount outside it is refused with the rule's text.
class BoundedAmountConvert : public ConvertDouble {
public:
    BoundedAmountConvert() : ConvertDouble(moneyPattern()) {}
    void SetRange(const PayableRange &range) { m_range = range; }
    // Null, the amount rounded to cents, or the range error.
    QVariant Scan(const QVariant &text) const override;
    // The range error of an amount in cents, or "" when it lies inside.
    QString RangeError(double amount) const;

private:
    PayableRange m_range;
};

// "Arvete tasumine": the client's open invoices that a payment of the type
// settles (purchase invoices for "E" and "G", sales invoices for "F" and
// "H"), with their remainders as they would stand were the payment saved
// now. The user ticks the invoices to pay ("Tasu") and may lower the amount
// ("Tasuda"), bounded by the remainder as payableRange says. A bank payment order may pay invoices of one reference number only.
// Reads the database, writes nothing but its window state (Params 44).
class PaymentListDlg : public WithPaymentListLayout<QDialog> {
    Q_OBJECT
public:
    // docId: the edited payment (-1 when new); livePaid: what its live rows
    // pay each invoice now.
    PaymentListDlg(const QString &client, const QString &payType, const QString &refNo, bool hasInvoiceRows, qint64 docId = -1,
                   const QHash<qint64, double> &livePaid = {}, QWidget *parent = nullptr);
    ~PaymentListDlg() override;

    // A chosen invoice and the amount paid to it.
    struct Choice {
        OpenInvoice invoice;
        double amount = 0;
    };
    // The rows ticked with an amount other than 0, in list order.
    std::vector<Choice> Chosen() const;
    const std::vector<OpenInvoice> &Invoices() const { return m_invoices; }
    QString RefNo() const { return m_refNo; }

    // Ticking a row pays it in full, unticking clears its amount; the
    // reference rule may refuse the tick.
    void TickRow(int row, bool on);
    // An amount entered for a row: in cents; 0 or none unticks it, any other
    // ticks it (the reference rule may refuse). False when it lies outside
    // the row's bounds (refused with the range message).
    bool EnterAmount(int row, const QVariant &amount);
    // The one-reference rule on the cursor row; warns and gives false when
    // it fails.
    bool CheckRefNo();
    // The bounds of "Tasuda" for the cursor row.
    void SetAmountRange();
    // The box of "Tasu" turned by the user: the row ticked or unticked, and
    // the cell open again for the next key.
    void PayToggled();
    // Enter in "Tasuda": the amount taken, and the cell open again.
    void AmountEntered();
    // 1 ("&Vali"): the open cell taken, then the reference rule; 2
    // ("&Katkesta", Esc): at once, the open cell dropped. Both keep the
    // window state.
    void Finish(int code);

    void reject() override; // the close box: 2, the open cell dropped, the state not kept

    static constexpr int kParamsSlot = 44;
    static const QString &payColumn();    // "Tasu"
    static const QString &amountColumn(); // "Tasuda"

    xOption payEdit;
    EditField amountEdit;

protected:
    // Whenever the window becomes active the user types into the grid.
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void load(qint64 docId, const QHash<qint64, double> &livePaid);
    // The cursor on the first invoice's "Tasu".
    void toFirstInvoice();
    bool paidRow(int row) const;
    void untick(int row);
    // The row's tick and amount counted anew in the running figures, and
    // "Märgitud" shown: a change of one row costs the same however many
    // invoices the list holds.
    void recount(int row);
    void showMarked();
    void dropOpenCell();
    void storeState();
    void restoreState();

    QString m_payType;
    QString m_client;
    QString m_refNo;
    bool m_hasInvoiceRows = false;
    std::vector<OpenInvoice> m_invoices; // as loaded; a row names its own by index
    // What each invoice's row counts for, as last counted (by the invoice's
    // index: rows may be sorted): its amount in "Märgitud" and whether it
    // is ticked, with the reference it then holds.
    struct Counted {
        double amount = 0;
        bool ticked = false;
        QString refNo;
    };
    std::vector<Counted> m_counted;
    MoneySum m_marked;                    // the amounts added exactly
    QHash<QString, qsizetype> m_tickedBy; // ticked rows by reference
    qsizetype m_ticked = 0;
    MoneyConvert m_moneyConvert;
    BoundedAmountConvert m_amountConvert;
    AxConvertDate m_dateConvert;
};

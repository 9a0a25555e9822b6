#pragma once

#include <QString>

class FrameWriter;
class FrameReader;

// The filter of a document list, kept per company in a ParamsLocal slot of
// its own. Texts are stored date texts ("yyyy-mm-dd") and codes; an empty text
// and paid 0 restrict nothing. `active` is set by the window that edits the
// record and decides the image of the list's filter button.
struct FilterSettings {
    enum Paid { All = 0, Unpaid = 1, PaidOnly = 2 };

    bool active = false;
    QString dateFrom;
    QString dateTo;
    QString client;
    QString account;
    QString department;
    QString project;
    int paid = All;

    bool operator==(const FilterSettings &) const = default;

    // Field by field, in the order above: the bool, six texts, a four-byte int.
    void write(FrameWriter &w) const;
    // Reads all eight fields; on failure the record keeps what it held.
    bool read(FrameReader &r);

    // The slot text of the record, and back. A text that does not load
    // (damaged, or of another layout) leaves the record unchanged and gives false.
    QString storeAsString() const;
    bool loadFromString(const QString &slotText);

    // "FilterOn" while active, otherwise "Filter" (LodrekImg).
    QString buttonImage() const;

    // Whether a date narrows the list.
    bool HasPeriod() const { return !dateFrom.isEmpty() || !dateTo.isEmpty(); }
    // Whether any field narrows the list: a date, a code, or a paid state.
    bool Restricts() const;
    // What the document filter does on accepting: active := Restricts().
    // (The period filter edits the dates alone and goes by HasPeriod.)
    void UpdateActive() { active = Restricts(); }
};

// The ParamsLocal slot of each list's filter.
namespace FilterSlot {
inline constexpr int PurchaseInvoices = 0; // "B"
inline constexpr int SalesInvoices = 1;    // "A"
inline constexpr int StockIssues = 2;      // "C"
inline constexpr int StockReceipts = 3;    // "D"
inline constexpr int BankPayments = 4;     // "E"
inline constexpr int BankReceipts = 5;     // "F"
inline constexpr int CashPayments = 6;     // "G"
inline constexpr int CashReceipts = 7;     // "H"
inline constexpr int JournalVouchers = 8;  // "I"
inline constexpr int PeriodClosings = 9;   // "J"
inline constexpr int Depreciations = 11;   // "L"
inline constexpr int StockOpenings = 26;
inline constexpr int AccountOpenings = 30;

// The slot of the document list of a document type letter, -1 for none.
int forDocType(const QString &docType);
} // namespace FilterSlot

// A list's filter from its ParamsLocal slot: the empty filter when the slot is
// empty or does not load.
FilterSettings loadFilter(int slot);
// Stores the filter in its ParamsLocal slot.
void storeFilter(int slot, const FilterSettings &filter);

#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <optional>

// Shared value helpers: stored date texts and their display form, rounding,
// numbers from database values, document-type names and the text of amounts.
//
// A value is Null when the QVariant is invalid or null, or holds an empty text.

bool IsNullValue(const QVariant &v);
// A number of any integer or floating type.
bool IsNumber(const QVariant &v);

// The one rule by which two values are the same (a changed cell, a merge
// key, a changed row): Null equals only Null; two numbers compare by value
// whatever their types (1 and 1.0); values of one type by their own
// equality; values of different types by their text ("1200" and 1200).
bool SameValue(const QVariant &a, const QVariant &b);

// --- Dates -----------------------------------------------------------------
// Stored date text: "yyyy-mm-dd" (written with "%4d-%02d-%02d", so a year
// below 1000 is padded with spaces), compared as text.
// Display text: "dd.mm.yyyy".

// Date (or the date of a date and time) to stored date text; Null gives "".
QString SqlDateText(const QVariant &date);
QString SqlDateText(const QDate &date);
// Display text to stored date text by fixed positions, without a check:
// "07.03.2015" gives "2015-03-07"; "" stays "".
QString ToIsoDateText(const QString &displayText);
// Stored date text to display text: "2015-03-07" gives "07.03.2015"; "" stays "".
QString IsoToLocalDateText(const QString &dateText);
// Year (characters 1-4), month (6-7), day (9-10) of a stored date text; the
// digits up to the first non-digit, 0 when none; nullopt for Null.
std::optional<int> DateTextYear(const QVariant &dateText);
std::optional<int> DateTextMonth(const QVariant &dateText);
std::optional<int> DateTextDay(const QVariant &dateText);
// Display text (or a date) to a stored date text value "%04d-%02d-%02d";
// Null returned unchanged; a text that is no date gives Null.
QVariant LocalToIsoDateValue(const QVariant &v);
// Stored date text value to a display text value (a text, not a date); Null unchanged.
QVariant IsoToLocalDateValue(const QVariant &v);
// Today, or a display text, as a QDate: "07.03.2015" -> 2015-03-07; invalid when it does not read.
QDate DisplayTextToDate(const QString &displayText);
// A QDate as display text "dd.mm.yyyy"; "" for an invalid date.
QString DateDisplayText(const QDate &date);

// --- Numbers ---------------------------------------------------------------

// floor(x * 10^n + 0.5) / 10^n, the sum taken with a 64-bit significand and
// rounded to double once; |result| <= 1e-8 (or NaN) gives +0. Half up toward
// plus infinity: RoundTo(-0.125, 2) == -0.12, RoundTo(-0.005, 2) == -0.01.
// Where the sum reaches 2^51, which a double holds only to a half or
// coarser, it is taken exactly from x's own value (n up to 18) and the
// result is the double nearest to floor(sum) / 10^n: every amount the
// program stores keeps its four places (999999999999,0007).
double RoundTo(double x, int decimals);
// RoundTo of a number value; Null gives 0.
double RoundValue(const QVariant &v, int decimals);
// The number of a value (bool and integers converted); Null gives 0.
double ValueToDouble(const QVariant &v);
// The largest amount (money or quantity) the program takes: beyond it a
// double no longer holds every cent exactly.
inline constexpr double kAmountLimit = 999999999999.0;
// The range of every number field: -1e307 to 1e307.
inline constexpr double kNumberLimit = 1e307;
// Money rounded to cents: RoundTo(x, 2).
inline double RoundCents(double x) { return RoundTo(x, 2); }
// Money as whole cents, rounded as RoundCents: sums and comparisons of money
// in cents carry no float noise.
qint64 CentsOf(double x);
// Whole cents as money: the double nearest to cents / 100, which CentsOf
// turns back into the same cents for every amount up to the limit.
inline double CentsMoney(qint64 cents) { return double(cents) / 100.0; }

// --- Document types --------------------------------------------------------

// Short name of a document type letter ("A" "Müügiarve" ... "L" "PV kulum");
// any other text "TUNDMATU DOK!!!".
QString DocTypeName(const QString &docType);

// --- Texts -----------------------------------------------------------------

// The amount patterns "%2@!nl" (money), "%4@!nl" (quantities) and "%1@!nl":
// exactly `decimals` decimals, decimal comma, no grouping, leading minus;
// Null gives "". A value that rounds to zero prints unsigned ("0,00").
QString AmountText(const QVariant &v, int decimals = 2);
QString AmountText(double v, int decimals = 2);

// Fills the "%s" (and "%d") fields of pattern with fields in order, in one
// pass: a field's own "%s" or "%1" is never substituted again. "%%" gives "%";
// a field without a value gives ""; surplus fields are dropped.
QString FormatFields(const QString &pattern, const QStringList &fields);

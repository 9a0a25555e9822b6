#pragma once

#include "data/values.h"

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QVariant>

// Values and their converters.
//
// A value is a QVariant: Null (invalid or null variant), a text, a number, a
// date, or an error value. An error value is what a field or grid cell holds
// when its text does not convert: it tests as Null (IsNull), so code that
// reads the field sees no value, while its text (ErrorText) can be reported
// where the field is accepted.

struct ErrorValue {
    QString text;
    bool operator==(const ErrorValue &) const = default;
};
Q_DECLARE_METATYPE(ErrorValue)

QVariant MakeError(const QString &text);
bool IsError(const QVariant &v);
QString ErrorText(const QVariant &v); // empty when v is no error value
// Null: what IsNullValue (data/values.h) calls Null, or an error value.
bool IsNull(const QVariant &v);

// The error a code field's text becomes when it names no code of its list
// (and what a store says of a code that takes no postings).
inline const QString kComboError = QStringLiteral("Sisestatud vigane väärtus!");

// SameValue (data/values.h) for what fields and cells hold: an error value
// equals only an error of the same text, never Null nor another value.
bool SameCellValue(const QVariant &a, const QVariant &b);

// The text shown for a value: Null and errors give "", a date its display
// text "dd.MM.yyyy", a date with time the display text of its date, a
// double its shortest text with a point, anything else its string form.
QString DisplayText(const QVariant &v);

// A converter stands between a stored value and the text a field or cell
// shows. Format: stored value -> value to show (a text, or a date/number that
// DisplayText turns into text). Scan: the typed text -> value, Null or error
// value; a text value comes as carriedText (data/codepage.h) makes it,
// composed, so a letter reads the same however it was entered. Filter: each typed character -> the character to insert, or 0 to
// refuse it. Converters hold no state; share them freely.
class Converter {
public:
    virtual ~Converter() = default;
    virtual QVariant Format(const QVariant &value) const; // base: the value unchanged
    virtual QVariant Scan(const QVariant &text) const;    // base: the text composed ("" -> Null)
    virtual char32_t Filter(char32_t c) const;            // base: every character unchanged
    // What a cell sorts by: Null, a number (double), a date (QDate) or the
    // text shown. Base: a number or date value as itself, otherwise what
    // Format makes of it (a date or number as such, anything else its text).
    virtual QVariant SortValue(const QVariant &value) const;

    // How a text entered at once (pasted, dropped, committed by an input
    // method) is taken where the filter refuses some of its characters.
    // Text: they are dropped. A figure (a number, a date) is read whole or
    // not at all: dropped from inside it they would make another figure
    // ("12·50" 1250, two cells "2", "15,00" 215), so the text is refused
    // whole. A Number reads past a currency sign before or after its
    // digits, and past blanks (Unicode's space separators) outside them or
    // separating thousands among them ("1 234,50 €"); a blank elsewhere
    // among its digits ("2 15,00", "12,50 3") refuses it. A Date reads past
    // nothing. Whitespace and line breaks at either end go in every kind.
    enum class Entry { Text, Number, Date };
    virtual Entry EntryKind() const { return Entry::Text; }

    // DisplayText(Format(value)).
    QString FormatText(const QVariant &value) const;
    // Filter applied to every character of oneLineText(text); refused
    // characters dropped, or the whole text for a figure that has one
    // (EntryKind; "" then). The one filter of every way text enters a field,
    // each key's text and each paste alike.
    QString FilterText(const QString &text) const;
};

// The plain converter of fields and columns that set none: text in, text out.
const Converter &StdConvert();

// Dates as shown and typed: Format of a QDate (or a "yyyy-MM-dd" date text)
// gives its display text; Scan of "dd.MM.yyyy" (also d.M.yyyy, and with the
// separators , / - and space) gives a QDate, "" gives Null, anything that is
// not a real date an error value "Vigane kuupäev". Filter: digits pass, the
// separators become ".", everything else is refused.
class ConvertDate : public Converter {
public:
    QVariant Format(const QVariant &value) const override;
    QVariant Scan(const QVariant &text) const override;
    char32_t Filter(char32_t c) const override;
    Entry EntryKind() const override { return Entry::Date; }
    // An empty text is the error "Sisesta kuupäev!" instead of Null, for
    // dates a record cannot do without.
    ConvertDate &NotNull(bool notNull = true)
    {
        m_notNull = notNull;
        return *this;
    }
    // A display text sorts as the date it denotes.
    QVariant SortValue(const QVariant &value) const override;
    // The date the text denotes, or an invalid date.
    static QDate ScanDate(const QString &text);

private:
    bool m_notNull = false;
};

// A minus of a figure as the number readers take it: the hyphen-minus, the
// minus signs (U+2212, the commercial minus U+2052, the modifier letter
// minus U+02D7, the heavy minus U+2796), the hyphens and straight dashes
// that figures copied from bank statements, web pages and word processors
// carry for one (U+2010 to U+2015), and their superscript, subscript, small
// and full-width forms. The other dashes (the wave dashes "〜", "〰" of East
// Asian input, other scripts' hyphens, the two- and three-em dashes) mean
// no minus and stand in no figure.
bool isMinusSign(char32_t c);
// '-' for a minus of isMinusSign, every other character itself. Filters and
// readers of numbers share it, so a pasted "‐12,50" stays negative however
// it enters a field.
char32_t numberMinus(char32_t c);

// A figure's character as the number readers take it: a compatibility
// form of a character (Unicode's full-width, small and mathematical forms,
// and the one-dot leader: "１", "，", "﹙", "𝟏", "․") as the plain one, then
// a minus of numberMinus as '-'. Superscript, subscript, circled and
// fraction forms stay themselves (no reader takes them): "12²" is no 122.
char32_t figureChar(char32_t c);

// What a one-line field or cell takes of a text, however the text comes
// (typed, pasted, dropped, committed by an input method): a tab or a line
// break at either end is dropped and a run of them within the text
// becomes one space (CR LF is one break), so the cells of a spreadsheet's
// row keep their words apart; every other control or format character
// (the categories Cc and Cf) is dropped, as typing drops it, and so is a
// character no file can carry (carriedText, data/codepage.h). The letters
// come composed (NFC): a text reads the same however it was entered.
QString oneLineText(const QString &text);

// 64-bit integers: Scan gives qlonglong, "" Null, else error
// "Vigane number"; Filter admits digits, the signs and parentheses (each
// character as figureChar reads it). Both read past a currency sign before
// or after the digits, and past blanks as Converter::Entry tells. A figure
// in parentheses, the accountants' negative, reads negative; parentheses
// anywhere else, or around a signed figure, read as an error, never as a
// positive figure.
class ConvertInt64 : public Converter {
public:
    QVariant Format(const QVariant &value) const override;
    QVariant Scan(const QVariant &text) const override;
    char32_t Filter(char32_t c) const override;
    Entry EntryKind() const override { return Entry::Number; }
};

// Doubles: Scan accepts a decimal point or comma (blanks as ConvertInt64
// reads them) and gives a double, "" Null, else error "Vigane number";
// Format uses the pattern when
// one is set ("%2@!nl", "%4@!nl": the amount texts of data/values.h),
// otherwise the number's shortest text. Filter admits digits, sign, point,
// comma, 'e'/'E' and parentheses (each character as figureChar reads it),
// read as ConvertInt64 reads them; what it refuses the reader reads past
// (blanks, a currency sign before or after the digits) or refuses too.
//
// Range: a value outside it, infinity or NaN scans to "Vigane number". The
// range is -1e307 to 1e307; a converter with a pattern shows money or
// quantities, so its range is the amount limit (kAmountLimit) instead.
// MinMax sets another.
class ConvertDouble : public Converter {
public:
    ConvertDouble() = default;
    explicit ConvertDouble(const QString &pattern) : m_pattern(pattern) {}
    ConvertDouble &Pattern(const QString &pattern)
    {
        m_pattern = pattern;
        return *this;
    }
    QString GetPattern() const { return m_pattern; }
    ConvertDouble &MinMax(double min, double max)
    {
        m_min = min;
        m_max = max;
        m_ownRange = true;
        return *this;
    }
    double GetMin() const;
    double GetMax() const;
    QVariant Format(const QVariant &value) const override;
    QVariant Scan(const QVariant &text) const override;
    char32_t Filter(char32_t c) const override;
    Entry EntryKind() const override { return Entry::Number; }

private:
    QString m_pattern;
    double m_min = 0;
    double m_max = 0;
    bool m_ownRange = false;
};

// The money field: an amount shown with two decimals ("%2@!nl"), within the
// amount limit either way. Every editor's money field is one, and the
// stores' checks read a money value as it does.
const QString &moneyPattern();
class MoneyConvert : public ConvertDouble {
public:
    MoneyConvert() : ConvertDouble(moneyPattern()) {}
};

// Stored date texts ("yyyy-MM-dd") shown as dates. Format: Null stays Null;
// otherwise the trimmed text is read at fixed positions (year 1-4, month 6-7,
// day 9-10, each as a leading integer, 0 when absent) and the date is
// returned (a QDate; numbers that make no real date give their display
// text "00.00.2015" instead). Scan: the value unchanged.
class AxConvertDate : public Converter {
public:
    QVariant Format(const QVariant &value) const override;
    QVariant Scan(const QVariant &text) const override;
};

// Scan trims white space at both ends (and composes, as every Scan does).
class convertTrim : public Converter {
public:
    QVariant Scan(const QVariant &text) const override;
};

// Scan trims; Filter upper-cases every character below code 2048.
class convertToUpper : public Converter {
public:
    QVariant Scan(const QVariant &text) const override;
    char32_t Filter(char32_t c) const override;
};

// Scan trims; Filter upper-cases and folds to the ASCII base letter, refusing
// characters without one (and everything from code 2048 up).
class convertToUpperAscii : public Converter {
public:
    QVariant Scan(const QVariant &text) const override;
    char32_t Filter(char32_t c) const override;
};

// A double converter that shows 0 (and Null) as a blank cell.
class convertZeroBlank : public ConvertDouble {
public:
    using ConvertDouble::ConvertDouble;
    QVariant Format(const QVariant &value) const override;
};

// Grid cells that keep dates as display text. Format: a date gives its display
// text, anything else unchanged. Scan: a text that is not a real date gives
// the date error; otherwise the date's display text "dd.MM.yyyy" (a text,
// not a date; 1.2.15 gives 01.02.2015). Filter: as ConvertDate.
class xGDateConvert : public Converter {
public:
    QVariant Format(const QVariant &value) const override;
    QVariant Scan(const QVariant &text) const override;
    char32_t Filter(char32_t c) const override;
    Entry EntryKind() const override { return Entry::Date; }
    // The display text sorts as its date, not by its day.
    QVariant SortValue(const QVariant &value) const override;
};

// The fixed-position reading of a stored date text, shared with AxEditDate:
// year from characters 1-4, month 6-7, day 9-10, each a leading integer
// (blanks skipped, optional sign, 0 when there is no digit). Unchecked.
struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
    QDate date() const { return QDate(year, month, day); } // invalid when not a real date
    // "dd.MM.yyyy" of the numbers as they are (a real date or not).
    QString displayText() const;
};
DateParts ReadDateText(const QString &text);

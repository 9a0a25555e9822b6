/*
 * Turns payment orders into the XML bytes of a bank file. Order texts run through SepaText, which
 * cleans and cuts them, and then XmlEscape, before XmlLines wraps them in tags and indents them.
 * SepaDocumentInParts writes the group header first, with the count and the total, then one
 * paymentBlock per order, moving finished lines into the UTF-8 bytes in parts. The writer calls
 * none of the form checks, so they have to be run before a document is made.
 */
#include "exports/sepafile.h"

#include "data/codepage.h"

#include <QRegularExpression>
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

QString SepaDateTimeText(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

QString XmlEscape(const QString &text)
{
    QString s = text;
    // The ampersand goes first because the later replacements bring in ampersands of their own:
    // done last, it would turn "&lt;" into "&amp;lt;".
    s.replace(u'&', QStringLiteral("&amp;"));
    s.replace(u'"', QStringLiteral("&quot;"));
    s.replace(u'\'', QStringLiteral("&apos;"));
    s.replace(u'<', QStringLiteral("&lt;"));
    s.replace(u'>', QStringLiteral("&gt;"));
    return s;
}

QString SepaText(const QString &text, int maxLength)
{
    // Latin-1 is all in windows-1252: only texts beyond it need the round trip.
    const bool beyondLatin1 = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; });
    const QString in = beyondLatin1 ? fromWindows1252(toWindows1252(text)) : text;
    QString out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char16_t c = in[i].unicode();
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < in.size() && in[i + 1] == u'\n')
                ++i; // CR LF is one line break
            out += u' ';
        } else if (c >= 0x20 && !(c >= 0x7F && c <= 0x9F)) {
            // Characters that reach neither branch vanish without a blank in their place, a TAB
            // included: "a\tb" becomes "ab".
            out += QChar(c);
        }
    }
    // The cut counts cleaned characters, so a CR LF takes one place and a dropped character none:
    // "ab\r\ncd" cut to 4 gives "ab c".
    if (maxLength > 0 && out.size() > maxLength)
        out.truncate(maxLength);
    return out;
}

QString NormalizeIban(const QString &text)
{
    // Blanks go wherever they stand, also between the groups of a printed number: "ee38 22"
    // becomes "EE3822".
    QString s;
    for (const QChar c : text)
        if (!c.isSpace())
            s += c.toUpper();
    return s;
}

bool IsValidIban(const QString &iban)
{
    // Two letters, two digits and 1 to 30 further characters, so 5 to 34 in all. The match also
    // guarantees that the arithmetic below meets only ASCII letters and digits.
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9]{2}[a-zA-Z0-9]{1,30}$"));
    if (!form.match(iban).hasMatch())
        return false;
    // ISO 13616: the country and check digits moved to the end, letters as
    // 10..35, the number modulo 97 is 1.
    const QString moved = iban.mid(4) + iban.left(4);
    int rest = 0;
    for (const QChar c : moved) {
        // The form lets lower-case letters through after the check digits, so they are raised here
        // to get the same value as capitals.
        const int v = c.isDigit() ? c.digitValue() : c.toUpper().unicode() - u'A' + 10;
        // The remainder is carried along because the whole number would fit no integer type. A
        // letter stands for two decimal digits and shifts by 100, a digit by 10: from 5, "B" (11)
        // gives 511 % 97 = 26, then "4" gives 264 % 97 = 70.
        rest = v >= 10 ? (rest * 100 + v) % 97 : (rest * 10 + v) % 97;
    }
    return rest == 1;
}

bool IsValidBic(const QString &bic)
{
    // Eight characters, or eleven with the optional last three. Capitals only, and the text is not
    // trimmed here, so the caller passes it without blanks.
    static const QRegularExpression form(QStringLiteral("^[A-Z]{6}[A-Z2-9][A-NP-Z0-9]([A-Z0-9]{3})?$"));
    return form.match(bic).hasMatch();
}

bool IsValidCountryCode(const QString &code)
{
    // Tests the form alone: "XX" passes whether or not such a country exists.
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}$"));
    return form.match(code).hasMatch();
}

bool IsValidCurrencyCode(const QString &code)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{3}$"));
    return form.match(code).hasMatch();
}

QString SepaAmountText(qint64 cents)
{
    // The cents are padded to two digits, so 5 gives "0.05" rather than "0.5". Integer arithmetic
    // keeps the text exact.
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

namespace {

// Lines of the document, each indented by its depth in TABs.
class XmlLines {
public:
    void open(int depth, const QString &tag, const QString &attributes = {}) { line(depth, u'<' + tag + attributes + u'>'); }
    void close(int depth, const QString &tag) { line(depth, QStringLiteral("</") + tag + u'>'); }
    // A leaf with text that is already escaped (or fixed).
    void leaf(int depth, const QString &tag, const QString &text, const QString &attributes = {})
    {
        line(depth, u'<' + tag + attributes + u'>' + text + QStringLiteral("</") + tag + u'>');
    }
    // Containers nested one in the other around one leaf: chain(3, {"DbtrAcct", "Id"}, "IBAN", text).
    void chain(int depth, std::initializer_list<const char *> containers, const char *tag, const QString &text,
               const QString &attributes = {})
    {
        // After the first loop d is the leaf's depth, and the closing loop steps it back down: two
        // containers from depth 3 open at 3 and 4, the leaf stands at 5, and they close at 4 and
        // 3.
        int d = depth;
        for (const char *c : containers)
            open(d++, QString::fromLatin1(c));
        leaf(d, QString::fromLatin1(tag), text, attributes);
        for (auto it = std::rbegin(containers); it != std::rend(containers); ++it)
            close(--d, QString::fromLatin1(*it));
    }
    void line(int depth, const QString &text) { m_text += QString(depth, u'\t') + text + QStringLiteral("\r\n"); }
    const QString &text() const { return m_text; }
    // The lines so far, which then leave it.
    QString take() { return std::exchange(m_text, QString()); }

private:
    QString m_text;
};

QString attribute(const QString &name, const QString &value)
{
    // The leading blank lets attributes be joined to the tag name and to each other without a
    // separator.
    return u' ' + name + QStringLiteral("=\"") + XmlEscape(value) + u'"';
}

// Cutting comes before escaping, so the limit counts "&" as one character although "&amp;" is
// written, and no entity is ever cut in half.
QString esc(const QString &text, int maxLength = 0) { return XmlEscape(SepaText(text, maxLength)); }

// Appends one order as a whole, balanced element at depth 2. The elements stand in the sequence
// the schema prescribes, so a new one has to go in at its place there and not simply at the end.
void paymentBlock(XmlLines &x, const SepaPayment &p, const SepaDebtor &d)
{
    x.open(2, QStringLiteral("PmtInf"));
    x.leaf(3, QStringLiteral("PmtInfId"), esc(p.docNo));
    x.leaf(3, QStringLiteral("PmtMtd"), QStringLiteral("TRF"));
    x.chain(3, {"PmtTpInf", "SvcLvl"}, "Cd", QStringLiteral("SEPA"));
    x.leaf(3, QStringLiteral("ReqdExctnDt"), esc(p.docDate));
    x.chain(3, {"Dbtr"}, "Nm", esc(d.name, 140));
    x.chain(3, {"DbtrAcct", "Id"}, "IBAN", esc(d.accountNo));
    x.chain(3, {"DbtrAgt", "FinInstnId"}, "BIC", esc(d.bank));
    x.leaf(3, QStringLiteral("ChrgBr"), QStringLiteral("SLEV"));
    x.open(3, QStringLiteral("CdtTrfTxInf"));
    x.open(4, QStringLiteral("PmtId"));
    x.leaf(5, QStringLiteral("InstrId"), esc(p.docNo));
    x.leaf(5, QStringLiteral("EndToEndId"), esc(p.docNo));
    x.close(4, QStringLiteral("PmtId"));
    x.chain(4, {"Amt"}, "InstdAmt", SepaAmountText(p.cents), attribute(QStringLiteral("Ccy"), d.currency));
    x.chain(4, {"CdtrAgt", "FinInstnId"}, "BIC", esc(p.bank));
    x.open(4, QStringLiteral("Cdtr"));
    x.leaf(5, QStringLiteral("Nm"), esc(p.name, 140));
    x.open(5, QStringLiteral("PstlAdr"));
    x.leaf(6, QStringLiteral("Ctry"), esc(p.countryCode));
    // Street and city share the 70 characters, so a long address leaves less room for the city.
    x.leaf(6, QStringLiteral("AdrLine"), esc(p.address + u' ' + p.city, 70));
    x.close(5, QStringLiteral("PstlAdr"));
    x.close(4, QStringLiteral("Cdtr"));
    x.chain(4, {"CdtrAcct", "Id"}, "IBAN", esc(p.accountNo));
    x.chain(4, {"RgltryRptg", "Dtls"}, "Ctry", esc(d.countryCode));
    // The container is written even when both parts below are absent; ReadSepaOrders lists an
    // order with neither text nor reference as a problem.
    x.open(4, QStringLiteral("RmtInf"));
    if (!p.info.isEmpty())
        x.leaf(5, QStringLiteral("Ustrd"), esc(p.info, 140));
    if (!p.refNo.isEmpty()) {
        x.open(5, QStringLiteral("Strd"));
        x.open(6, QStringLiteral("CdtrRefInf"));
        x.chain(7, {"Tp", "CdOrPrtry"}, "Cd", QStringLiteral("SCOR"));
        x.leaf(7, QStringLiteral("Ref"), esc(p.refNo));
        x.close(6, QStringLiteral("CdtrRefInf"));
        x.close(5, QStringLiteral("Strd"));
    }
    x.close(4, QStringLiteral("RmtInf"));
    x.close(3, QStringLiteral("CdtTrfTxInf"));
    x.close(2, QStringLiteral("PmtInf"));
}

} // namespace

bool SepaDocumentInParts(const QList<SepaPayment> &payments, const SepaDebtor &debtor, const QString &creationTime,
                         const std::function<bool()> &poll, QByteArray &bytes)
{
    // The mark is put in as raw bytes because toUtf8() adds none. The assignment also discards
    // whatever the caller's array held.
    bytes = QByteArray("\xEF\xBB\xBF");
    XmlLines x;
    x.line(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"));
    x.open(0, QStringLiteral("Document"),
           attribute(QStringLiteral("xmlns"), QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.001.001.03"))
               + attribute(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")));
    x.open(1, QStringLiteral("CstmrCdtTrfInitn"));
    x.open(2, QStringLiteral("GrpHdr"));
    // The creation time serves as message identifier too and is written unescaped, so it must be
    // plain text such as SepaDateTimeText gives.
    x.leaf(3, QStringLiteral("MsgId"), creationTime);
    x.leaf(3, QStringLiteral("CreDtTm"), creationTime);
    x.leaf(3, QStringLiteral("NbOfTxs"), QString::number(payments.size()));
    // The control sum is what the blocks below carry, added in cents.
    qint64 total = 0;
    // The total goes into the header ahead of the blocks, hence a pass of its own over the orders.
    for (const SepaPayment &p : payments)
        total += p.cents;
    x.leaf(3, QStringLiteral("CtrlSum"), SepaAmountText(total));
    x.chain(3, {"InitgPty"}, "Nm", esc(debtor.bank));
    x.close(2, QStringLiteral("GrpHdr"));
    // The blocks made and encoded some at a time: whole lines, so the parts'
    // bytes are those of the whole.
    for (qsizetype i = 0; i < payments.size(); ++i) {
        // With 450 orders the lines are encoded after the 200th and the 400th; the last 50 go out
        // with the closing tags.
        paymentBlock(x, payments[i], debtor);
        if ((i + 1) % kSepaSliceBlocks != 0)
            continue;
        // take() empties the collector, so no line is encoded twice and the UTF-16 text never
        // holds more than one part.
        bytes += x.take().toUtf8();
        if (poll && !poll()) {
            bytes.clear();
            return false;
        }
    }
    x.close(1, QStringLiteral("CstmrCdtTrfInitn"));
    x.close(0, QStringLiteral("Document"));
    bytes += x.take().toUtf8();
    return true;
}

QByteArray SepaDocument(const QList<SepaPayment> &payments, const SepaDebtor &debtor, const QString &creationTime)
{
    QByteArray bytes;
    // Without a poll function nothing can cancel, so the result needs no check.
    SepaDocumentInParts(payments, debtor, creationTime, {}, bytes);
    return bytes;
}

/*
 * Checks the building of a SEPA credit transfer file, from single text helpers up to the whole XML
 * document. The first tests call the helpers directly: time, escaping, amounts, text clean-up and
 * the forms of account, bank, country and currency codes. The later ones pass the valid company of
 * debtor() and orders made from payment() to SepaDocument with the fixed kTime, then compare the
 * bytes or search the text. Whole documents also go through xmllint by way of a temporary file, so
 * those tests need that tool installed.
 */
#include "exports/sepafile.h"

#include "schemacheck.h"
#include "support/uncarried.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "data/savefile.h"
#include "data/values.h"

namespace {

// The schema check of the bytes as a file.
::testing::AssertionResult passesSchema(const QByteArray &bytes)
{
    // The directory and the file in it are removed when dir goes out of scope, which is after
    // xmllint has run in the return statement.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("makse.xml"));
    // xmllint reads a path, so the bytes must be on disk first; a failed write is told apart from
    // a file the schema refuses.
    if (!saveFileAtomic(path, bytes))
        return ::testing::AssertionFailure() << "not written";
    return passesSepaSchema(path);
}

// The values go in by position: account, bank, name, country, currency. The account and the bank
// code are ones AccountAndCodeForms expects to be valid. In the document the bank code stands
// twice, as the debtor's bank and as the name of the initiating party.
SepaDebtor debtor()
{
    return {QStringLiteral("EE382200221020145685"), QStringLiteral("HABAEE2X"), QStringLiteral("Näidis OÜ"), QStringLiteral("EE"),
            QStringLiteral("EUR")};
}

// An order with every field filled, so that a test clears or replaces only what it is about. The
// number given becomes PmtInfId, InstrId and EndToEndId alike.
SepaPayment payment(const QString &docNo, qint64 cents)
{
    SepaPayment p;
    p.id = 1;
    p.docNo = docNo;
    p.docDate = QStringLiteral("2025-05-20");
    p.clientId = QStringLiteral("TARNIJA");
    p.name = QStringLiteral("Tarnija OÜ");
    p.countryCode = QStringLiteral("EE");
    p.city = QStringLiteral("Tallinn");
    p.bank = QStringLiteral("LHVBEE22");
    p.accountNo = QStringLiteral("EE057700771000123458");
    // Street and city share one address line in the file: "Sadama 2" and "Tallinn" come out as
    // "Sadama 2 Tallinn".
    p.address = QStringLiteral("Sadama 2");
    p.refNo = QStringLiteral("1234561");
    // Whole cents, not a double: 86800 is written as 868.00.
    p.cents = cents;
    p.info = QStringLiteral("Arve P1");
    return p;
}

// A fixed time keeps the document the same on every run, which the byte comparison needs. It goes
// unchanged into both MsgId and CreDtTm.
const QString kTime = QStringLiteral("2025-05-20T09:15:00");

} // namespace

TEST(SepaFile, HelpersFormatAsTheFileNeeds)
{
    // Month, minute and second of one digit are padded: 7, 5 and 9 give 07, 05 and 09.
    EXPECT_EQ(SepaDateTimeText(QDateTime(QDate(2015, 7, 31), QTime(14, 5, 9))), QStringLiteral("2015-07-31T14:05:09"));
    // Text that looks escaped already is escaped again, "&amp;" to "&amp;amp;", so a text must
    // pass through XmlEscape just once.
    EXPECT_EQ(XmlEscape(QStringLiteral("a&b\"c'd<e>f&amp;")), QStringLiteral("a&amp;b&quot;c&apos;d&lt;e&gt;f&amp;amp;"));
    EXPECT_EQ(SepaAmountText(123450), QStringLiteral("1234.50"));
    EXPECT_EQ(SepaAmountText(10), QStringLiteral("0.10"));
    EXPECT_EQ(SepaAmountText(0), QStringLiteral("0.00"));
    // Amounts go to the file as cents rounded half up, not as "%.2f" of the double.
    EXPECT_EQ(SepaAmountText(CentsOf(0.125)), QStringLiteral("0.13"));
    // A sum that is exact in cents stays as it is: 1234.5 is 123450 cents and comes out as
    // "1234.50".
    EXPECT_EQ(SepaAmountText(CentsOf(1234.5)), QStringLiteral("1234.50"));
    // Less than half a cent rounds to nothing, so a sum above zero can still give an amount of 0
    // cents.
    EXPECT_EQ(CentsOf(0.004), 0);
    // Outside windows-1252 "?", line breaks blanks, other control characters dropped.
    EXPECT_EQ(SepaText(QStringLiteral("õäöüšž€ Ω\tx\r\ny\nz\x01")), QStringLiteral("õäöüšž€ ?x y z"));
    // The second argument is the longest length allowed, in characters; 200 letters are cut to
    // 140.
    EXPECT_EQ(SepaText(QString(200, u'a'), 140).size(), 140);
}

// A letter entered decomposed (a base letter and its mark) goes to the bank
// as the letter, not as "O?"; a character no file can carry (each
// noncharacter, a surrogate standing alone) is left out.
TEST(SepaFile, TextsCarryTheLetterAndLeaveOutWhatNoFileCarries)
{
    // The letter and its mark must be joined before the characters outside windows-1252 are
    // replaced, as the mark alone is outside it: O and U+0303 become U+00D5, A and U+030A become
    // U+00C5.
    EXPECT_EQ(SepaText(QStringLiteral("O\u0303unapuu A\u030As")), QStringLiteral("\u00D5unapuu \u00C5s"));
    // U+2126 is the ohm sign, which normalizes to the Greek omega. That is still outside
    // windows-1252, so one "?" is right here, while S with its caron becomes U+0160, which the
    // code page has.
    EXPECT_EQ(SepaText(QStringLiteral("S\u030Cokk \u2126")), QStringLiteral("\u0160okk ?"));
    for (const QString &u : everyUncarriedCharacter())
        EXPECT_EQ(SepaText(QStringLiteral("Alfa") + u + QStringLiteral(" \u00D5un")), QStringLiteral("Alfa \u00D5un"))
            << uncarriedName(u);
}

// Accounts are normalized before they are checked, so case and blanks do not matter there. Bank,
// country and currency codes are checked as they stand, and lower case is refused.
TEST(SepaFile, AccountAndCodeForms)
{
    struct Case {
        const char *text;
        bool iban;
    };
    // An IBAN with its first four characters moved to the end and its letters turned into numbers
    // must leave 1 when divided by 97. The first case does; with 39 in place of 38 as check digits
    // the remainder is 2. The fourth case is one digit short, and a hyphen, unlike a blank, does
    // not belong in an account.
    for (const Case c :
         {Case{"EE382200221020145685", true}, Case{"ee38 2200 2210 2014 5685", true}, Case{"EE392200221020145685", false},
          Case{"EE38220022102014568", false}, Case{"GB82WEST12345698765432", true}, Case{"", false}, Case{"EE38-2200", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidIban(NormalizeIban(QString::fromUtf8(c.text))), c.iban);
    }
    // Normalizing only raises the case and drops blanks and tabs, at the ends too. It does not
    // judge: this result is too short for an account and is still returned.
    EXPECT_EQ(NormalizeIban(QStringLiteral(" ee38 2200\t2210 ")), QStringLiteral("EE3822002210"));
    // A bank code has 8 characters, or 11 with a branch such as the 500 of the last one.
    for (const char *bic : {"HABAEE2X", "LHVBEE22", "DEUTDEFF500"})
        EXPECT_TRUE(IsValidBic(QString::fromLatin1(bic))) << bic;
    // In turn: empty, 7 characters, lower case, 9 characters, a blank inside, and a 1 as the
    // seventh character, where the schema's pattern takes a letter or 2 to 9.
    for (const char *bic : {"", "HABAEE2", "habaee2x", "HABAEE2XX", "HABA EE2X", "HABAEE1X"})
        EXPECT_FALSE(IsValidBic(QString::fromLatin1(bic))) << bic;
    // Two capital letters are wanted, so neither a country's name nor "ee" will do.
    EXPECT_TRUE(IsValidCountryCode(QStringLiteral("EE")));
    EXPECT_FALSE(IsValidCountryCode(QStringLiteral("Eesti")));
    EXPECT_FALSE(IsValidCountryCode(QStringLiteral("ee")));
    EXPECT_TRUE(IsValidCurrencyCode(QStringLiteral("EUR")));
    EXPECT_FALSE(IsValidCurrencyCode(QStringLiteral("€")));
    EXPECT_FALSE(IsValidCurrencyCode(QString()));
}

// Fixes the complete text for one order, so any change of element order, indent, line end or
// encoding shows here. The schema sets the order of the elements too, so lines cannot be moved
// freely.
TEST(SepaFile, OneOrderGivesTheLayoutByteForByte)
{
    // The lines stand without their ends, which are added in the comparison below. Indents are
    // tabs, one for each level.
    const QStringList lines = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"),
        QStringLiteral("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.001.001.03\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"),
        QStringLiteral("\t<CstmrCdtTrfInitn>"),
        QStringLiteral("\t\t<GrpHdr>"),
        QStringLiteral("\t\t\t<MsgId>2025-05-20T09:15:00</MsgId>"),
        QStringLiteral("\t\t\t<CreDtTm>2025-05-20T09:15:00</CreDtTm>"),
        QStringLiteral("\t\t\t<NbOfTxs>1</NbOfTxs>"),
        QStringLiteral("\t\t\t<CtrlSum>868.00</CtrlSum>"),
        QStringLiteral("\t\t\t<InitgPty>"),
        QStringLiteral("\t\t\t\t<Nm>HABAEE2X</Nm>"),
        QStringLiteral("\t\t\t</InitgPty>"),
        QStringLiteral("\t\t</GrpHdr>"),
        QStringLiteral("\t\t<PmtInf>"),
        QStringLiteral("\t\t\t<PmtInfId>M1</PmtInfId>"),
        QStringLiteral("\t\t\t<PmtMtd>TRF</PmtMtd>"),
        QStringLiteral("\t\t\t<PmtTpInf>"),
        QStringLiteral("\t\t\t\t<SvcLvl>"),
        QStringLiteral("\t\t\t\t\t<Cd>SEPA</Cd>"),
        QStringLiteral("\t\t\t\t</SvcLvl>"),
        QStringLiteral("\t\t\t</PmtTpInf>"),
        QStringLiteral("\t\t\t<ReqdExctnDt>2025-05-20</ReqdExctnDt>"),
        QStringLiteral("\t\t\t<Dbtr>"),
        QStringLiteral("\t\t\t\t<Nm>Näidis OÜ</Nm>"),
        QStringLiteral("\t\t\t</Dbtr>"),
        QStringLiteral("\t\t\t<DbtrAcct>"),
        QStringLiteral("\t\t\t\t<Id>"),
        QStringLiteral("\t\t\t\t\t<IBAN>EE382200221020145685</IBAN>"),
        QStringLiteral("\t\t\t\t</Id>"),
        QStringLiteral("\t\t\t</DbtrAcct>"),
        QStringLiteral("\t\t\t<DbtrAgt>"),
        QStringLiteral("\t\t\t\t<FinInstnId>"),
        QStringLiteral("\t\t\t\t\t<BIC>HABAEE2X</BIC>"),
        QStringLiteral("\t\t\t\t</FinInstnId>"),
        QStringLiteral("\t\t\t</DbtrAgt>"),
        QStringLiteral("\t\t\t<ChrgBr>SLEV</ChrgBr>"),
        QStringLiteral("\t\t\t<CdtTrfTxInf>"),
        QStringLiteral("\t\t\t\t<PmtId>"),
        QStringLiteral("\t\t\t\t\t<InstrId>M1</InstrId>"),
        QStringLiteral("\t\t\t\t\t<EndToEndId>M1</EndToEndId>"),
        QStringLiteral("\t\t\t\t</PmtId>"),
        QStringLiteral("\t\t\t\t<Amt>"),
        QStringLiteral("\t\t\t\t\t<InstdAmt Ccy=\"EUR\">868.00</InstdAmt>"),
        QStringLiteral("\t\t\t\t</Amt>"),
        QStringLiteral("\t\t\t\t<CdtrAgt>"),
        QStringLiteral("\t\t\t\t\t<FinInstnId>"),
        QStringLiteral("\t\t\t\t\t\t<BIC>LHVBEE22</BIC>"),
        QStringLiteral("\t\t\t\t\t</FinInstnId>"),
        QStringLiteral("\t\t\t\t</CdtrAgt>"),
        QStringLiteral("\t\t\t\t<Cdtr>"),
        QStringLiteral("\t\t\t\t\t<Nm>Tarnija OÜ</Nm>"),
        QStringLiteral("\t\t\t\t\t<PstlAdr>"),
        QStringLiteral("\t\t\t\t\t\t<Ctry>EE</Ctry>"),
        QStringLiteral("\t\t\t\t\t\t<AdrLine>Sadama 2 Tallinn</AdrLine>"),
        QStringLiteral("\t\t\t\t\t</PstlAdr>"),
        QStringLiteral("\t\t\t\t</Cdtr>"),
        QStringLiteral("\t\t\t\t<CdtrAcct>"),
        QStringLiteral("\t\t\t\t\t<Id>"),
        QStringLiteral("\t\t\t\t\t\t<IBAN>EE057700771000123458</IBAN>"),
        QStringLiteral("\t\t\t\t\t</Id>"),
        QStringLiteral("\t\t\t\t</CdtrAcct>"),
        QStringLiteral("\t\t\t\t<RgltryRptg>"),
        QStringLiteral("\t\t\t\t\t<Dtls>"),
        QStringLiteral("\t\t\t\t\t\t<Ctry>EE</Ctry>"),
        QStringLiteral("\t\t\t\t\t</Dtls>"),
        QStringLiteral("\t\t\t\t</RgltryRptg>"),
        QStringLiteral("\t\t\t\t<RmtInf>"),
        QStringLiteral("\t\t\t\t\t<Ustrd>Arve P1</Ustrd>"),
        QStringLiteral("\t\t\t\t\t<Strd>"),
        QStringLiteral("\t\t\t\t\t\t<CdtrRefInf>"),
        QStringLiteral("\t\t\t\t\t\t\t<Tp>"),
        QStringLiteral("\t\t\t\t\t\t\t\t<CdOrPrtry>"),
        QStringLiteral("\t\t\t\t\t\t\t\t\t<Cd>SCOR</Cd>"),
        QStringLiteral("\t\t\t\t\t\t\t\t</CdOrPrtry>"),
        QStringLiteral("\t\t\t\t\t\t\t</Tp>"),
        QStringLiteral("\t\t\t\t\t\t\t<Ref>1234561</Ref>"),
        QStringLiteral("\t\t\t\t\t\t</CdtrRefInf>"),
        QStringLiteral("\t\t\t\t\t</Strd>"),
        QStringLiteral("\t\t\t\t</RmtInf>"),
        QStringLiteral("\t\t\t</CdtTrfTxInf>"),
        QStringLiteral("\t\t</PmtInf>"),
        QStringLiteral("\t</CstmrCdtTrfInitn>"),
        QStringLiteral("</Document>"),
    };
    // With a single order, its 86800 cents appear twice as 868.00, in CtrlSum for the file and in
    // InstdAmt for the order.
    const QByteArray bytes = SepaDocument({payment(QStringLiteral("M1"), 86800)}, debtor(), kTime);
    // The file opens with the UTF-8 byte order mark. join() puts CR LF between lines only, so the
    // one after the last line is added by hand.
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF") + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    // Equality alone would also hold if the expected lines were wrong in the same way; the schema
    // judges the layout independently.
    EXPECT_TRUE(passesSchema(bytes));
}

TEST(SepaFile, RemittanceHoldsOnlyWhatIsGiven)
{
    // One order has only a reference and the other only a text, so each kind of remittance must
    // appear exactly once in the whole file.
    SepaPayment onlyRef = payment(QStringLiteral("M1"), 100);
    onlyRef.info.clear();
    SepaPayment onlyInfo = payment(QStringLiteral("M2"), 100);
    onlyInfo.refNo.clear();
    const QString text = QString::fromUtf8(SepaDocument({onlyRef, onlyInfo}, debtor(), kTime));
    EXPECT_EQ(text.count(QStringLiteral("<Ustrd>")), 1);
    EXPECT_EQ(text.count(QStringLiteral("<Strd>")), 1);
    // Within one order Ustrd comes before Strd, as in the layout above. Here it is the other way
    // round because the orders keep the sequence they were given in.
    EXPECT_LT(text.indexOf(QStringLiteral("<Strd>")), text.indexOf(QStringLiteral("<Ustrd>")));
}

TEST(SepaFile, ThreeOrdersWithMarkupAndEstonianLettersPassTheSchema)
{
    QList<SepaPayment> payments;
    // Holds all five characters XML escapes, and letters that take two bytes in UTF-8.
    const QString odd = QStringLiteral("Õun & Äädikas <\"Šokk\"> 'Žürii' öö üü");
    for (int i = 0; i < 3; ++i) {
        // The sums differ by a cent, 12345, 12346 and 12347, so a total that repeats or skips an
        // order does not come out right.
        SepaPayment p = payment(QStringLiteral("M&<%1>").arg(i), 12345 + i);
        p.name = odd;
        p.info = odd + QStringLiteral("\r\nteine rida\t") + QString(200, u'x'); // cut to 140
        p.address = QString(100, u'ä');                                         // cut to 70 with the city
        p.refNo = QStringLiteral("R'%1\"").arg(i);
        payments << p;
    }
    SepaDebtor d = debtor();
    d.name = odd + QString(200, u'õ'); // cut to 140
    const QByteArray bytes = SepaDocument(payments, d, kTime);
    EXPECT_TRUE(passesSchema(bytes));
    const QString text = QString::fromUtf8(bytes);
    // Each order has a PmtInf of its own, while the count and the total stand once for all in the
    // header.
    EXPECT_EQ(text.count(QStringLiteral("<PmtInf>")), 3);
    // The debtor's name was replaced, so the usual one must not turn up anywhere.
    EXPECT_EQ(text.count(QStringLiteral("<Nm>Näidis OÜ</Nm>")), 0);
    EXPECT_TRUE(text.contains(QStringLiteral("<NbOfTxs>3</NbOfTxs>")));
    // 12345 + 12346 + 12347 = 37038 cents.
    EXPECT_TRUE(text.contains(QStringLiteral("<CtrlSum>370.38</CtrlSum>")));
    // The closing tag right after the text shows that the creditor's name, being short, was not
    // cut.
    EXPECT_TRUE(text.contains(QStringLiteral("<Nm>Õun &amp; Äädikas &lt;&quot;Šokk&quot;&gt; &apos;Žürii&apos; öö üü</Nm>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<PmtInfId>M&amp;&lt;0&gt;</PmtInfId>")));
    // The tab is the 49th character of the cleaned text at the latest, well inside the 140 kept,
    // so it is gone because it was turned into a blank and not because of the cut.
    EXPECT_FALSE(text.contains(QStringLiteral("teine rida\t")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</Document>\r\n")));
}

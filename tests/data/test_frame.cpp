#include "data/codepage.h"
#include "data/frame.h"
#include "support/specialfiles.h"
#include "support/uncarried.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

SettingsRecord filledParams()
{
    SettingsRecord r(57);
    for (int i = 0; i < r.size(); ++i)
        r.setSlot(i, QStringLiteral("slot %1 õäöü€").arg(i));
    return r;
}

} // namespace

TEST(Frame, EmptyProgramSettingsAre68Bytes)
{
    const QByteArray bytes = frame::storeSettings(SettingsRecord(57), frame::ParamsSkippedSlot);
    QByteArray expected = QByteArray("data") + QByteArray(56, '\0') + QByteArray("end", 4) + le32(64);
    ASSERT_EQ(bytes.size(), 68);
    EXPECT_EQ(bytes, expected);
}

TEST(Frame, TextLengthUpTo126IsOneByte)
{
    for (int length : {0, 1, 126, 127, 300, 70000}) {
        const QString text(length, u'x');
        const QByteArray bytes = frame::store([&](FrameWriter &w) { w.text(text); });
        QByteArray payload = length <= 126 ? QByteArray(1, char(length)) : QByteArray(1, char(0xFF)) + le32(quint32(length));
        payload += QByteArray(length, 'x');
        EXPECT_EQ(bytes.mid(4, payload.size()), payload) << length;
        EXPECT_EQ(bytes.size(), 12 + payload.size()) << length;
        QString back;
        EXPECT_TRUE(frame::load(bytes, [&](FrameReader &r) { return r.text(back); }));
        EXPECT_EQ(back, text);
    }
}

TEST(Frame, TextLengthCountsStoredBytes)
{
    // The length is that of the windows-1252 bytes, not of the text's UTF-16
    // or UTF-8 form: 126 euro signs are 126 bytes, 127 take the long form, and
    // a character outside the code page is one "?".
    struct Case {
        QString text;
        QByteArray payload;
    };
    const Case cases[] = {
        {QString(126, QChar(0x20AC)), QByteArray(1, char(126)) + QByteArray(126, char(0x80))},
        {QString(127, QChar(0x20AC)), QByteArray(1, char(0xFF)) + le32(127) + QByteArray(127, char(0x80))},
        {QString(127, u'\u00f5'), QByteArray(1, char(0xFF)) + le32(127) + QByteArray(127, char(0xF5))},
        {QString::fromUtf8("\U0001F600").repeated(70), QByteArray(1, char(70)) + QByteArray(70, '?')},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = frame::store([&](FrameWriter &w) { w.text(c.text); });
        EXPECT_EQ(bytes, QByteArray("data") + c.payload + QByteArray("end", 4) + le32(quint32(8 + c.payload.size())))
            << c.text.size();
    }
}

TEST(Frame, PrimitivesByteForByte)
{
    const QByteArray bytes = frame::store([](FrameWriter &w) {
        w.boolean(true);
        w.boolean(false);
        w.int32(2);
        w.int32(-1);
        w.text(QStringLiteral("õ€"));
    });
    const QByteArray payload = QByteArray::fromHex("0100") + le32(2) + le32(0xFFFFFFFF) + QByteArray::fromHex("02f580");
    EXPECT_EQ(bytes, QByteArray("data") + payload + QByteArray("end", 4) + le32(quint32(8 + payload.size())));
}

TEST(Frame, TextsAreWindows1252WithQuestionMarkForTheRest)
{
    EXPECT_EQ(toWindows1252(QStringLiteral("Müügiarve õ€Š")), QByteArray("M\xfc\xfcgiarve \xf5\x80\x8a"));
    EXPECT_EQ(toWindows1252(QString::fromUtf8("a\u0101b\u4e00\U0001F600c")), QByteArray("a?b??c"));
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    EXPECT_EQ(toWindows1252(fromWindows1252(all)), all);
    EXPECT_EQ(encodeCodePage(QStringLiteral("õäöü"), "IBM850"), QByteArray("\xe4\x84\x94\x81"));
}

// A text of characters below the first combining mark (U+0300), as the
// program's codes and names are as a rule, is carried as it is: composed,
// and its windows-1252 bytes those the converter writes.
TEST(Frame, TextsBelowTheFirstMarkAreCarriedAsTheyAreAndEncodedAsTheConverterDoes)
{
    const auto composed = [](const QString &text) { return withoutUncarried(text).normalized(QString::NormalizationForm_C); };
    // Each character alone, all in order and the other way, each twice.
    QStringList texts;
    QString every, back, twice;
    for (char16_t c = 0; c < 0x300; ++c) {
        texts << QString(QChar(c));
        every += QChar(c);
        back.prepend(QChar(c));
        twice += QChar(c);
        twice += QChar(c);
    }
    texts << every << back << twice;
    for (const QString &text : std::as_const(texts)) {
        SCOPED_TRACE(int(text.at(0).unicode()));
        EXPECT_EQ(carriedText(text), composed(text));
        EXPECT_EQ(carriedText(text), text);
        EXPECT_EQ(toWindows1252(text), encodeCodePage(text, "windows-1252"));
    }
    // A mark or a character beyond the range still goes the whole way.
    for (const QString &text : {QStringLiteral("O\u0303un"), QStringLiteral("\u00C5\u0301"), QStringLiteral("a\u2126b"),
                                QStringLiteral("\u212B"), QStringLiteral("x\uFDD0y")}) {
        EXPECT_EQ(carriedText(text), composed(text));
        EXPECT_EQ(toWindows1252(text), encodeCodePage(composed(text), "windows-1252"));
    }
}

// A settings text, like every windows-1252 text the program writes, carries
// a letter entered decomposed as the letter, and leaves out each character
// no file can carry (the noncharacters, a surrogate standing alone) rather
// than writing a "?" for it.
TEST(Frame, TextsCarryTheLetterAndLeaveOutWhatNoFileCarries)
{
    EXPECT_EQ(toWindows1252(QStringLiteral("O\u0303un S\u030Cokk a\u0308")), QByteArray("\xd5un \x8aokk \xe4"));
    for (const QString &u : everyUncarriedCharacter()) {
        const std::string what = uncarriedName(u);
        EXPECT_EQ(toWindows1252(QStringLiteral("a") + u + QStringLiteral("b")), QByteArray("ab")) << what;
        SettingsRecord r(2);
        r.setSlot(0, QStringLiteral("Alfa") + u + QStringLiteral(" O\u0303un"));
        SettingsRecord back(2);
        ASSERT_TRUE(frame::loadSettings(frame::storeSettings(r), back)) << what;
        EXPECT_EQ(back.slot(0), QStringLiteral("Alfa \u00D5un")) << what;
    }
}

TEST(Frame, ProgramSettingsRoundTripWithoutSlot28)
{
    const SettingsRecord r = filledParams();
    SettingsRecord back(57);
    ASSERT_TRUE(frame::loadSettings(frame::storeSettings(r, frame::ParamsSkippedSlot), back, frame::ParamsSkippedSlot));
    for (int i = 0; i < 57; ++i)
        EXPECT_EQ(back.slot(i), i == 28 ? QString() : r.slot(i)) << i;
}

TEST(Frame, DamagedInputFailsAndLeavesTheRecord)
{
    const QByteArray good = frame::storeSettings(filledParams(), frame::ParamsSkippedSlot);
    SettingsRecord before(57);
    before.setSlot(3, QStringLiteral("kept"));

    auto refused = [&](const QByteArray &bytes) {
        SettingsRecord r = before;
        const bool ok = frame::loadSettings(bytes, r, frame::ParamsSkippedSlot);
        return !ok && r == before;
    };
    // Every truncation.
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_TRUE(refused(good.left(n))) << "truncated to " << n;
    // The count, the end marker and the start marker altered.
    QByteArray bad = good;
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 1);
    EXPECT_TRUE(refused(bad));
    bad = good;
    bad[bad.size() - 8] = 'E';
    EXPECT_TRUE(refused(bad));
    bad = good;
    bad[0] = 'D';
    EXPECT_TRUE(refused(bad));
    // A text length past the end, short and long form.
    QByteArray longLength = QByteArray("data") + QByteArray(1, char(0xFF)) + le32(0x7FFFFFFF) + QByteArray("abc");
    EXPECT_TRUE(refused(longLength));
    QByteArray shortLength = QByteArray("data") + QByteArray(1, char(100)) + QByteArray("end", 4) + le32(5);
    EXPECT_TRUE(refused(shortLength));
    // Fewer slots than the record has.
    EXPECT_TRUE(refused(frame::storeSettings(SettingsRecord(30))));
    // Every single-byte change either loads cleanly or is refused, never reads out of bounds.
    for (qsizetype i = 0; i < good.size(); ++i) {
        QByteArray changed = good;
        changed[i] = char(0xFF);
        SettingsRecord r = before;
        frame::loadSettings(changed, r, frame::ParamsSkippedSlot);
    }
    EXPECT_TRUE(refused(QByteArray()));
}

TEST(Frame, TrailingBytesAfterTheFrameAreNotRead)
{
    SettingsRecord r(32);
    r.setSlot(31, QStringLiteral("2015-12-31"));
    SettingsRecord back(32);
    EXPECT_TRUE(frame::loadSettings(frame::storeSettings(r) + "junk", back));
    EXPECT_EQ(back, r);
}

TEST(Frame, NestedFrameInASlotKeepsItsBytes)
{
    // A list filter (bool, six texts, int) stored in a slot, the slot in the record.
    auto writeFilter = [](FrameWriter &w) {
        w.boolean(true);
        w.text(QStringLiteral("2015-01-01"));
        w.text(QString());
        w.text(QStringLiteral("KLIENT õ"));
        w.text(QString(200, u'a'));
        w.text(QString());
        w.text(QString());
        w.int32(0x9D8F8D81); // bytes the code page leaves undefined
    };
    const QString slotText = frame::storeAsString(writeFilter);
    SettingsRecord r(32);
    r.setSlot(1, slotText);
    SettingsRecord back(32);
    ASSERT_TRUE(frame::loadSettings(frame::storeSettings(r), back));
    EXPECT_EQ(toWindows1252(back.slot(1)), frame::store(writeFilter));

    bool active = false;
    QString from, to, client, account, department, project;
    qint32 paid = 0;
    ASSERT_TRUE(frame::loadFromString(back.slot(1), [&](FrameReader &rd) {
        return rd.boolean(active) && rd.text(from) && rd.text(to) && rd.text(client) && rd.text(account) && rd.text(department)
            && rd.text(project) && rd.int32(paid);
    }));
    EXPECT_TRUE(active);
    EXPECT_EQ(from, QStringLiteral("2015-01-01"));
    EXPECT_EQ(client, QStringLiteral("KLIENT õ"));
    EXPECT_EQ(account.size(), 200);
    EXPECT_EQ(quint32(paid), 0x9D8F8D81u);
    EXPECT_FALSE(frame::loadFromString(QString(), [](FrameReader &) { return true; }));
}

TEST(Frame, SettingsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lodrek.cfg"));
    SettingsRecord r(57);
    EXPECT_FALSE(frame::loadSettingsFile(path, r, frame::ParamsSkippedSlot));
    const SettingsRecord filled = filledParams();
    ASSERT_TRUE(frame::saveSettingsFile(path, filled, frame::ParamsSkippedSlot));
    ASSERT_TRUE(frame::loadSettingsFile(path, r, frame::ParamsSkippedSlot));
    EXPECT_EQ(r.slot(56), filled.slot(56));
    EXPECT_TRUE(r.slot(28).isEmpty());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.resize(f.size() - 1);
    f.close();
    SettingsRecord after(57);
    EXPECT_FALSE(frame::loadSettingsFile(path, after, frame::ParamsSkippedSlot));
    EXPECT_EQ(after, SettingsRecord(57));
}

// A pipe or a socket named like the settings file holds no settings: it is
// not read (a pipe would keep the start waiting) and stays as it is.
TEST(Frame, SettingsFileThatIsNoRegularFileIsNotRead)
{
    for (const specialfiles::Kind kind : {specialfiles::Kind::Pipe, specialfiles::Kind::Socket}) {
        SCOPED_TRACE(specialfiles::name(kind));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Lodrek.cfg"));
        ASSERT_TRUE(specialfiles::make(kind, path));
        SettingsRecord r = filledParams();
        {
            specialfiles::PipeWatchdog watch(path);
            EXPECT_FALSE(frame::loadSettingsFile(path, r, frame::ParamsSkippedSlot));
            EXPECT_FALSE(watch.acted()) << "the start waited on the pipe";
        }
        EXPECT_EQ(r, filledParams());
        EXPECT_TRUE(specialfiles::isOfKind(kind, path));
    }
}

/*
 * Writes small ZIP archives through xZipStream and checks them three ways: byte by byte at fixed
 * offsets, with the unzip program, and by reading them back through ZipReader. Expected values are
 * worked out by hand or taken from zlib, so they do not depend on the writer under test. An
 * archive is complete only after Finish or destruction, so the tests let the stream go out of
 * scope or call Finish before reading the file. The failure tests check that a refused or
 * cancelled entry leaves the rest readable, and that a failed extraction leaves the present file
 * untouched.
 */
#include "companies/zipreader.h"
#include "companies/zipstream.h"
#include "companyfiles.h"
#include "data/filekind.h"
#include "support/filesizelimit.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <sys/stat.h>
#include <zlib.h>

using namespace companytest;

namespace {

class Zip : public InFolder {};

// Multi-byte fields in a ZIP are little-endian. Each byte goes through quint8 first, since a plain
// char above 0x7F could be negative and its sign bits would spill into the high byte. Neither
// helper checks that the offset lies within the array.
quint16 le16(const QByteArray &b, int at) { return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8)); }
quint32 le32(const QByteArray &b, int at) { return quint32(le16(b, at)) | (quint32(le16(b, at + 2)) << 16); }

// A fixed time keeps the archives' bytes the same from run to run. In DOS form the date is
// (2015-1980)<<9 | 7<<5 | 31 = 0x46FF, and the time is 12<<11 | 34<<5 | 56/2 = 0x645C.
const QDateTime kStamp(QDate(2015, 7, 31), QTime(12, 34, 56));

// Data that compress somewhat, like a database: repeated words and noise.
QByteArray sampleData(int size, quint32 seed)
{
    // The seed fixes the sequence, so the same size and seed give the same bytes and a failing
    // test can be repeated.
    QRandomGenerator gen(seed);
    QByteArray out;
    out.reserve(size);
    while (out.size() < size) {
        // About one step in four adds a single random byte, the others a 16-byte phrase. The
        // phrases give deflate something to match, the noise keeps the result from shrinking to
        // almost nothing.
        if (gen.bounded(4) == 0)
            out.append(char(gen.bounded(256)));
        else
            out.append("konto 1234 arve ");
    }
    // The last phrase may run up to 15 bytes past the size asked for, so the excess is cut off.
    out.truncate(size);
    return out;
}

} // namespace

TEST_F(Zip, EmptyArchiveIsTheEndRecordAlone)
{
    {
        xZipStream zip(QStringLiteral("empty.zip"));
        ASSERT_TRUE(zip.isOpen());
        EXPECT_TRUE(zip.Finish());
    }
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. The 22 bytes are the 4-byte signature and 18 zeros: no entries, no directory, no
    // comment.
    const QByteArray expected("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
    EXPECT_EQ(readBytes(QStringLiteral("empty.zip")), expected);
}

TEST_F(Zip, ThreeBytesAbcGiveThe113ByteArchive)
{
    {
        xZipStream zip(QStringLiteral("abc.zip"));
        ASSERT_TRUE(zip.AddString("abc", QStringLiteral("a.txt"), {}, kStamp));
    } // finished by destruction
    const QByteArray z = readBytes(QStringLiteral("abc.zip"));
    // 113 = 40 + 51 + 22: a local header of 30 bytes with 5 of name and 5 of data, a central
    // header of 46 with 5 of name, and the end record. The offsets below all follow from this, so
    // a wrong size stops the test before they are read.
    ASSERT_EQ(z.size(), 113);
    const quint32 crcAbc = 0x352441C2;
    // Local header.
    EXPECT_EQ(le32(z, 0), 0x04034b50u);
    EXPECT_EQ(le16(z, 4), 20);
    EXPECT_EQ(le16(z, 6), 0);
    // Method 8 is deflate. It is used even here, where the 5 compressed bytes are more than the 3
    // put in.
    EXPECT_EQ(le16(z, 8), 8);
    EXPECT_EQ(le16(z, 10), 0x645C); // time word first
    EXPECT_EQ(le16(z, 12), 0x46FF); // then date word
    EXPECT_EQ(le32(z, 14), crcAbc);
    EXPECT_EQ(le32(z, 18), 5u);
    EXPECT_EQ(le32(z, 22), 3u);
    EXPECT_EQ(le16(z, 26), 5);
    EXPECT_EQ(le16(z, 28), 0);
    EXPECT_EQ(z.mid(30, 5), QByteArray("a.txt"));
    // Raw deflate of "abc" as one block with the fixed Huffman codes, with no zlib header or
    // checksum around it. The length is given because the last byte is zero.
    EXPECT_EQ(z.mid(35, 5), QByteArray("\x4B\x4C\x4A\x06\x00", 5));
    // Central directory header at 40.
    EXPECT_EQ(le32(z, 40), 0x02014b50u);
    EXPECT_EQ(le16(z, 44), 20);
    EXPECT_EQ(le16(z, 46), 20);
    EXPECT_EQ(le16(z, 48), 0);
    EXPECT_EQ(le16(z, 50), 8);
    // The time and date words read as one 32-bit value: the time comes first in the file and so
    // lands in the low half.
    EXPECT_EQ(le32(z, 52), 0x46FF645Cu);
    EXPECT_EQ(le32(z, 56), crcAbc);
    EXPECT_EQ(le32(z, 60), 5u);
    EXPECT_EQ(le32(z, 64), 3u);
    EXPECT_EQ(le16(z, 68), 5);
    // In turn the extra field length, the comment length, the disk number and the internal
    // attributes. The external attributes follow at 78 and the local header's offset at 82, which
    // is 0 for the first entry.
    for (int at : {70, 72, 74, 76})
        EXPECT_EQ(le16(z, at), 0) << at;
    EXPECT_EQ(le32(z, 78), 0u);
    EXPECT_EQ(le32(z, 82), 0u);
    EXPECT_EQ(z.mid(86, 5), QByteArray("a.txt"));
    // End record at 91.
    EXPECT_EQ(le32(z, 91), 0x06054b50u);
    EXPECT_EQ(le16(z, 95), 0);
    EXPECT_EQ(le16(z, 97), 0);
    EXPECT_EQ(le16(z, 99), 1);
    EXPECT_EQ(le16(z, 101), 1);
    // The directory's size and then its start: 46 + 5 = 51 bytes from offset 40, ending where this
    // record begins at 91. A reader finds the directory by these two fields.
    EXPECT_EQ(le32(z, 103), 51u);
    EXPECT_EQ(le32(z, 107), 40u);
    EXPECT_EQ(le16(z, 111), 0);

    EXPECT_TRUE(unzipTests(QStringLiteral("abc.zip")));
}

TEST(ZipNames, EntryNames)
{
    // Names are stored in a one-byte DOS code page with "/" between folders. A character it lacks
    // becomes 0x1F, and one outside the BMP becomes a single 0x1F although QString holds it as two
    // units. A zero character ends the name.
    const std::pair<QString, QByteArray> cases[] = {
        {QStringLiteral("a\\b\\c.db"), "a/b/c.db"},
        {QStringLiteral("ä.db"), "\x84.db"},
        {QStringLiteral("€"), "\x1F"},
        {QStringLiteral("õÜ"), "\xE4\x9A"},
        {QString::fromUcs4(U"\U0001F600x"), "\x1Fx"},
        {QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), "ab"},
    };
    for (const auto &[path, bytes] : cases)
        EXPECT_EQ(xZipStream::entryName(path), bytes) << path.toStdString();
}

TEST(ZipTime, DosDateAndTime)
{
    EXPECT_EQ(xZipStream::dosDateTime(kStamp), 0x46FF645Cu);
    // DOS time counts in steps of two seconds, so one second past midnight rounds down to 0. The
    // date word is 0<<9 | 1<<5 | 1 = 0x21.
    EXPECT_EQ(xZipStream::dosDateTime(QDateTime(QDate(1980, 1, 1), QTime(0, 0, 1))), 0x00210000u);
    // The year has seven bits counted from 1980. An earlier date becomes the first moment that
    // fits, and a later one the last, 31.12.2107 23:59:58, with the hour asked for dropped in both
    // cases.
    EXPECT_EQ(xZipStream::dosDateTime(QDateTime(QDate(1970, 5, 5), QTime(10, 0))), 0x00210000u);
    EXPECT_EQ(xZipStream::dosDateTime(QDateTime(QDate(2200, 5, 5), QTime(10, 0))),
              (quint32((127 << 9) | (12 << 5) | 31) << 16) | quint32((23 << 11) | (59 << 5) | 29));
}

TEST_F(Zip, FinishingTwiceWritesTheDirectoryOnce)
{
    xZipStream zip(QStringLiteral("twice.zip"));
    ASSERT_TRUE(zip.AddString("x", QStringLiteral("x"), {}, kStamp));
    EXPECT_TRUE(zip.Finish());
    const QByteArray once = readBytes(QStringLiteral("twice.zip"));
    // The second call reports failure and must not append another directory. A finished archive
    // takes no more entries either.
    EXPECT_FALSE(zip.Finish());
    EXPECT_EQ(readBytes(QStringLiteral("twice.zip")), once);
    EXPECT_FALSE(zip.AddString("y", QStringLiteral("y"), {}, kStamp));
}

TEST_F(Zip, CreateAfterDefaultConstruction)
{
    xZipStream zip;
    EXPECT_FALSE(zip.isOpen());
    EXPECT_FALSE(zip.Finish());
    // A failed Create leaves the object usable: the next call, with a path that can be made,
    // succeeds on the same stream.
    EXPECT_FALSE(zip.Create(QStringLiteral("missing/folder/x.zip")));
    EXPECT_EQ(zip.lastError(), xZipStream::Error::Open);
    EXPECT_TRUE(zip.Create(QStringLiteral("made.zip")));
    EXPECT_TRUE(zip.AddFolder(QStringLiteral("kaust"), kStamp));
    EXPECT_TRUE(zip.Finish());
    ZipReader reader;
    ASSERT_TRUE(reader.open(QStringLiteral("made.zip")));
    ASSERT_EQ(reader.entries().size(), 1);
    // A folder is an entry whose name ends in "/", added by AddFolder. The reader keeps the slash
    // in the name and sets the folder flag.
    EXPECT_EQ(reader.entries().at(0).name, QStringLiteral("kaust/"));
    EXPECT_TRUE(reader.entries().at(0).folder);
}

TEST_F(Zip, EntriesReadBackByteExactThroughLibzipAndUnzip)
{
    struct Case {
        QString name;
        QByteArray data;
    };
    // Chosen for their edges: a byte order mark and CRLF that must come through unchanged, an
    // entry of no bytes under a non-ASCII name, a size that is no multiple of a power-of-two
    // buffer, and base64 text without long repeats.
    const QList<Case> cases{
        {QStringLiteral("Lodrek_dblist.xml"), QByteArray("\xEF\xBB\xBF<FileList></FileList>\r\n")},
        {QStringLiteral("tühi.db"), QByteArray()},
        {QStringLiteral("Lodrek0001.db"), sampleData(700 * 1024 + 17, 1)},
        {QStringLiteral("noise.bin"), sampleData(3 * 65536, 2).toBase64()},
    };
    int steps = 0;
    {
        xZipStream zip(QStringLiteral("all.zip"));
        for (const Case &c : cases) {
            // QBuffer needs an array it may change, and the case is const. The copy must outlive
            // the buffer that points to it.
            QByteArray copy = c.data;
            QBuffer in(&copy);
            in.open(QIODevice::ReadOnly);
            ASSERT_TRUE(zip.AddStream(
                in, copy.size(), c.name,
                [&](qint64 done, qint64 total) {
                    EXPECT_LE(done, total);
                    ++steps;
                    // False means go on; true would cancel the entry, as in the test of a
                    // cancelled one below.
                    return false;
                },
                kStamp));
        }
        EXPECT_TRUE(zip.Finish());
    }
    // Progress must come many times over the large entries, not just once for each file.
    EXPECT_GT(steps, 10);
    QString output;
    EXPECT_TRUE(unzipTests(QStringLiteral("all.zip"), &output)) << output.toStdString();

    ZipReader reader;
    ASSERT_TRUE(reader.open(QStringLiteral("all.zip")));
    ASSERT_EQ(reader.entries().size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(reader.entries().at(i).name, cases.at(i).name);
        EXPECT_EQ(entryBytes(reader, i), cases.at(i).data) << i;
    }
}

TEST_F(Zip, StreamingMatchesOneShotDeflate)
{
    // The archive's data are plain raw deflate of the input, however it was read.
    const QByteArray data = sampleData(200 * 1024, 3);
    {
        xZipStream zip(QStringLiteral("d.zip"));
        ASSERT_TRUE(zip.AddString(data, QStringLiteral("d"), {}, kStamp));
    }
    z_stream z{};
    // Negative window bits ask zlib for raw deflate, without the header and checksum a ZIP entry
    // does not carry. Level, memory level and strategy must match the writer's, or the bytes would
    // differ though both unpack to the same data.
    ASSERT_EQ(deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the largest size the output can take, so a single call with Z_FINISH must
    // reach the end of the stream.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.truncate(int(z.total_out));
    deflateEnd(&z);
    const QByteArray archive = readBytes(QStringLiteral("d.zip"));
    // The data start at 31: the 30-byte local header and the one-byte name "d". The compressed
    // size at 18 is checked as well, since mid alone would not notice extra bytes after the
    // expected ones.
    EXPECT_EQ(archive.mid(31, out.size()), out);
    EXPECT_EQ(le32(archive, 18), quint32(out.size()));
}

TEST_F(Zip, CancelledEntryIsCutOffAndTheArchiveStaysWhole)
{
    const QByteArray first = sampleData(1000, 4);
    const QByteArray second = sampleData(500 * 1024, 5);
    {
        xZipStream zip(QStringLiteral("c.zip"));
        ASSERT_TRUE(zip.AddString(first, QStringLiteral("first"), {}, kStamp));
        int calls = 0;
        // The third progress call returns true, so the entry is dropped after part of it has been
        // handled. The input is 500 KiB so that there is a third call.
        EXPECT_FALSE(zip.AddString(
            second, QStringLiteral("second"), [&](qint64, qint64) { return ++calls == 3; }, kStamp));
        EXPECT_EQ(zip.lastError(), xZipStream::Error::Cancelled);
        EXPECT_EQ(zip.entryCount(), 1);
        // The next entry must follow "first" directly, as if "second" had never begun. Leftover
        // bytes or a wrong offset would show when unzip tests the archive and the reader opens it.
        ASSERT_TRUE(zip.AddString("third", QStringLiteral("third"), {}, kStamp));
        EXPECT_TRUE(zip.Finish());
    }
    EXPECT_TRUE(unzipTests(QStringLiteral("c.zip")));
    ZipReader reader;
    ASSERT_TRUE(reader.open(QStringLiteral("c.zip")));
    ASSERT_EQ(reader.entries().size(), 2);
    EXPECT_EQ(entryBytes(reader, 0), first);
    EXPECT_EQ(reader.entries().at(1).name, QStringLiteral("third"));
    EXPECT_EQ(entryBytes(reader, 1), QByteArray("third"));
}

TEST_F(Zip, ShortInputIsARefusedEntry)
{
    xZipStream zip(QStringLiteral("s.zip"));
    QByteArray data("only ten b");
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    // The stream holds 10 bytes but 100 are announced. The entry is refused as a read error and
    // taken back, so the finished archive is again the 22-byte end record.
    EXPECT_FALSE(zip.AddStream(in, 100, QStringLiteral("short"), {}, kStamp));
    EXPECT_EQ(zip.lastError(), xZipStream::Error::Read);
    EXPECT_EQ(zip.entryCount(), 0);
    EXPECT_TRUE(zip.Finish());
    EXPECT_EQ(readBytes(QStringLiteral("s.zip")).size(), 22);
}

TEST_F(Zip, SizesTheFormatCannotHoldAreRefused)
{
    xZipStream zip(QStringLiteral("big.zip"));
    QBuffer in;
    in.open(QIODevice::ReadOnly);
    // The size is widened before the shift, as 1 << 31 does not fit an int. The buffer is empty,
    // so TooLarge rather than Read shows that the announced size is checked before any reading.
    EXPECT_FALSE(zip.AddStream(in, qint64(1) << 31, QStringLiteral("2GiB"), {}, kStamp));
    EXPECT_EQ(zip.lastError(), xZipStream::Error::TooLarge);
    EXPECT_FALSE(zip.AddStream(in, -1, QStringLiteral("negative"), {}, kStamp));
    EXPECT_EQ(zip.lastError(), xZipStream::Error::TooLarge);
    // A name's length is kept in 16 bits, so 70000 characters cannot be written down, however
    // small the data.
    EXPECT_FALSE(zip.AddString("x", QString(70000, u'n'), {}, kStamp));
    EXPECT_EQ(zip.lastError(), xZipStream::Error::TooLarge);
    EXPECT_TRUE(zip.Finish());
    EXPECT_EQ(readBytes(QStringLiteral("big.zip")).size(), 22);
}

TEST_F(Zip, AtMost65535Entries)
{
    xZipStream zip(QStringLiteral("many.zip"));
    // The end record counts entries in 16 bits. Numbers in base 36 give each entry a short name of
    // its own, and empty data keep the many rounds quick.
    for (int i = 0; i < xZipStream::kMaxEntries; ++i)
        ASSERT_TRUE(zip.AddString(QByteArray(), QString::number(i, 36), {}, kStamp)) << i;
    EXPECT_FALSE(zip.AddString(QByteArray(), QStringLiteral("one more"), {}, kStamp));
    EXPECT_EQ(zip.lastError(), xZipStream::Error::TooManyEntries);
    EXPECT_TRUE(zip.Finish());
    ZipReader reader;
    ASSERT_TRUE(reader.open(QStringLiteral("many.zip")));
    EXPECT_EQ(reader.entries().size(), xZipStream::kMaxEntries);
}

TEST_F(Zip, FullDiskIsReported)
{
    {
        // A limit on file size stands in for a full disk: writing past 4096 bytes fails.
        FileSizeLimit full(4096);
        ASSERT_TRUE(full.isSet());
        xZipStream zip(QStringLiteral("full.zip"));
        ASSERT_TRUE(zip.isOpen());
        EXPECT_FALSE(zip.AddString(sampleData(100000, 6), QStringLiteral("x"), {}, kStamp));
        EXPECT_EQ(zip.lastError(), xZipStream::Error::Write);
        // A failed write spoils the whole archive, unlike a cancelled or short entry: the stream
        // is no longer healthy and Finish refuses. Once the stream is gone, no partial file
        // remains.
        EXPECT_FALSE(zip.healthy());
        EXPECT_FALSE(zip.Finish());
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("full.zip")));
    // A device is no archive's place: refused before anything is written.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        xZipStream zip(QStringLiteral("/dev/full"));
        EXPECT_FALSE(zip.isOpen());
        EXPECT_FALSE(zip.Finish());
    }
}

TEST_F(Zip, ReaderRefusesTruncatedAndDetectsBadCrc)
{
    const QByteArray data = sampleData(100 * 1024, 7);
    {
        xZipStream zip(QStringLiteral("good.zip"));
        ASSERT_TRUE(zip.AddString(data, QStringLiteral("Lodrek0001.db"), {}, kStamp));
    }
    const QByteArray good = readBytes(QStringLiteral("good.zip"));

    // The directory and the end record stand at the end, so half an archive has neither and does
    // not open.
    ASSERT_TRUE(writeBytes(QStringLiteral("cut.zip"), good.left(good.size() / 2)));
    ZipReader cut;
    EXPECT_FALSE(cut.open(QStringLiteral("cut.zip")));
    EXPECT_FALSE(cut.open(QStringLiteral("missing.zip")));

    // Same length, a different CRC in both headers: the data no longer match.
    QByteArray badCrc = good;
    // The end record is the last 22 bytes and keeps the directory's offset at its byte 16, hence
    // size - 6. This holds only because the archive has no comment.
    const int central = int(le32(good, good.size() - 6));
    // The CRC is at 14 in the local header and at 16 in the central one. Both are changed alike,
    // so the headers still agree and the archive opens; the mismatch shows only once the data are
    // unpacked.
    for (int at : {14, central + 16})
        badCrc[at] = char(badCrc[at] ^ 0x55);
    ASSERT_TRUE(writeBytes(QStringLiteral("crc.zip"), badCrc));
    ZipReader reader;
    ASSERT_TRUE(reader.open(QStringLiteral("crc.zip")));
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), "present books"));
    EXPECT_EQ(reader.extractToFile(0, QStringLiteral("Lodrek0001.db")), ZipReader::Result::Damaged);
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db")), QByteArray("present books"));

    // A flipped byte of the compressed data.
    QByteArray badData = good;
    // The data start at 43, after the 30-byte header and the 13-byte name, so 53 is the eleventh
    // compressed byte. Such a change may break the deflate stream or only the CRC, so the check
    // below takes any result but Ok.
    badData[53] = char(badData[53] ^ 0xFF);
    ASSERT_TRUE(writeBytes(QStringLiteral("data.zip"), badData));
    ZipReader reader2;
    ASSERT_TRUE(reader2.open(QStringLiteral("data.zip")));
    EXPECT_NE(reader2.extractToFile(0, QStringLiteral("Lodrek0001.db")), ZipReader::Result::Ok);
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db")), QByteArray("present books"));

    // Whole, it replaces the file.
    ZipReader whole;
    ASSERT_TRUE(whole.open(QStringLiteral("good.zip")));
    int cancelAt = 0;
    // Cancelled at the first progress call, the extraction must leave the present file as it was.
    // The same reader then extracts the entry whole.
    EXPECT_EQ(whole.extractToFile(0, QStringLiteral("Lodrek0001.db"), [&](qint64, qint64) { return ++cancelAt == 1; }),
              ZipReader::Result::Cancelled);
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db")), QByteArray("present books"));
    EXPECT_EQ(whole.extractToFile(0, QStringLiteral("Lodrek0001.db")), ZipReader::Result::Ok);
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db")), data);
    // The five are good.zip, cut.zip, crc.zip, data.zip and the database. Hidden files are counted
    // too, so a leftover temporary one would show.
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 5); // no temporary files left
}

// A database restored onto a full disk is not written in part over the one
// there: the restore fails, naming the file and the reason.
TEST_F(Zip, ExtractOntoAFullDiskKeepsTheFileAndSaysWhy)
{
    for (const int size : {5000, 300000}) {
        SCOPED_TRACE(size);
        {
            xZipStream zip(QStringLiteral("b.zip"));
            ASSERT_TRUE(zip.AddString(sampleData(size, 3), QStringLiteral("Lodrek0001.db"), {}, kStamp));
        }
        ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), "present books"));
        ZipReader zip;
        ASSERT_TRUE(zip.open(QStringLiteral("b.zip")));
        QString failure;
        ZipReader::Result r = ZipReader::Result::Ok;
        {
            // The limit holds only in this block: the archive and the present file are written
            // before it, and the next round must write both again. The result and the message are
            // declared outside so that they can be checked afterwards.
            FileSizeLimit full(1024);
            ASSERT_TRUE(full.isSet());
            r = zip.extractToFile(0, QStringLiteral("Lodrek0001.db"), {}, {}, &failure);
        }
        EXPECT_EQ(r, ZipReader::Result::WriteFailed);
        EXPECT_EQ(failure, QStringLiteral("Faili Lodrek0001.db ei saanud kirjutada: fail on liiga suur"));
        EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db")), QByteArray("present books"));
        QStringList left = QDir().entryList(QDir::Files | QDir::Hidden);
        left.sort();
        // Only the two files made above may remain. The sort goes by code unit, so the capital "L"
        // comes before "b".
        EXPECT_EQ(left, (QStringList{QStringLiteral("Lodrek0001.db"), QStringLiteral("b.zip")}));
    }
}

// What an entry stands for comes from the Unix mode an archive made on Unix
// keeps: a link or a folder is no file, whatever its name; an archive that
// keeps no mode (the program's own) holds files and, by their "/", folders.
TEST_F(Zip, EntryKindComesFromTheUnixMode)
{
    makeArchive(QStringLiteral("kinds.zip"),
                {{QStringLiteral("plain"), "a"},
                 {QStringLiteral("file"), "b"},
                 {QStringLiteral("link"), "../elsewhere"},
                 {QStringLiteral("folder"), ""},
                 {QStringLiteral("pipe"), ""},
                 {QStringLiteral("named/"), ""},
                 {QStringLiteral("bits"), "c"}});
    QByteArray bytes = readBytes(QStringLiteral("kinds.zip"));
    // The number is the entry's place in the list above. Entries 0 and 5 get no mode, so they are
    // judged by name alone: "plain" is a file and "named/" a folder.
    bytes = withUnixMode(bytes, 1, S_IFREG | 0644);
    bytes = withUnixMode(bytes, 2, S_IFLNK | 0777);
    bytes = withUnixMode(bytes, 3, S_IFDIR | 0755);
    bytes = withUnixMode(bytes, 4, S_IFIFO | 0644);
    bytes = withUnixMode(bytes, 6, 0644); // permissions alone, no kind
    ASSERT_TRUE(writeBytes(QStringLiteral("kinds.zip"), bytes));
    ZipReader reader;
    ASSERT_TRUE(reader.open(QStringLiteral("kinds.zip")));
    struct Expected {
        const char *name;
        int kind;
        bool folder;
        const char *fileName;
    };
    // In the order of the archive. Kind 0 is a file that may be taken, anything else the error
    // code for refusing it. "folder" is one by its mode though its name has no slash, and fileName
    // drops the slash of "named/".
    const Expected expected[] = {
        {"plain", 0, false, "plain"},
        {"file", 0, false, "file"},
        {"link", kNotRegularFile, false, "link"},
        {"folder", EISDIR, true, "folder"},
        {"pipe", kNotRegularFile, false, "pipe"},
        {"named/", EISDIR, true, "named"},
        {"bits", 0, false, "bits"},
    };
    // Must stop the test on a mismatch, as the loop uses the same index for both lists.
    ASSERT_EQ(reader.entries().size(), std::size(expected));
    for (qsizetype i = 0; i < reader.entries().size(); ++i) {
        const ZipReader::Entry &e = reader.entries().at(i);
        EXPECT_EQ(e.name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(e.kind, expected[i].kind) << expected[i].name;
        EXPECT_EQ(e.folder, expected[i].folder) << expected[i].name;
        EXPECT_EQ(e.fileName(), QString::fromLatin1(expected[i].fileName));
    }
}

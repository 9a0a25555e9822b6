/*
 * Checks the company list and the template list by turning bytes into entries and back, and by
 * taking CompanyListEdit from load through edits to save. Edits change only the rows in memory;
 * save makes and deletes the company files and writes the list, so a test calls load first, edits,
 * saves, and then compares the folder with what it expects. The shared state is the working
 * folder, in which files are named relatively: the list, the books and the side files beside them.
 * Numbers for new companies are given when a row is added, from the ids read and the names already
 * on disk. Many checks compare whole files or whole messages, so a changed tab, line end or word
 * fails them.
 */
#include "companies/booksmark.h"
#include "companies/companylist.h"
#include "companies/companylistedit.h"
#include "companies/templates.h"
#include "companyfiles.h"
#include "support/commitsteps.h"
#include "support/filesizelimit.h"
#include "support/specialfiles.h"
#include "support/uncarried.h"

#include <QRegularExpression>
#include <QStringEncoder>
#include <cstdio>
#include <sys/stat.h>

using namespace companytest;

namespace {

// The bytes of a small company's books that hold tag: a file a copy of a
// company takes for books, told apart from another by its tag.
QByteArray databaseBytes(const QString &tag)
{
    // Tests call this a second time with the same tag to get the bytes they expect, so two builds
    // from one tag must come out byte for byte alike. Books that stored a time or a random value
    // would fail those comparisons. The folder is removed on return, which is why the bytes are
    // read out and not the path handed back.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.db"));
    if (!seedBooks(file) || !execSql(file, QStringLiteral("create table T (X text)"))
        || !execSql(file, QStringLiteral("insert into T values ('%1')").arg(tag)))
        return {};
    return readBytes(file);
}

} // namespace

namespace {

// The layout save must reproduce exactly: a byte order mark, tabs, CRLF line ends. The two ids
// differ in width on purpose of the tests below: 0003 and 17 must both stay as they were read,
// while the highest of them, 17, gives the next company number 18, written 0018.
const QByteArray kTwoCompanies = "\xEF\xBB\xBF"
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n"
                                 "<FileList>\r\n"
                                 "\t<DbFile>\r\n"
                                 "\t\t<Id>0003</Id>\r\n"
                                 "\t\t<Name>Alfa O\xC3\x9C</Name>\r\n"
                                 "\t\t<File>Lodrek0003.db</File>\r\n"
                                 "\t</DbFile>\r\n"
                                 "\t<DbFile>\r\n"
                                 "\t\t<Id>17</Id>\r\n"
                                 "\t\t<Name>Beeta</Name>\r\n"
                                 "\t\t<File>Lodrek17.db</File>\r\n"
                                 "\t</DbFile>\r\n"
                                 "</FileList>\r\n";

// Adds nothing to InFolder but a suite name. GoogleTest does not let TEST and TEST_F share one
// suite name, so the tests that do without the folder stand under names of their own, such as
// CompanyListNumbers.
class CompanyList : public InFolder {};

} // namespace

TEST_F(CompanyList, AddingAfterNumbers0003And17GivesExactBytes)
{
    ASSERT_TRUE(writeBytes(kCompanyListFile, kTwoCompanies));
    ASSERT_TRUE(writeBytes(QStringLiteral("mall.db"), databaseBytes(QStringLiteral("template bytes"))));
    CompanyListEdit list;
    EXPECT_EQ(list.load(), QString());
    EXPECT_EQ(list.lastNo(), 17);
    // The row gets its number and file name here, before anything is copied: one more than 17 is
    // 18, padded to four digits as 0018, and the file name is built from that id. mall.db is
    // copied only by save.
    const int row = list.addRow(QStringLiteral("mall.db"));
    EXPECT_EQ(list.rows().at(row).id, QStringLiteral("0018"));
    EXPECT_EQ(list.rows().at(row).file, QStringLiteral("Lodrek0018.db"));
    list.setName(row, QStringLiteral("Uus & Co"));
    const auto result = list.save();
    EXPECT_TRUE(result.listWritten);
    EXPECT_TRUE(result.warnings.isEmpty());

    // The two read companies as they were, then the new one.
    const QByteArray expected = kTwoCompanies.chopped(int(qstrlen("</FileList>\r\n")))
        + "\t<DbFile>\r\n"
          "\t\t<Id>0018</Id>\r\n"
          "\t\t<Name>Uus &amp; Co</Name>\r\n"
          "\t\t<File>Lodrek0018.db</File>\r\n"
          "\t</DbFile>\r\n"
          "</FileList>\r\n";
    // The whole file is compared, so the two old entries must keep their ids, order and spacing,
    // and the ampersand in the new name must be written as &amp;.
    EXPECT_EQ(readBytes(kCompanyListFile), expected);
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0018.db")), databaseBytes(QStringLiteral("template bytes")));
}

TEST_F(CompanyList, EmptyListIsOneLine)
{
    // With no entries the start and end tags stand together on one line, with no line break
    // between them; the byte order mark and the final CRLF are still written.
    EXPECT_EQ(companyListBytes({}),
              QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n"
                         "<FileList></FileList>\r\n"));
}

TEST_F(CompanyList, NamesWithMarkupCharactersRoundTrip)
{
    // The second entry has an id that is no number and an empty name and file. It must come back
    // as an entry with empty strings, not be dropped or shift the fields.
    const QList<CompanyEntry> entries{
        {QStringLiteral("0001"), QStringLiteral("A & B <c> \"d\" 'e' õäöü"), QStringLiteral("Lodrek0001.db")},
        {QStringLiteral("x"), QString(), QString()},
    };
    const QByteArray bytes = companyListBytes(entries);
    // The ampersand and the angle brackets are escaped, while the quotes stay as they are, since
    // inside element text they have no meaning to XML.
    EXPECT_TRUE(bytes.contains("<Name>A &amp; B &lt;c&gt; \"d\" 'e' "));
    const CompanyListRead read = parseCompanyList(bytes);
    EXPECT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.entries, entries);
}

TEST_F(CompanyList, ControlCharactersAreLeftOutSoTheListStaysReadable)
{
    // The literal is cut after \x01 because a hex escape takes in every hex digit that follows,
    // and b is one. XML 1.0 cannot carry U+0001 but does carry a tab, so of the two control
    // characters only the first is lost and the name reads back as ab, tab, c.
    const QByteArray bytes = companyListBytes({{QStringLiteral("1"),
                                                QStringLiteral("a\x01"
                                                               "b\tc"),
                                                QStringLiteral("f")}});
    const CompanyListRead read = parseCompanyList(bytes);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.entries.at(0).name, QStringLiteral("ab\tc"));
}

// Every character no file can carry (the noncharacters, the surrogates
// standing alone), in a company's name, id and file: left out, and the
// list reads back whole, the other company with it.
TEST_F(CompanyList, NoCharacterAFileCannotCarryBreaksTheList)
{
    // The emoji is a surrogate pair in UTF-16, so it guards the other side of the rule: a filter
    // that dropped every surrogate unit, and not just those standing alone, would lose it and fail
    // the name check. The character under test is put at the end of the id and file and in the
    // middle of the name.
    for (const QString &u : everyUncarriedCharacter()) {
        const std::string what = uncarriedName(u);
        const QList<CompanyEntry> entries{
            {QStringLiteral("0001") + u, QStringLiteral("Alfa") + u + QStringLiteral(" AS 😀"),
             QStringLiteral("Lodrek0001.db") + u},
            {QStringLiteral("0002"), QStringLiteral("Beta OÜ"), QStringLiteral("Lodrek0002.db")},
        };
        const CompanyListRead read = parseCompanyList(companyListBytes(entries));
        ASSERT_TRUE(read.ok()) << what << ": " << read.error.toStdString();
        ASSERT_EQ(read.entries.size(), 2) << what;
        EXPECT_EQ(read.entries.at(0).id, QStringLiteral("0001")) << what;
        EXPECT_EQ(read.entries.at(0).name, QStringLiteral("Alfa AS 😀")) << what;
        EXPECT_EQ(read.entries.at(0).file, QStringLiteral("Lodrek0001.db")) << what;
        EXPECT_EQ(read.entries.at(1), entries.at(1)) << what;
    }
}

TEST(CompanyListNumbers, LeadingNumber)
{
    // Leading spaces are skipped, a sign counts only when a digit follows at once, and reading
    // stops at the first character that is no digit: "  42x" gives 42, "12 34" gives 12 and "- 3"
    // gives 0. Text without a leading number also gives 0. Values too long are held at 999999999
    // with their sign, so fourteen nines cannot overflow an int.
    const std::pair<const char *, int> cases[] = {
        {"0003", 3},
        {"17", 17},
        {"  42x", 42},
        {"-5", -5},
        {"+7", 7},
        {"abc", 0},
        {"", 0},
        {"12 34", 12},
        {"- 3", 0},
        {"99999999999999", 999999999},
        {"-99999999999999", -999999999},
    };
    for (const auto &[text, value] : cases)
        EXPECT_EQ(leadingNumber(QString::fromLatin1(text)), value) << text;
}

TEST(CompanyListNames, PlainFileNames)
{
    // The dots are judged as a whole name, so "a..b.db" passes while "." and ".." do not.
    // Backslash and colon are refused along with the slash, although a Unix file system would
    // allow them in a name, and so are control characters such as a line feed.
    const std::pair<const char *, bool> cases[] = {
        {"Lodrek0001.db", true},
        {"Firma üks.db", true},
        {"a..b.db", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"/etc/x", false},
        {"a/b.db", false},
        {"a\\b.db", false},
        {"C:x.db", false},
        {"..\\x", false},
        {"a\x01.db", false},
        {"a\nb", false},
        {"Lodrek.lock", false},         // the running copy's lock: no company's file
        {"Lodrek_kontroll.txt", false}, // the note of books left whole: no company's file
        {"Lodrek.cfg", false},          // the settings the program writes as it ends
        {"Lodrek_dblist.xml", true},    // the list: its callers take it as the list
    };
    for (const auto &[name, plain] : cases)
        EXPECT_EQ(isPlainFileName(QString::fromUtf8(name)), plain) << name;
}

TEST_F(CompanyList, IdWithoutDigitsCountsAsZeroAndIsKept)
{
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("abc"), QStringLiteral("N"), QStringLiteral("N.db")}}));
    CompanyListEdit list;
    list.load();
    // An id that leadingNumber reads as 0 leaves the last number at 0, so the next company is
    // 0001. The id itself is not rewritten to match: save puts "abc" back as it was read.
    EXPECT_EQ(list.lastNo(), 0);
    const int row = list.addRow(QString());
    EXPECT_EQ(list.rows().at(row).id, QStringLiteral("0001"));
    list.save();
    const CompanyListRead read = readCompanyList();
    ASSERT_EQ(read.entries.size(), 2);
    EXPECT_EQ(read.entries.at(0).id, QStringLiteral("abc"));
}

TEST_F(CompanyList, ParseErrorKeepsRowsReadBeforeIt)
{
    QByteArray broken = kTwoCompanies;
    // The first company is closed before the damage, so it is kept. The second breaks inside its
    // Id, before its DbFile ends, so no half-read row may appear: one row, not two.
    broken.replace("<Id>17</Id>", "<Id>17</Idx>");
    ASSERT_TRUE(writeBytes(kCompanyListFile, broken));
    CompanyListEdit list;
    EXPECT_FALSE(list.load().isEmpty());
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.rows().at(0).file, QStringLiteral("Lodrek0003.db"));

    // A well-formed document with another root is an error, and so is an empty file, with or
    // without a byte order mark. Only a list that does not exist counts as an empty list without
    // error; taking an empty file the same way would let a save replace it silently.
    const CompanyListRead wrongRoot = parseCompanyList("<?xml version=\"1.0\"?><TemplateList/>");
    EXPECT_FALSE(wrongRoot.ok());
    EXPECT_FALSE(parseCompanyList("").ok());
    EXPECT_FALSE(parseCompanyList("\xEF\xBB\xBF").ok());
}

// A list that does not read says where and why in Estonian, whatever the
// parser's own words: the company list and the template list alike.
TEST(CompanyListErrors, SayWhereAndWhyInEstonian)
{
    // The column tells how far the parser had come. The "cut off" text is 28 characters long (10
    // for FileList, 8 for DbFile, 4 for Id, 1 for the digit, 5 for the closing tag), hence column
    // 28; the crossed closing tag is one character longer, hence 29.
    const struct {
        const char *what;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"empty", "", QStringLiteral("Viga XML failis, rida 1, veerg 0: fail lõpeb enne, kui loetelu on lõpetatud")},
        {"cut off", "<FileList><DbFile><Id>1</Id>",
         QStringLiteral("Viga XML failis, rida 1, veerg 28: fail lõpeb enne, kui loetelu on lõpetatud")},
        {"tags crossed", "<FileList><DbFile><Id>1</Idx>",
         QStringLiteral("Viga XML failis, rida 1, veerg 29: see ei ole korrektne XML")},
        {"no markup", "Lodrek0001.db", QStringLiteral("Viga XML failis, rida 1, veerg 1: see ei ole korrektne XML")},
        {"attribute without a value", "<FileList><DbFile a></DbFile></FileList>",
         QStringLiteral("Viga XML failis, rida 1, veerg 20: see ei ole korrektne XML")},
        {"wrong root", "<TemplateList/>",
         QStringLiteral("Viga XML failis, rida 1, veerg 15: oodati elementi FileList, leiti TemplateList")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parseCompanyList(c.bytes).error.toStdString(), c.error.toStdString());
        // For the template list the root is renamed, which makes the text four characters longer
        // and moves the column, so only the part after the first colon, the reason, is compared.
        // The "wrong root" case is left out because TemplateList is the right root there and the
        // same bytes read without error.
        if (QByteArray(c.what) != "wrong root") {
            EXPECT_EQ(
                parseTemplateList(QByteArray(c.bytes).replace("FileList", "TemplateList")).error.section(u':', 1).toStdString(),
                c.error.section(u':', 1).toStdString());
        }
    }
}

TEST_F(CompanyList, MissingListIsEmptyWithoutError)
{
    CompanyListEdit list;
    // No file was written to the folder, so this is the first start: load gives an empty message
    // and no rows, and tests that start from nothing rely on it.
    EXPECT_EQ(list.load(), QString());
    EXPECT_EQ(list.count(), 0);
}

TEST(CompanyListDecoding, ByteOrderMarksAndWindows1252)
{
    // The text has no XML declaration, so nothing in it names its encoding; the reader has to go
    // by the byte order mark or by the bytes themselves.
    const QString text = QStringLiteral("<FileList><DbFile><Id>1</Id><Name>Äri õu</Name><File>f</File></DbFile></FileList>");
    // The encoders write no byte order mark unless asked, so the mark is put in front by hand: FF
    // FE for little endian, FE FF for big endian.
    QByteArray utf16le("\xFF\xFE");
    QStringEncoder le(QStringConverter::Utf16LE);
    utf16le += le.encode(text);
    QByteArray utf16be("\xFE\xFF");
    QStringEncoder be(QStringConverter::Utf16BE);
    utf16be += be.encode(text);
    QStringEncoder cp1252("windows-1252");
    const QByteArray plain1252 = cp1252.encode(text);
    // The last two have no mark and must be told apart by content. In Windows-1252 the Ä is the
    // single byte C4 followed by a plain r, which is not valid UTF-8, so those bytes cannot be
    // taken for the UTF-8 ones.
    for (const QByteArray &bytes : {utf16le, utf16be, plain1252, text.toUtf8()}) {
        const CompanyListRead read = parseCompanyList(bytes);
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        ASSERT_EQ(read.entries.size(), 1);
        EXPECT_EQ(read.entries.at(0).name, QStringLiteral("Äri õu"));
    }
}

TEST_F(CompanyList, OtherElementsAndChildrenAreSkipped)
{
    // Only a DbFile directly under the root is a company, and only its direct children are its
    // fields: the 9 inside Other and the 8 inside X are passed over, leaving id 2. File may come
    // before Id, and the missing Name reads as an empty string.
    const CompanyListRead read = parseCompanyList("<!-- c --><FileList><Other><DbFile><Id>9</Id></DbFile></Other>"
                                                  "<DbFile><X><Id>8</Id></X><File>b.db</File><Id>2</Id></DbFile></FileList>");
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    ASSERT_EQ(read.entries.size(), 1);
    EXPECT_EQ(read.entries.at(0), (CompanyEntry{QStringLiteral("2"), QString(), QStringLiteral("b.db")}));
}

TEST_F(CompanyList, NewNumberSkipsADatabaseAlreadyOnDisk)
{
    ASSERT_TRUE(writeBytes(kCompanyListFile, kTwoCompanies));
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0018.db"), "someone's books"));
    ASSERT_TRUE(writeBytes(QStringLiteral("mall.db"), databaseBytes(QStringLiteral("template"))));
    CompanyListEdit list;
    list.load();
    const int row = list.addRow(QStringLiteral("mall.db"));
    // The list alone would give 18 after 17, but a file of that name is on disk though no row
    // names it, so the number moves on to 19. Giving out 18 would put the template over books that
    // belong to someone.
    EXPECT_EQ(list.rows().at(row).file, QStringLiteral("Lodrek0019.db"));
    EXPECT_TRUE(list.save().warnings.isEmpty());
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0018.db")), QByteArray("someone's books"));
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0019.db")), databaseBytes(QStringLiteral("template")));
}

TEST_F(CompanyList, FailedCopyIsReportedAndNotListed)
{
    CompanyListEdit list;
    list.load();
    const int row = list.addRow(QStringLiteral("puudub.db"));
    list.setName(row, QStringLiteral("Uus"));
    const auto result = list.save();
    // A warning has two lines: which company file was not made, and under it the file at fault
    // with the reason. Here they name different files, the new one and the template that could not
    // be read.
    EXPECT_EQ(result.warnings,
              QStringList{companytext::copyFailed(QStringLiteral("Lodrek0001.db"))
                          + QStringLiteral("\nFaili puudub.db ei saanud lugeda: faili pole olemas")});
    // One failed copy does not stop the save. The list is still written, without the failed row,
    // so it does not name a file that was never made, while the row stays in memory.
    EXPECT_TRUE(result.listWritten);
    EXPECT_TRUE(readCompanyList().entries.isEmpty());
    EXPECT_EQ(list.rows().at(0).status, CompanyListEdit::New); // kept for another try
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Lodrek0001.db")));
}

// A new company's file (from a template, or a copy of a company) is written
// as every file is, synced and in place with its folder synced before the
// list names it; a write that fails names the file and the reason, leaves
// nothing behind, and the row stays new for another try.
TEST_F(CompanyList, CompanyFilesAreCopiedThroughTheWriter)
{
    ASSERT_TRUE(writeBytes(QStringLiteral("mall.db"), databaseBytes(QStringLiteral("template bytes"))));
    ASSERT_TRUE(QFile::setPermissions(QStringLiteral("mall.db"), QFile::ReadOwner)); // an installed template
    CompanyListEdit list;
    list.load();
    list.setName(list.addRow(QStringLiteral("mall.db")), QStringLiteral("Uus"));
    {
        // The watch lives in its own block so that its recording ends before the loop below sets
        // up another. Each of the four files goes through the same three steps, file synced,
        // renamed into place, folder synced, and one file is finished before the next begins.
        CommitSteps watch;
        EXPECT_TRUE(list.save().warnings.isEmpty());
        // The new company's name noted first, for the next start to remove
        // books a stop leaves unlisted. The copy checked whole is noted so
        // before the list names it.
        EXPECT_EQ(watch.steps,
                  (QStringList{QStringLiteral("SyncFile Lodrek_pooleli.txt"), QStringLiteral("Rename Lodrek_pooleli.txt"),
                               QStringLiteral("SyncFolder Lodrek_pooleli.txt"), QStringLiteral("SyncFile Lodrek0001.db"),
                               QStringLiteral("Rename Lodrek0001.db"), QStringLiteral("SyncFolder Lodrek0001.db"),
                               QStringLiteral("SyncFile Lodrek_kontroll.txt"), QStringLiteral("Rename Lodrek_kontroll.txt"),
                               QStringLiteral("SyncFolder Lodrek_kontroll.txt"), QStringLiteral("SyncFile Lodrek_dblist.xml"),
                               QStringLiteral("Rename Lodrek_dblist.xml"), QStringLiteral("SyncFolder Lodrek_dblist.xml")}));
    }
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db")), databaseBytes(QStringLiteral("template bytes")));
    // The template can only be read, and a copy that took over its permissions would leave the new
    // company with books nobody could write to.
    EXPECT_TRUE(QFileInfo(QStringLiteral("Lodrek0001.db")).isWritable());

    // The two steps fail on different sides of the rename: at SyncFile the copy does not yet have
    // its final name, at SyncFolder it already has. The second case therefore asks save to take a
    // file already in place away again.
    for (const CommitSteps::Step step : {CommitSteps::Step::SyncFile, CommitSteps::Step::SyncFolder}) {
        SCOPED_TRACE(CommitSteps::name(step).toStdString());
        const int copy = list.addCopy(0);
        const QString file = list.rows().at(copy).file;
        CommitSteps watch;
        watch.fail(step, ENOSPC, 1); // the copy's, after the note's
        const auto result = list.save();
        EXPECT_EQ(result.warnings,
                  QStringList{companytext::copyFailed(file)
                              + QStringLiteral("\nFaili %1 ei saanud kirjutada: kettal pole ruumi").arg(file)});
        EXPECT_EQ(list.rows().at(copy).status, CompanyListEdit::New);
        EXPECT_EQ(readCompanyList().entries.size(), 1);
        // Hidden and system entries are listed too, so a temporary file left behind would show.
        // The Lodrek_pooleli.txt note must also be gone by the time save returns, even from a save
        // that failed.
        EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{QStringLiteral("Lodrek0001.db"), kCompanyListFile, kBooksMarkFile, QStringLiteral("mall.db")}));
        // The failed row is still new and the next save would try it again, along with the row of
        // the next pass. Dropping it keeps one copy for each save, so the failure set above meets
        // the step it is meant for.
        list.removeRow(copy);
    }
}

// A journal a crash left beside a company file that is gone is no new
// company's: its number is passed over, the new company opens to its
// template's books, and the journal is left as it was.
TEST_F(CompanyList, NewCompanyIsNotGivenTheJournalOfAGoneFileOfItsName)
{
    // SQLite rolls a journal it finds beside a database back into that database. A new company
    // placed at Lodrek0001.db would get pages of the lost books written into it on first opening,
    // which is why a left journal alone is enough to take the number.
    makeCrashedCopy(QStringLiteral("orig.db"), 3000, QStringLiteral("Lodrek0001.db"));
    ASSERT_TRUE(QFile::remove(QStringLiteral("Lodrek0001.db")));
    const QByteArray journal = readBytes(QStringLiteral("Lodrek0001.db-journal"));
    CompanyListEdit list;
    list.load();
    const int row = list.addRow(templateDb());
    ASSERT_EQ(list.rows().at(row).file, QStringLiteral("Lodrek0002.db"));
    EXPECT_TRUE(list.save().warnings.isEmpty());
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db-journal")), journal);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Lodrek0002.db-journal")));
    // The check opens the books through SQLite, so anything wrongly played back would have
    // happened by the time the bytes are compared with the template below.
    EXPECT_EQ(scalarOf(QStringLiteral("Lodrek0002.db"), QStringLiteral("pragma integrity_check")).toString(),
              QStringLiteral("ok"));
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0002.db")), readBytes(templateDb()));
}

// Where a new company's file is not made, the message says why on its next
// line: its name (or a side file's) taken after the number was given, or
// the file it is a copy of gone. The row stays new; nothing else changes.
TEST_F(CompanyList, NewCompanyNotMadeSaysWhy)
{
    // The listed company has no file on disk. It serves as the source for the copy that must fail,
    // and it holds number 0001, so the new row is Lodrek0002.db in every case.
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Läinud"), QStringLiteral("Lodrek0001.db")}}));
    const specialfiles::NameTakers takers;
    ASSERT_TRUE(takers.isValid());
    // One way for a new company not to be made. The order of its two functions matters: add runs
    // while the name is free, then take occupies it. The other way round, addRow would see the
    // name taken and move on to the next number, and save would have nothing to fail on.
    struct Case {
        std::string what;
        std::function<int(CompanyListEdit &)> add; // the row added
        std::function<bool()> take;                // what then holds a name; false when it could not
        QString reason;
    };
    QList<Case> cases{
        {"a template that is gone", [](CompanyListEdit &list) { return list.addRow(QStringLiteral("puudub.db")); },
         [] { return true; }, QStringLiteral("Faili puudub.db ei saanud lugeda: faili pole olemas")},
        {"a copy of a company whose file is gone", [](CompanyListEdit &list) { return list.addCopy(0); }, [] { return true; },
         QStringLiteral("Faili Lodrek0001.db ei saanud lugeda: faili pole olemas")},
    };
    ASSERT_TRUE(writeBytes(QStringLiteral("mall.db"), databaseBytes(QStringLiteral("template bytes"))));
    // The file's own name and each of the three SQLite side names are tried with each kind of
    // holder. A held side name is enough to refuse the copy, and the reason names the held file,
    // such as Lodrek0002.db-wal, while the first line still names Lodrek0002.db.
    for (const char *side : {"", "-journal", "-wal", "-shm"})
        for (const specialfiles::NameTakers::Taker &taker : takers.all()) {
            const QString held = QStringLiteral("Lodrek0002.db") + QLatin1String(side);
            cases.append({"Lodrek0002.db" + std::string(side) + " taken by " + taker.what + " after the number was given",
                          [](CompanyListEdit &list) { return list.addRow(QStringLiteral("mall.db")); },
                          [held, make = taker.make] { return make(held); },
                          QStringLiteral("Faili %1 ei saanud kirjutada: nimi on juba võetud").arg(held)});
        }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CompanyListEdit list;
        ASSERT_EQ(list.load(), QString());
        const int row = c.add(list);
        ASSERT_EQ(list.rows().at(row).file, QStringLiteral("Lodrek0002.db"));
        ASSERT_TRUE(c.take());
        // Taken after the name is occupied, so the holder is part of the picture: the failed save
        // must neither remove nor change it, nor leave a note or a half-made copy of its own.
        const auto before = snapshot(dir());
        const auto result = list.save();
        EXPECT_EQ(result.warnings, QStringList{companytext::copyFailed(QStringLiteral("Lodrek0002.db")) + u'\n' + c.reason});
        EXPECT_EQ(list.rows().at(row).status, CompanyListEdit::New);
        EXPECT_EQ(snapshot(dir()), before);
        EXPECT_TRUE(takers.leftAlone());
        // Frees the names for the next case. std::remove takes away an empty folder as well as a
        // file, and a link rather than its target; names that were never taken just fail, so the
        // result is not looked at.
        for (const char *side : {"", "-journal", "-wal", "-shm"})
            std::remove(QFile::encodeName(QStringLiteral("Lodrek0002.db") + QLatin1String(side)).constData());
    }
}

TEST_F(CompanyList, CopyWithoutTemplateIsListedWithoutDatabase)
{
    CompanyListEdit list;
    list.load();
    // Row -1 means there is no company to copy. The row is still added, with no template, and save
    // then lists it without making a file and without a warning.
    const int row = list.addCopy(-1);
    EXPECT_EQ(list.rows().at(row).templateFile, QString());
    EXPECT_TRUE(list.save().warnings.isEmpty());
    ASSERT_EQ(readCompanyList().entries.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Lodrek0001.db")));
}

TEST_F(CompanyList, CopyOfACompanyCopiesItsDatabase)
{
    ASSERT_TRUE(writeBytes(kCompanyListFile, kTwoCompanies));
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek17.db"), databaseBytes(QStringLiteral("books of 17"))));
    CompanyListEdit list;
    list.load();
    // The argument is a row, not a company number: row 1 is the company with id 17, and its copy
    // gets the next number, 0018.
    list.addCopy(1);
    list.save();
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0018.db")), databaseBytes(QStringLiteral("books of 17")));
}

TEST_F(CompanyList, CopyFromAnUnsafeFileIsRefused)
{
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("../secret.db")}}));
    CompanyListEdit list;
    list.load();
    // The refusal comes at once and not at save: -1 is returned and no row is added, so a caller
    // must check the result before using it as a row.
    EXPECT_EQ(list.addCopy(0), -1);
    EXPECT_EQ(list.count(), 1);
}

TEST_F(CompanyList, DeletingFromTheMiddleKeepsTheOthersInOrder)
{
    QList<CompanyEntry> entries;
    for (int i = 1; i <= 3; ++i) {
        const QString id = QString::asprintf("%04d", i);
        entries.append({id, QStringLiteral("F") + id, companyFileName(id)});
        ASSERT_TRUE(writeBytes(companyFileName(id), id.toLatin1()));
    }
    ASSERT_TRUE(writeCompanyList(entries));
    CompanyListEdit list;
    list.load();
    // Row 1 is company 0002. Once save has deleted its file the row leaves the edited list too, so
    // the rows after it move up by one.
    list.markDeleted(1);
    const auto result = list.save();
    EXPECT_TRUE(result.warnings.isEmpty());
    EXPECT_EQ(readCompanyList().entries, (QList<CompanyEntry>{entries.at(0), entries.at(2)}));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Lodrek0002.db")));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("Lodrek0003.db")));
    EXPECT_EQ(list.count(), 2);
}

TEST_F(CompanyList, DeletingNeverTouchesAFileOutsideTheFolder)
{
    // The file really exists one level above the working folder, so a delete that followed
    // ../outside.db would succeed and be seen below.
    ASSERT_TRUE(writeBytes(QDir(root()).filePath(QStringLiteral("outside.db")), "not ours"));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("../outside.db")},
                                  {QStringLiteral("2"), QStringLiteral("y"), QStringLiteral("/etc/hostname")}}));
    CompanyListEdit list;
    list.load();
    list.markDeleted(0);
    list.markDeleted(1);
    const auto result = list.save();
    // These names are not tried at all, so there is no second line with a reason. The rows still
    // leave the list, unlike after a delete that was tried and failed, where the row is kept.
    EXPECT_EQ(result.warnings,
              (QStringList{companytext::unsafeName(QStringLiteral("../outside.db")),
                           companytext::unsafeName(QStringLiteral("/etc/hostname"))}));
    EXPECT_EQ(readBytes(QDir(root()).filePath(QStringLiteral("outside.db"))), QByteArray("not ours"));
    EXPECT_TRUE(readCompanyList().entries.isEmpty());
}

TEST_F(CompanyList, FailedDeleteKeepsTheRow)
{
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("Lodrek1.db")}}));
    // A folder of that name cannot be removed as a file.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("Lodrek1.db/inner")));
    // The inner folder keeps Lodrek1.db from being empty, so even a call that removes empty
    // folders as well as files fails on it.
    CompanyListEdit list;
    list.load();
    list.markDeleted(0);
    const auto result = list.save();
    EXPECT_EQ(result.warnings,
              QStringList{companytext::deleteFailed(QStringLiteral("Lodrek1.db"))
                          + QStringLiteral("\nFaili Lodrek1.db ei saanud kirjutada: see on kaust")});
    EXPECT_EQ(readCompanyList().entries.size(), 1);
    // The mark for deletion is taken back when the file could not be removed. The company stays
    // listed with its file, and deleting it again takes a new mark.
    EXPECT_EQ(list.rows().at(0).status, CompanyListEdit::Stored);
}

TEST_F(CompanyList, FailedListWriteIsReported)
{
    // The list is loaded while nothing stands in its place, so it does not count as damaged. Save
    // therefore gets as far as writing and reports a failed write; with the folder there before
    // load it would stop earlier, as a later test shows.
    CompanyListEdit list;
    list.load();
    list.addRow(QString());
    // A folder in the list's place cannot be replaced by the written file.
    ASSERT_TRUE(QDir().mkpath(kCompanyListFile + QStringLiteral("/inner")));
    const auto result = list.save();
    EXPECT_FALSE(result.listWritten);
    EXPECT_EQ(result.warnings,
              QStringList{companytext::listWriteFailed()
                          + QStringLiteral("\nFaili Lodrek_dblist.xml ei saanud kirjutada: see on kaust")});
    EXPECT_TRUE(QFileInfo(kCompanyListFile).isDir());
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 0); // no temporary file left
}

TEST_F(CompanyList, ListOnAFullDiskSaysWhichFileAndWhyAndStaysAsItWas)
{
    ASSERT_TRUE(writeBytes(kCompanyListFile, kTwoCompanies));
    CompanyListEdit list;
    ASSERT_EQ(list.load(), QString());
    list.setName(0, QStringLiteral("Alfa ja Beeta OÜ"));
    CompanyListEdit::SaveResult result;
    {
        // The limit holds only inside this block, so it is lifted before the checks read and write
        // anything. The result is declared outside for the same reason.
        FileSizeLimit full(100); // less than the list
        ASSERT_TRUE(full.isSet());
        result = list.save();
    }
    EXPECT_FALSE(result.listWritten);
    // The whole message is spelled out here, where other tests build its first line from
    // companytext, so a change of the wording itself shows up in this test.
    EXPECT_EQ(result.warnings,
              QStringList{QStringLiteral("Ettevõtete nimekirja ei õnnestunud salvestada\n"
                                         "Faili Lodrek_dblist.xml ei saanud kirjutada: fail on liiga suur")});
    // The new list is written under another name and renamed over the old one only when complete,
    // so a write that breaks off leaves the old bytes whole.
    EXPECT_EQ(readBytes(kCompanyListFile), kTwoCompanies);
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{kCompanyListFile});
}

TEST(TemplateList, ShippedListAndOrder)
{
    // The directory macro is joined to the text by the compiler, so the build must define it as a
    // string literal.
    const TemplateListRead shipped = readTemplateList(QStringLiteral(LODREK_TEMPLATE_DIR "/Lodrek_dbtlist.xml"));
    ASSERT_TRUE(shipped.ok()) << shipped.error.toStdString();
    ASSERT_FALSE(shipped.templates.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(LODREK_TEMPLATE_DIR "/") + shipped.templates.at(0).file));

    // Templates keep the order of the list, File may come before Name, and unknown elements are
    // passed over. An entry without a File is not dropped: it is kept with an empty file name.
    const TemplateListRead two =
        parseTemplateList("<?xml version=\"1.0\"?><TemplateList><DbTemplate><Name>Esimene</Name><File>a.db</File></DbTemplate>"
                          "<Other/><DbTemplate><File>b c.db</File><Name>Teine</Name><Extra>x</Extra></DbTemplate>"
                          "<DbTemplate><Name>Failita</Name></DbTemplate></TemplateList>");
    ASSERT_TRUE(two.ok()) << two.error.toStdString();
    EXPECT_EQ(two.templates,
              (QList<DbTemplate>{{QStringLiteral("Esimene"), QStringLiteral("a.db")},
                                 {QStringLiteral("Teine"), QStringLiteral("b c.db")},
                                 {QStringLiteral("Failita"), QString()}}));
    EXPECT_FALSE(parseTemplateList("<FileList/>").ok());
    EXPECT_TRUE(readTemplateList(QStringLiteral("/nonexistent/Lodrek_dbtlist.xml")).templates.isEmpty());
}

TEST_F(CompanyList, ListDamagedInItsSecondRowIsKeptAsideOnceBeforeTheSave)
{
    QByteArray three = companyListBytes({{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")},
                                         {QStringLiteral("0002"), QStringLiteral("Kaks"), QStringLiteral("Lodrek0002.db")},
                                         {QStringLiteral("0003"), QStringLiteral("Kolm"), QStringLiteral("Lodrek0003.db")}});
    // The closing tag is broken inside the second company, so the third, though intact, is never
    // reached. Both are then known only from the damaged file and from their books on disk.
    three.replace("<Name>Kaks</Name>", "<Name>Kaks</Nimi>");
    ASSERT_TRUE(writeBytes(kCompanyListFile, three));
    for (const char *db : {"Lodrek0001.db", "Lodrek0002.db", "Lodrek0003.db"})
        ASSERT_TRUE(writeBytes(QString::fromLatin1(db), db));

    CompanyListEdit list;
    EXPECT_FALSE(list.load().isEmpty());
    ASSERT_EQ(list.count(), 1); // every company before the damage is listed
    EXPECT_TRUE(list.damaged());
    const int added = list.addRow(QString());
    // Only 0001 was read, so the count alone would give 0002. The files of the two unread
    // companies hold 0002 and 0003, which makes 0004 the first free number.
    EXPECT_EQ(list.rows().at(added).file, QStringLiteral("Lodrek0004.db")); // the later companies' files are not reused

    const auto result = list.save();
    const QStringList kept = QDir().entryList({kCompanyListFile + QStringLiteral(".vigane-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Lodrek_dblist\\.xml\\.vigane-\\d{8}-\\d{6}$")).match(kept.at(0)).hasMatch());
    EXPECT_EQ(readBytes(kept.at(0)), three); // the companies after the damage are still named there
    EXPECT_EQ(result.warnings, QStringList{companytext::damagedListKept(kept.at(0))});
    EXPECT_TRUE(result.listWritten);
    const CompanyListRead now = readCompanyList();
    ASSERT_TRUE(now.ok());
    // The first company and the added one. The two that were not read are not in the new list,
    // which is why the damaged bytes must be kept before it is written.
    ASSERT_EQ(now.entries.size(), 2);
    EXPECT_EQ(now.entries.at(0).file, QStringLiteral("Lodrek0001.db"));
    for (const char *db : {"Lodrek0001.db", "Lodrek0002.db", "Lodrek0003.db"})
        EXPECT_EQ(readBytes(QString::fromLatin1(db)), QByteArray(db));

    // Told once: the next save keeps nothing more.
    EXPECT_FALSE(list.damaged());
    EXPECT_TRUE(list.save().warnings.isEmpty());
    EXPECT_EQ(QDir().entryList({kCompanyListFile + QStringLiteral(".vigane-*")}, QDir::Files).size(), 1);
}

// The list that did not read is kept under a name nothing holds: a link
// whose target is gone in the place of the name tried first moves it on,
// and stays as it was.
TEST_F(CompanyList, DamagedListIsKeptUnderANameNothingHolds)
{
    // The first company is complete and the text ends inside the second, so load gives one row and
    // an error.
    const QByteArray damaged = "<FileList><DbFile><Id>1</Id><File>Lodrek1.db</File></DbFile><DbFile>";
    ASSERT_TRUE(writeBytes(kCompanyListFile, damaged));
    CompanyListEdit list;
    EXPECT_FALSE(list.load().isEmpty());
    // Every name the save may try first within two minutes.
    const QString gone = QDir(root()).filePath(QStringLiteral("puudub"));
    const QDateTime now = QDateTime::currentDateTime();
    QStringList links;
    // The name kept carries the second of the save, which the test cannot know beforehand, so a
    // link is laid for each second from one before now to 120 after. A check that follows links
    // would find no file behind them and take such a name for free.
    for (int second = -1; second <= 120; ++second) {
        links << kCompanyListFile + QStringLiteral(".vigane-") + now.addSecs(second).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        ASSERT_TRUE(QFile::link(gone, links.last()));
    }
    const auto result = list.save();
    EXPECT_TRUE(result.listWritten);
    QStringList kept;
    for (const QFileInfo &f : QDir().entryInfoList({kCompanyListFile + QStringLiteral(".vigane-*")}, QDir::Files))
        if (!f.isSymLink())
            kept << f.fileName();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readBytes(kept.at(0)), damaged);
    EXPECT_EQ(result.warnings, QStringList{companytext::damagedListKept(kept.at(0))});
    for (const QString &link : std::as_const(links))
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), gone) << link.toStdString();
    // Writing through one of the links would have created its target, so its absence shows that
    // the damaged list went to a name of its own.
    EXPECT_FALSE(QFileInfo::exists(gone));
}

TEST_F(CompanyList, ListThatCannotBeKeptAsideIsNotWrittenOver)
{
    // A list that exists but does not read (here a folder in its place).
    ASSERT_TRUE(QDir().mkpath(kCompanyListFile + QStringLiteral("/inner")));
    CompanyListEdit list;
    EXPECT_EQ(list.load(), QStringLiteral("Faili Lodrek_dblist.xml ei saanud lugeda: see on kaust"));
    EXPECT_TRUE(list.damaged());
    list.addRow(QString());
    // Save has to read the old list to keep a copy of it, and cannot. It then gives up the write,
    // because replacing what it could not keep might lose companies; the reason is a failed read,
    // not a failed write.
    const auto result = list.save();
    EXPECT_FALSE(result.listWritten);
    EXPECT_EQ(
        result.warnings,
        QStringList{companytext::listWriteFailed() + QStringLiteral("\nFaili Lodrek_dblist.xml ei saanud lugeda: see on kaust")});
    EXPECT_TRUE(QFileInfo(kCompanyListFile).isDir());
}

TEST_F(CompanyList, DeletingOneOfTwoRowsNamingOneFileKeepsTheFileForTheOther)
{
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Esimene"), QStringLiteral("Lodrek0001.db")},
                                  {QStringLiteral("0002"), QStringLiteral("Teine"), QStringLiteral("Lodrek0001.db")}}));
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), "teise ettevõtte raamatud"));
    CompanyListEdit list;
    list.load();
    list.markDeleted(0);
    const auto result = list.save();
    // The row goes but the file stays, and the warning names the company that still uses it.
    // Deleting the file with the first row would take away the books of the second.
    EXPECT_EQ(result.warnings, QStringList{companytext::fileStillUsed(QStringLiteral("Lodrek0001.db"), QStringLiteral("Teine"))});
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db")), QByteArray("teise ettevõtte raamatud"));
    const CompanyListRead now = readCompanyList();
    ASSERT_EQ(now.entries.size(), 1);
    EXPECT_EQ(now.entries.at(0).name, QStringLiteral("Teine"));

    // The last row naming it deletes it.
    list.markDeleted(0);
    EXPECT_TRUE(list.save().warnings.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Lodrek0001.db")));
}

// A deleted company's books go whole: its journal, its log and the log's
// shared memory with its file; the other company's stay.
TEST_F(CompanyList, DeletedCompanyLeavesNoneOfItsSideFiles)
{
    // These are the names SQLite gives its side files: the database name with the ending added. A
    // journal left behind would also keep the number from being given to a new company.
    const QStringList sides{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")},
                                  {QStringLiteral("0002"), QStringLiteral("Kaks"), QStringLiteral("Lodrek0002.db")}}));
    for (const QString &file : {QStringLiteral("Lodrek0001.db"), QStringLiteral("Lodrek0002.db")}) {
        ASSERT_TRUE(writeBytes(file, "raamatud"));
        for (const QString &side : sides)
            ASSERT_TRUE(writeBytes(file + side, "pooleli"));
    }
    CompanyListEdit list;
    list.load();
    list.markDeleted(0);
    const auto result = list.save();
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Lodrek0001.db")));
    for (const QString &side : sides) {
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Lodrek0001.db") + side)) << side.toStdString();
        EXPECT_EQ(readBytes(QStringLiteral("Lodrek0002.db") + side), QByteArray("pooleli")) << side.toStdString();
    }
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0002.db")), QByteArray("raamatud"));
}

// The company list is no database: what holds the name of a "journal"
// beside it (a file, a pipe, a folder) is neither settled nor asked about,
// and the damaged list is kept aside as ever.
TEST_F(CompanyList, DamagedListIsKeptAsideWhateverIsNamedLikeItsJournal)
{
    const QByteArray damaged = "<FileList><DbFile><Id>1</Id><File>Lodrek1.db</File></DbFile><DbFile>";
    const QString journal = kCompanyListFile + QStringLiteral("-journal");
    // Each state is the text stateOf gives for that holder, so a single comparison after the save
    // tells whether the file kept its contents and the pipe or folder its kind.
    const struct {
        const char *what;
        std::function<bool()> make;
        QByteArray state;
    } holders[] = {
        {"a file", [&] { return writeBytes(journal, "mitte minu"); }, "mitte minu"},
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(journal).constData(), 0644) == 0; }, "<pipe>"},
        {"a folder", [&] { return QDir().mkdir(journal); }, "<folder>"},
    };
    // The kind is asked before anything is read, because opening a pipe for reading waits until
    // someone writes to it and the test would hang.
    const auto stateOf = [&journal] {
        const QFileInfo info(journal);
        return info.isDir() ? QByteArray("<folder>") : !info.isFile() ? QByteArray("<pipe>") : readBytes(journal);
    };
    for (const auto &holder : holders) {
        SCOPED_TRACE(holder.what);
        ASSERT_TRUE(writeBytes(kCompanyListFile, damaged));
        ASSERT_TRUE(holder.make());
        CompanyListEdit list;
        EXPECT_FALSE(list.load().isEmpty());
        const auto result = list.save();
        EXPECT_TRUE(result.listWritten);
        const QStringList kept = QDir().entryList({kCompanyListFile + QStringLiteral(".vigane-*")}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(readBytes(kept.at(0)), damaged);
        EXPECT_EQ(result.warnings, QStringList{companytext::damagedListKept(kept.at(0))});
        EXPECT_EQ(stateOf(), holder.state);
        // As it was for the next case.
        ASSERT_TRUE(QFile::remove(kept.at(0)));
        // std::remove takes the file, the pipe and the empty folder alike, where QFile::remove
        // would not take the folder. A holder left here would make the next case fail to set up
        // its own.
        ASSERT_EQ(std::remove(QFile::encodeName(journal).constData()), 0);
    }
}

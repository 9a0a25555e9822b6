/*
 * Drives the company selection window: adding from a template or as a copy, naming, deleting,
 * choosing, and its keyboard use. The tests write the company list and database files into the
 * working folder, queue the answers to the questions, act on the window, and then compare the
 * questions asked, the list read back from disk and the state of the open company. Answers must be
 * queued before the action, since the questions are asked within it. The template chooser and the
 * import window run modally inside a click, so they are handled by a zero timer set just before.
 */
#include "companies/templates.h"
#include "shell/companyopen.h"
#include "shell/importdbdlg.h"
#include "shell/orgselect.h"
#include "shell/templatesdlg.h"
#include "support/specialfiles.h"
#include "test_company_support.h"
#include "ui/messages.h"
#include "ui/uitest.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <sys/stat.h>

using namespace companytest;

namespace {

// Each test begins with one template, "Tühi", and no company list, so a test that needs companies
// writes the list itself before it makes the window.
class CompanySelect : public ShellFolder {
protected:
    void SetUp() override
    {
        // Goes first: the files below have relative names and belong in the folder the base class
        // prepares.
        ShellFolder::SetUp();
        ASSERT_TRUE(writeBytes(QStringLiteral("tyhi.db"), readBytes(templateDb())));
        ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek_dbtlist.xml"),
                               "<TemplateList><DbTemplate><Name>Tühi</Name><File>tyhi.db</File></DbTemplate></TemplateList>"));
    }

    // Answers the template chooser that the next action opens.
    static void chooseTemplateWhenAsked(int code)
    {
        // Fires in the chooser's own event loop, so this must be called before the click that
        // opens it. IDOK takes the row under the cursor, any other code rejects the chooser.
        QTimer::singleShot(0, [code] {
            auto *chooser = qobject_cast<OrgTemplateSelectDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            if (code == IDOK)
                chooser->Choose();
            else
                chooser->reject();
        });
    }

    // One company listed, "Vana", whose file holds "books".
    void listOldCompany()
    {
        // Not a database, only bytes to compare, so it suits tests that never open the company.
        ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), "books"));
        ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Vana"), QStringLiteral("Lodrek0001.db")}}));
    }

    static void typeName(OrgSelectDlg &dlg, const QString &name)
    {
        // Typing reaches the name only while a row is in edit. The old text is selected first, so
        // the new name replaces it.
        ASSERT_TRUE(dlg.gridCtrl.IsEdit());
        dlg.nameEdit.selectAll();
        QTest::keyClicks(&dlg.nameEdit, name);
    }
};

} // namespace

TEST_F(CompanySelect, AddFromTemplateNameSaveAndChoose)
{
    ScriptedDialogs dialogs;
    OrgSelectDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Vali ettevõte"));
    chooseTemplateWhenAsked(IDOK);
    dlg.addBtn.click();
    ASSERT_EQ(dlg.gridCtrl.GetCount(), 1);
    typeName(dlg, QStringLiteral("Uus & Co"));
    dialogs.answer(ScriptedDialogs::Yes); // "Kas salvestada muutused?"
    // Pressed while the new row is still in edit, so one click does it all: the question is asked,
    // the row saved, the company opened and the window accepted.
    dlg.selectBtn.click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Kas salvestada muutused?")});
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db")), readBytes(QStringLiteral("tyhi.db")));
    const CompanyListRead list = readCompanyList();
    ASSERT_EQ(list.entries.size(), 1);
    // Read back, the name has its plain "&", while the file itself holds "&amp;": the escaping
    // must be undone exactly once.
    EXPECT_EQ(list.entries.at(0),
              (CompanyEntry{QStringLiteral("0001"), QStringLiteral("Uus & Co"), QStringLiteral("Lodrek0001.db")}));
    EXPECT_TRUE(readBytes(kCompanyListFile).contains("<Name>Uus &amp; Co</Name>"));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(companyDb().isOpen());
    EXPECT_EQ(companyDbPath(), QStringLiteral("Lodrek0001.db"));
    EXPECT_EQ(companyName(), QStringLiteral("Uus & Co"));
    EXPECT_EQ(companyTitle(), QStringLiteral("Lodrek - Uus & Co"));
    EXPECT_FALSE(Params().slot(54).isEmpty());
}

namespace {

// What is at name, never followed: a link by its target, a pipe or a
// folder by its kind, a file by its bytes; "" when nothing is there.
QString nameState(const QString &name)
{
    struct stat st;
    // lstat looks at the name itself, so a link whose target is gone is still seen; stat would
    // report it as missing.
    if (::lstat(QFile::encodeName(name).constData(), &st) != 0)
        return {};
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link to ") + QFileInfo(name).symLinkTarget();
    // A pipe has to be told apart before the bytes are read, as opening one for reading would wait
    // for a writer.
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("pipe");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    // Hex keeps bytes that are no text comparable and printable.
    return QString::fromLatin1(readBytes(name).toHex());
}

} // namespace

// A new company takes the next number whose name nothing holds, nor the
// names of its side files: a link (its target there or gone), a pipe or a
// folder left there moves the number on, and stays as it was. Both ways a
// number is chosen: "Lisa" from a template and "Koopia" of a company.
TEST_F(CompanySelect, NewCompanyTakesTheNextNumberWhoseNamesNothingHolds)
{
    // The extra bytes at the end make company 1 differ from tyhi.db, so the two ways can't be
    // mistaken for each other when the new file is compared with its source.
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), readBytes(templateDb()) + "ühe raamatud"));
    const QList<CompanyEntry> one{{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")}};
    const specialfiles::NameTakers takers;
    ASSERT_TRUE(takers.isValid());
    const struct {
        const char *what;
        std::function<void(OrgSelectDlg &)> add;
        QString source; // the file the new company is a copy of
    } ways[] = {
        {"Lisa",
         [](OrgSelectDlg &dlg) {
             chooseTemplateWhenAsked(IDOK);
             dlg.addBtn.click();
         },
         QStringLiteral("tyhi.db")},
        {"Koopia",
         [](OrgSelectDlg &dlg) {
             // "Koopia" copies the company under the cursor, so the cursor is put on the only row
             // first.
             dlg.gridCtrl.SetCursor(0);
             dlg.addCopyBtn.click();
         },
         QStringLiteral("Lodrek0001.db")},
    };
    // Every way is tried with every one of the four names and every kind of holder. With "-wal",
    // for example, only Lodrek0002.db-wal is held while Lodrek0002.db itself is free, and number 2
    // must still be passed over.
    for (const auto &way : ways) {
        for (const char *side : {"", "-journal", "-wal", "-shm"}) {
            for (const specialfiles::NameTakers::Taker &taker : takers.all()) {
                SCOPED_TRACE(std::string(way.what) + ": Lodrek0002.db" + side + " held by " + taker.what);
                // The case before has saved company 3, so the list is put back to one company each
                // time.
                ASSERT_TRUE(writeCompanyList(one));
                const QString held = QStringLiteral("Lodrek0002.db") + QLatin1String(side);
                ASSERT_TRUE(taker.make(held));
                // Noted before the window is made, to be compared once the new company has been
                // saved.
                const QString holder = nameState(held);
                {
                    ScriptedDialogs dialogs;
                    OrgSelectDlg dlg;
                    way.add(dlg);
                    ASSERT_EQ(dlg.gridCtrl.GetCount(), 2);
                    // The highest listed number is 1, so 2 would be next; it is held, and the new
                    // row gets 3.
                    EXPECT_EQ(dlg.gridCtrl.Get(1, QStringLiteral("file")).toString(), QStringLiteral("Lodrek0003.db"));
                    typeName(dlg, QStringLiteral("Uus"));
                    dialogs.answer(ScriptedDialogs::Yes);
                    dlg.acceptBtn.click();
                    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Kas salvestada muutused?")});
                }
                // The source is compared by bytes: the template for "Lisa", company 1 with its
                // extra bytes for "Koopia".
                EXPECT_EQ(readBytes(QStringLiteral("Lodrek0003.db")), readBytes(way.source));
                EXPECT_EQ(
                    readCompanyList().entries,
                    (one
                     + QList<CompanyEntry>{{QStringLiteral("0003"), QStringLiteral("Uus"), QStringLiteral("Lodrek0003.db")}}));
                EXPECT_EQ(nameState(held), holder);
                EXPECT_TRUE(takers.leftAlone());
                // As it was for the next case.
                ASSERT_EQ(std::remove(QFile::encodeName(held).constData()), 0);
                // Left in place, this file would hold number 3 and send the next case on to 4.
                QFile::remove(QStringLiteral("Lodrek0003.db"));
            }
        }
    }
}

TEST_F(CompanySelect, CancelledChooserAddsNothing)
{
    ScriptedDialogs dialogs;
    OrgSelectDlg dlg;
    chooseTemplateWhenAsked(IDCANCEL);
    dlg.addBtn.click();
    EXPECT_EQ(dlg.gridCtrl.GetCount(), 0);
    // With nothing added, not even an empty list is written.
    EXPECT_FALSE(QFileInfo::exists(kCompanyListFile));
}

TEST_F(CompanySelect, NumbersContinueAfterTheHighestAndTheOpenRowHasTheCursor)
{
    // The second number is written without leading zeros: it is compared as a number, so 17 is the
    // highest and the next is 18, written in four digits as "0018". The gaps below 17 are not
    // filled.
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0003"), QStringLiteral("Kolm"), QStringLiteral("Lodrek0003.db")},
                                  {QStringLiteral("17"), QStringLiteral("Seitseteist"), QStringLiteral("Lodrek17.db")}}));
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek17.db"), readBytes(templateDb())));
    {
        ScriptedDialogs quiet;
        ASSERT_TRUE(OpenCompany(QStringLiteral("Lodrek17.db"), QStringLiteral("Seitseteist")));
    }
    ScriptedDialogs dialogs;
    OrgSelectDlg dlg;
    EXPECT_EQ(dlg.lastNo(), 17);
    // The window puts the cursor on the open company by itself. The copy made next is therefore of
    // Lodrek17.db, without any SetCursor here.
    EXPECT_EQ(dlg.gridCtrl.GetCursor(), 1);
    dlg.addCopyBtn.click();
    ASSERT_EQ(dlg.gridCtrl.GetCount(), 3);
    EXPECT_EQ(dlg.gridCtrl.Get(2, QStringLiteral("Nr")).toString(), QStringLiteral("0018"));
    EXPECT_EQ(dlg.gridCtrl.Get(2, QStringLiteral("file")).toString(), QStringLiteral("Lodrek0018.db"));
    typeName(dlg, QStringLiteral("Koopia"));
    dialogs.answer(ScriptedDialogs::Yes);
    dlg.acceptBtn.click();
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0018.db")), readBytes(QStringLiteral("Lodrek17.db")));
    EXPECT_EQ(readCompanyList().entries.size(), 3);
}

TEST_F(CompanySelect, CopyWithoutRowsGivesACompanyWithoutDatabase)
{
    ScriptedDialogs dialogs;
    OrgSelectDlg dlg;
    // With no row to copy from, a row is still added, but there is no file to go with it.
    dlg.addCopyBtn.click();
    typeName(dlg, QStringLiteral("Tyhjalt"));
    dialogs.answer(ScriptedDialogs::Yes);
    dlg.selectBtn.click();
    // The order matters: the row is saved first, and only then does opening find no database. The
    // company stays listed though it could not be opened.
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Kas salvestada muutused?"),
                           QStringLiteral("Sellist andmebaasi pole, ettevõtet ei vahetatud")}));
    EXPECT_EQ(readCompanyList().entries.size(), 1);
    EXPECT_FALSE(companyDb().isOpen());
}

TEST_F(CompanySelect, AnsweringNoDropsTheNewRow)
{
    ScriptedDialogs dialogs;
    OrgSelectDlg dlg;
    dlg.addCopyBtn.click();
    typeName(dlg, QStringLiteral("Ei"));
    dialogs.answer(ScriptedDialogs::No);
    dlg.acceptBtn.click();
    // A row that was never saved disappears altogether on No, while a saved one goes back to its
    // old name, as RenamingAskedAndSavedOrRevertedInPlace shows.
    EXPECT_EQ(dlg.gridCtrl.GetCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(kCompanyListFile));
}

TEST_F(CompanySelect, DeletingTheOpenCompanyClosesIt)
{
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), readBytes(templateDb())));
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0002.db"), readBytes(templateDb())));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")},
                                  {QStringLiteral("0002"), QStringLiteral("Kaks"), QStringLiteral("Lodrek0002.db")}}));
    {
        ScriptedDialogs quiet;
        ASSERT_TRUE(OpenCompany(QStringLiteral("Lodrek0001.db"), QStringLiteral("Üks")));
    }
    ScriptedDialogs dialogs;
    OrgSelectDlg dlg;
    // The open company has the cursor from the start, so the delete button acts on it.
    ASSERT_EQ(dlg.gridCtrl.GetCursor(), 0);
    // One Yes for the row and one for the company's data; both questions come within the click.
    dialogs.answer(ScriptedDialogs::Yes);
    dialogs.answer(ScriptedDialogs::Yes);
    dlg.deleteBtn.click();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Kas kustutada rida?"),
                           QStringLiteral("Oled ikka kindel, selle ettevõtte andmed kustutatakse!!!")}));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Lodrek0001.db")));
    // Everything that tells of the open company is cleared together: the connection, the path, the
    // name and the title.
    EXPECT_FALSE(companyDb().isOpen());
    EXPECT_TRUE(companyDbPath().isEmpty());
    EXPECT_TRUE(companyName().isEmpty());
    EXPECT_EQ(companyTitle(), programTitle());
    ASSERT_EQ(dlg.gridCtrl.GetCount(), 1);
    // The other company keeps its number 0002; the list is not numbered anew.
    EXPECT_EQ(readCompanyList().entries,
              (QList<CompanyEntry>{{QStringLiteral("0002"), QStringLiteral("Kaks"), QStringLiteral("Lodrek0002.db")}}));
}

TEST_F(CompanySelect, SecondNoKeepsTheCompany)
{
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), "books"));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")}}));
    ScriptedDialogs dialogs;
    OrgSelectDlg dlg;
    dlg.gridCtrl.SetCursor(0);
    dialogs.answer(ScriptedDialogs::Yes);
    // The first Yes alone deletes nothing: after No to the second question both the file and the
    // list entry are still there.
    dialogs.answer(ScriptedDialogs::No);
    dlg.deleteBtn.click();
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db")), QByteArray("books"));
    EXPECT_EQ(readCompanyList().entries.size(), 1);
}

TEST_F(CompanySelect, ChosenDatabaseThatDoesNotOpenLeavesNoCompanyOpen)
{
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), readBytes(templateDb())));
    // 4096 bytes of "x" exist and can be read but are no database, so this fails in opening and
    // not for a missing file.
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0002.db"), QByteArray(4096, 'x')));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Üks"), QStringLiteral("Lodrek0001.db")},
                                  {QStringLiteral("0002"), QStringLiteral("Katki"), QStringLiteral("Lodrek0002.db")}}));
    {
        ScriptedDialogs quiet;
        ASSERT_TRUE(OpenCompany(QStringLiteral("Lodrek0001.db"), QStringLiteral("Üks")));
    }
    ScriptedDialogs dialogs;
    OrgSelectDlg dlg;
    dlg.gridCtrl.SetCursor(1);
    dlg.Select();
    EXPECT_EQ(dialogs.texts(),
              QStringList{
                  QStringLiteral("Andmebaasi ei õnnestunud avada\nFaili Lodrek0002.db ei saanud lugeda: see ei ole andmebaas")});
    // Company 1, open until then, is not returned to: after the failed choice no company is open
    // and the title is the program's own.
    EXPECT_FALSE(companyDb().isOpen());
    EXPECT_TRUE(companyDbPath().isEmpty());
    EXPECT_TRUE(companyName().isEmpty());
    EXPECT_EQ(companyTitle(), programTitle());
}

TEST_F(CompanySelect, UnsafeListedFileIsNeitherOpenedNorDeleted)
{
    // A real database, so only the name with its "../" can be the reason for refusing it.
    ASSERT_TRUE(writeBytes(QDir(root()).filePath(QStringLiteral("outside.db")), readBytes(templateDb())));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("Väljas"), QStringLiteral("../outside.db")}}));
    ScriptedDialogs dialogs;
    {
        OrgSelectDlg dlg;
        dlg.gridCtrl.SetCursor(0);
        dlg.Select();
        EXPECT_EQ(dialogs.texts(), QStringList{companytext::unsafeName(QStringLiteral("../outside.db"))});
        EXPECT_FALSE(companyDb().isOpen());
    }
    dialogs.clear();
    OrgSelectDlg dlg;
    dlg.gridCtrl.SetCursor(0);
    // Both questions are given a Yes, so it is not a refused question that keeps the file outside
    // the folder.
    dialogs.answer(ScriptedDialogs::Yes);
    dialogs.answer(ScriptedDialogs::Yes);
    dlg.Delete();
    EXPECT_TRUE(QFileInfo::exists(QDir(root()).filePath(QStringLiteral("outside.db"))));
}

// A list that names a file the program keeps for itself as a company's is
// never opened as books.
TEST_F(CompanySelect, ListedProgramFileIsNotOpened)
{
    // The last name is in capitals, and is refused like the others.
    for (const QString &file : {kSettingsFile, kCompanyListFile, kTemplateListFile, QStringLiteral("LODREK.CFG")}) {
        SCOPED_TRACE(file.toStdString());
        // The company list itself is left out here because writeCompanyList writes that very file
        // next. The others are given real database bytes, so that they are refused by name and not
        // by content.
        if (file != kCompanyListFile) {
            ASSERT_TRUE(writeBytes(file, readBytes(templateDb())));
        }
        ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("Seaded"), file}}));
        ScriptedDialogs dialogs;
        OrgSelectDlg dlg;
        dlg.gridCtrl.SetCursor(0);
        dlg.Select();
        EXPECT_EQ(dialogs.texts(), QStringList{companytext::unsafeName(file)});
        EXPECT_FALSE(companyDb().isOpen());
    }
}

TEST_F(CompanySelect, BrokenListIsReportedWithTheRowsReadBeforeIt)
{
    // The first entry is complete though it has no name, and makes one row. The second is cut off
    // after its opening tag, which gives the one message.
    ASSERT_TRUE(writeBytes(kCompanyListFile, "<FileList><DbFile><Id>1</Id><File>a.db</File></DbFile><DbFile>"));
    ScriptedDialogs dialogs;
    OrgSelectDlg dlg;
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dlg.gridCtrl.GetCount(), 1);
}

TEST_F(CompanySelect, EscapeClosesAndCtrlTabJumps)
{
    ScriptedDialogs dialogs;
    OrgSelectDlg dlg;
    dlg.show();
    // hasFocus() is true only in the active window, so the window is made active before the focus
    // is checked.
    QApplication::setActiveWindow(&dlg);
    dlg.gridCtrl.setFocus();
    // Ctrl+Tab leaves the grid for the first button, and the same keys pressed there lead back.
    QTest::keyClick(&dlg.gridCtrl, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(dlg.addBtn.hasFocus());
    QTest::keyClick(&dlg.addBtn, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(dlg.gridCtrl.hasFocus());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
}

// From the keyboard alone: whenever the window becomes active the grid has
// the focus with its current row open, also after the import window opened
// with Space on "Impordi" was closed with Esc; the next Space is then typed
// into the name, and opens no second import.
TEST_F(CompanySelect, WheneverTheWindowIsActiveTheGridTakesTheKeys)
{
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Alfa"), QStringLiteral("Lodrek0001.db")},
                                  {QStringLiteral("0002"), QStringLiteral("Beeta"), QStringLiteral("Lodrek0002.db")}}));
    ScriptedDialogs dialogs;
    OrgSelectDlg dlg;
    ASSERT_TRUE(showActive(dlg));
    // All three must hold: a row in edit, the right row, and the keyboard focus in its name field.
    // The grid could have its row open while the keys went elsewhere.
    const auto typingName = [&dlg](int row) {
        return dlg.gridCtrl.IsEdit() && dlg.gridCtrl.GetCursor() == row && QApplication::focusWidget() == &dlg.nameEdit;
    };
    ASSERT_TRUE(typingName(0));
    // No target is named: the key goes to whatever has the focus, as from a real keyboard, so a
    // lost focus shows up in the next check.
    keyToFocus(Qt::Key_Down);
    ASSERT_TRUE(typingName(1));

    keyToFocus(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), &dlg.addBtn);
    // Five Tabs lead from the add button to the import button; a button added or moved between
    // them changes this number.
    for (int i = 0; i < 5; ++i)
        keyToFocus(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &dlg.importBtn);
    int imports = 0;
    // Set before Space is pressed, as the import window runs modally inside that key press.
    QTimer::singleShot(0, [&imports] {
        auto *import = qobject_cast<ImportDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(import, nullptr);
        ++imports;
        ASSERT_TRUE(showActive(*import));
        keyToFocus(Qt::Key_Escape);
    });
    keyToFocus(Qt::Key_Space);
    EXPECT_EQ(imports, 1);
    // This is the focus the window keeps for itself, which can be asked even while another window
    // is active. The application's focus is checked below, once this window is active again.
    EXPECT_EQ(dlg.focusWidget(), &dlg.nameEdit);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    ASSERT_TRUE(typingName(1));
    keyToFocus(Qt::Key_Space);
    EXPECT_EQ(imports, 1);
    // The space is added after "Beeta" and does not replace it, so the name was not left selected
    // when the focus came back.
    EXPECT_EQ(dlg.nameEdit.text(), QStringLiteral("Beeta "));
    EXPECT_EQ(dialogs.count(), 0) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

// The current row opens by itself whenever the window is active: one Esc
// closes the window, as it opens and after Down or Ctrl+Tab there and back;
// a name typed and not taken goes with it, unasked and unsaved.
TEST_F(CompanySelect, OneEscClosesWhateverRowIsOpenAndWhateverItHolds)
{
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Alfa"), QStringLiteral("Lodrek0001.db")},
                                  {QStringLiteral("0002"), QStringLiteral("Beeta"), QStringLiteral("Lodrek0002.db")}}));
    ScriptedDialogs dialogs;
    // Each case gives the keys pressed before the one Esc. Ctrl+Tab is there twice: once out of
    // the grid and once back.
    const struct {
        const char *name;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    } cases[] = {
        {"as it opens", {}},
        {"after Down", {{Qt::Key_Down, Qt::NoModifier}}},
        {"after Ctrl+Tab there and back", {{Qt::Key_Tab, Qt::ControlModifier}, {Qt::Key_Tab, Qt::ControlModifier}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, as Esc has closed the one before.
        OrgSelectDlg dlg;
        ASSERT_TRUE(showActive(dlg));
        for (const auto &[key, mods] : c.keys)
            keyToFocus(key, mods);
        ASSERT_TRUE(dlg.gridCtrl.IsEdit());
        ASSERT_EQ(QApplication::focusWidget(), &dlg.nameEdit);
        keyToFocus(Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
    }

    OrgSelectDlg dlg;
    ASSERT_TRUE(showActive(dlg));
    typeName(dlg, QStringLiteral("Gamma"));
    keyToFocus(Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    // Row 0 was in edit, so a saved "Gamma" would stand here in place of "Alfa".
    EXPECT_EQ(readCompanyList().entries.at(0).name, QStringLiteral("Alfa"));
    EXPECT_EQ(dialogs.count(), 0) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(CompanySelect, RenamingAskedAndSavedOrRevertedInPlace)
{
    listOldCompany();
    ScriptedDialogs dialogs;
    OrgSelectDlg dlg;
    dlg.gridCtrl.SetCursor(0);
    ASSERT_TRUE(dlg.gridCtrl.StartEdit());
    typeName(dlg, QStringLiteral("Ei salvesta"));
    dialogs.answer(ScriptedDialogs::No);
    dlg.acceptBtn.click();
    // No puts the old name back in the grid as well as leaving it on disk. The row also leaves
    // edit, so it is opened again below.
    EXPECT_EQ(dlg.gridCtrl.Get(0, QStringLiteral("name")).toString(), QStringLiteral("Vana"));
    EXPECT_EQ(readCompanyList().entries.at(0).name, QStringLiteral("Vana"));

    ASSERT_TRUE(dlg.gridCtrl.StartEdit());
    typeName(dlg, QStringLiteral("Uus nimi"));
    // Cancel is neither of the other two: nothing is saved or put back, and the typed name waits
    // in the open row until the next accept saves it with Yes.
    dialogs.answer(ScriptedDialogs::Cancel);
    dlg.acceptBtn.click();
    EXPECT_TRUE(dlg.gridCtrl.IsEdit()); // the row stays in edit
    dialogs.answer(ScriptedDialogs::Yes);
    dlg.acceptBtn.click();
    EXPECT_FALSE(dlg.gridCtrl.IsEdit());
    EXPECT_EQ(readCompanyList().entries.at(0).name, QStringLiteral("Uus nimi"));
    // Renaming changes the list alone; the database file keeps its name and bytes.
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db")), QByteArray("books"));

    // Unchanged, nothing is asked.
    dialogs.clear();
    ASSERT_TRUE(dlg.gridCtrl.StartEdit());
    // The row was opened but its text left as it was, so it is accepted without a question.
    dlg.acceptBtn.click();
    EXPECT_EQ(dialogs.count(), 0);
}

// A company name longer than its cell takes is refused whole when pasted, as
// every limited field refuses it, never cut and saved so.
TEST_F(CompanySelect, LongerNamePastedIsRefusedWhole)
{
    listOldCompany();
    ScriptedDialogs dialogs;
    OrgSelectDlg dlg;
    dlg.gridCtrl.SetCursor(0);
    ASSERT_TRUE(dlg.gridCtrl.StartEdit());
    // The longest name the cell takes: 50 characters, checked on the next line so that an edit of
    // the text can't quietly move the border.
    const QString fifty = QStringLiteral("Alfa Beeta Gamma Delta Epsilon OÜ Tallinna filiaal").left(50);
    ASSERT_EQ(fifty.size(), 50);
    const auto paste = [&dlg](const QString &name) {
        // The old name is selected, so a paste that was taken would replace it. After the refused
        // one "Vana" is still there whole.
        dlg.nameEdit.selectAll();
        QGuiApplication::clipboard()->setText(name);
        QTest::keyClick(&dlg.nameEdit, Qt::Key_V, Qt::ControlModifier);
    };
    // 50 characters and 8 more make 58. A field that cut the text would now hold the first 50.
    paste(fifty + QStringLiteral(" ja veel"));
    EXPECT_EQ(dlg.nameEdit.text(), QStringLiteral("Vana"));
    paste(fifty);
    EXPECT_EQ(dlg.nameEdit.text(), fifty);
    dialogs.answer(ScriptedDialogs::Yes);
    dlg.acceptBtn.click();
    EXPECT_EQ(readCompanyList().entries.at(0).name, fifty);
    // The clipboard outlives the window, so it is emptied for the tests that follow.
    QGuiApplication::clipboard()->clear();
}

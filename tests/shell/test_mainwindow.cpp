/*
 * Starts and ends the shell's main window and checks what passes between runs through the settings
 * file and the company database. The constructor reads Lodrek.cfg, opens the company named there
 * and takes over the placement; the destructor writes the settings back. So a test prepares the
 * file first, keeps the window in an inner block and reads the file after it. Where dialogs are
 * followed, ScriptedDialogs is made before the window, since warnings come from the constructor
 * and the destructor. Params() and the zoom numerators outlive a window and have to be reset
 * between uses.
 */
#include "data/frame.h"
#include "shellfixture.h"
#include "shell/mainwindow.h"
#include "support/filesizelimit.h"
#include "support/tempcompany.h"
#include "ui/anchorlayout.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/anchorlayout_fortests.h"

#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QtEndian>
#include <limits>
#include <memory>

namespace {

const QString kCfg = QStringLiteral("Lodrek.cfg");

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

SettingsRecord readCfg()
{
    SettingsRecord r(57);
    EXPECT_TRUE(frame::loadSettingsFile(kCfg, r, frame::ParamsSkippedSlot));
    return r;
}

// Names a company in slots 1 and 2 and leaves slot 0, the placement, unset. A failed ASSERT leaves
// only this helper; the calling test goes on.
void writeCfg(const QString &dbFile, const QString &name)
{
    SettingsRecord r(57);
    r.setSlot(1, dbFile);
    r.setSlot(2, name);
    ASSERT_TRUE(frame::saveSettingsFile(kCfg, r, frame::ParamsSkippedSlot));
}

// The frame: "data", payload, "end\0", count of the bytes before the count.
void expectFramed(const QByteArray &bytes)
{
    // Twelve bytes are the two marks and the count with no payload: 4 + 4 + 4. This check comes
    // first because the reads below reach back eight bytes from the end. In a file of 68 bytes the
    // end mark starts at 60 and the count is 64.
    ASSERT_GE(bytes.size(), 12);
    EXPECT_TRUE(bytes.startsWith("data"));
    EXPECT_EQ(bytes.mid(bytes.size() - 8, 4), QByteArray("end\0", 4));
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + bytes.size() - 4), quint32(bytes.size() - 4));
}

using MainWindowTest = ShellTest;

// The forms' zoom of the standard font the window's 720 x 520 is made for.
struct StandardFontZoom {
    // The numerators are not tied to a window, so the window must be made while this object lives.
    // The destructor puts 0, 0 back even when an ASSERT leaves the test early.
    StandardFontZoom() { anchorlayout::setZoomNumerators(99, 13); }
    ~StandardFontZoom() { anchorlayout::setZoomNumerators(0, 0); }
    StandardFontZoom(const StandardFontZoom &) = delete;
    StandardFontZoom &operator=(const StandardFontZoom &) = delete;
};

} // namespace

TEST_F(MainWindowTest, FirstStartInAnEmptyFolder)
{
    StandardFontZoom zoom;
    ScriptedDialogs dialogs;
    {
        Lodrek w;
        EXPECT_EQ(w.windowTitle(), "Lodrek");
        EXPECT_EQ(w.size(), QSize(720, 520));
        EXPECT_EQ(dialogs.count(), 0);
        EXPECT_FALSE(QFile::exists(kCfg)); // read, not written, at start

        // No company: selection runs at once, over a page whose four page
        // buttons are off; cancelling it leaves them off.
        int selections = 0;
        bool pageButtonsOff = false;
        setCompanySelector([&](QWidget *) {
            ++selections;
            MainPage *page = w.mainPage();
            pageButtonsOff = page && !page->docsButton.isEnabled() && !page->listsButton.isEnabled()
                && !page->reportsButton.isEnabled() && !page->actionsButton.isEnabled() && page->orgSelButton.isEnabled()
                && page->helpButton.isEnabled() && page->closeButton.isEnabled();
            // The click waits for the event loop, so it reaches the page after this callback has
            // returned; closing the page lets RunMainPage return.
            QTimer::singleShot(0, &w, [&w] { w.mainPage()->closeButton.click(); });
        });
        w.OpenMain();
        w.RunMainPage();
        EXPECT_EQ(selections, 1);
        EXPECT_TRUE(pageButtonsOff);
        EXPECT_EQ(w.windowTitle(), "Lodrek");
    }
    const QByteArray bytes = readAll(kCfg);
    expectFramed(bytes);
    const SettingsRecord cfg = readCfg();
    EXPECT_FALSE(cfg.slot(0).isEmpty()); // placement
    EXPECT_TRUE(cfg.slot(1).isEmpty());
    EXPECT_TRUE(cfg.slot(2).isEmpty());
}

TEST_F(MainWindowTest, SettingsNamingAMissingDatabaseWarnAndAreEmptiedAtExit)
{
    writeCfg(QStringLiteral("Lodrek0007.db"), QStringLiteral("Kadunud OÜ"));
    ScriptedDialogs dialogs;
    {
        Lodrek w;
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("Andmebaasi ei õnnestunud avada\n"
                                             "Faili Lodrek0007.db ei saanud lugeda: faili pole olemas")});
        EXPECT_EQ(w.windowTitle(), "Lodrek");
        EXPECT_TRUE(companyDbPath().isEmpty());
        EXPECT_TRUE(companyName().isEmpty());
    }
    // The names that could not be opened are gone from the file, so the next start has no company
    // to warn about.
    const SettingsRecord cfg = readCfg();
    EXPECT_TRUE(cfg.slot(1).isEmpty());
    EXPECT_TRUE(cfg.slot(2).isEmpty());
    EXPECT_EQ(dialogs.count(), 1);
}

TEST_F(MainWindowTest, ReopensTheLastCompanyAndStoresItsSettingsAtExit)
{
    TempCompany c;
    ASSERT_TRUE(c.ok());
    writeCfg(c.path(), QStringLiteral("Näidis OÜ"));
    ScriptedDialogs dialogs;
    {
        Lodrek w;
        EXPECT_EQ(dialogs.count(), 0);
        EXPECT_EQ(w.windowTitle(), "Lodrek - Näidis OÜ");
        EXPECT_EQ(companyDbPath(), c.path());
        bool selected = false;
        setCompanySelector([&](QWidget *) { selected = true; });
        // Queued before the main page runs, this fires inside RunMainPage's event loop; without
        // the close() in it the call would not return.
        QTimer::singleShot(0, &w, [&w] {
            EXPECT_TRUE(w.mainPage()->docsButton.isEnabled());
            w.close(); // the window's close box ends the program like "Välju"
        });
        w.OpenMain();
        w.RunMainPage();
        EXPECT_FALSE(selected);
        // Set after the main page has ended but before the window is destroyed, which is when the
        // slot goes into the company's PARAMSLOCAL table.
        ParamsLocal().setSlot(21, QStringLiteral("pearaamat"));
    }
    EXPECT_EQ(c.scalar("select count(*) from PARAMSLOCAL where ID = 1").toInt(), 1);
    const SettingsRecord cfg = readCfg();
    EXPECT_EQ(cfg.slot(1), c.path());
    EXPECT_EQ(cfg.slot(2), "Näidis OÜ");
}

// Books removed, or replaced by another file, while the program has them
// open: the settings stored in them at exit are not written, and the user
// reads what happened to the file, not that rights are missing.
TEST_F(MainWindowTest, BooksRemovedOrReplacedWhileOpenAreNamedSoAtExit)
{
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        TempCompany c;
        ASSERT_TRUE(c.ok());
        writeCfg(c.path(), QStringLiteral("Näidis OÜ"));
        ScriptedDialogs dialogs;
        {
            Lodrek w;
            ASSERT_EQ(companyDbPath(), c.path());
            ParamsLocal().setSlot(21, QStringLiteral("pearaamat"));
            const QString other = c.path() + QStringLiteral(".teine");
            // The copy has to be taken before the original is removed. Its bytes are the same as
            // the original's, so the expected message cannot come from comparing content; only the
            // file itself is another one.
            if (replaced) {
                ASSERT_TRUE(QFile::copy(c.path(), other));
            }
            ASSERT_TRUE(QFile::remove(c.path()));
            if (replaced) {
                ASSERT_TRUE(QFile::rename(other, c.path()));
            }
        }
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("[* Andmebaasi %1 ei saanud kasutada: fail on vahepeal kustutatud "
                                             "või teisega asendatud]")
                                  .arg(c.path())});
        closeCompanyDb();
    }
}

TEST_F(MainWindowTest, DamagedOrEmptySettingsFileLoadsAsEmptySettingsSilently)
{
    // The first literal is split so that the escape \x03 does not take the letters a, b and c as
    // further hex digits. Its 4 + 1 + 3 = 8 bytes have the right start but no end mark.
    const QByteArray files[] = {
        QByteArray("data\x03"
                   "abc",
                   8), // cut short
        QByteArray("garbage that is not a settings file"),
        frame::storeSettings(SettingsRecord(57), frame::ParamsSkippedSlot), // the 68-byte empty file
    };
    ASSERT_EQ(files[2].size(), 68);
    for (const QByteArray &bytes : files) {
        {
            QFile f(kCfg);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // Params() keeps its slots from round to round, so values left by the previous window
        // could hide what this file loads.
        Params().clear();
        StandardFontZoom zoom;
        ScriptedDialogs dialogs;
        {
            Lodrek w;
            EXPECT_EQ(dialogs.count(), 0);
            EXPECT_EQ(w.size(), QSize(720, 520));
            EXPECT_TRUE(companyDbPath().isEmpty());
        }
        expectFramed(readAll(kCfg)); // rewritten whole at exit
    }
}

// A font wider than the standard one zooms the forms: the first window grows
// with them, so the main page's "Välju" is not cut off behind a scroll bar.
TEST_F(MainWindowTest, FirstWindowHoldsTheMainPageAtAWiderFont)
{
    anchorlayout::setZoomNumerators(124, 14);
    {
        Lodrek w;
        // Zoomed like the forms, within the screen with its frame.
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        // Multiplying before dividing keeps the zoom: 720 * 124 / 99 gives 901 and 520 * 14 / 13
        // gives 560. With the integer division first, both factors would be 1 and the size would
        // stay 720 x 520.
        const QSize zoomed(720 * 124 / 99, 520 * 14 / 13);
        EXPECT_EQ(w.height(), zoomed.height());
        EXPECT_LE(w.width(), std::min(zoomed.width(), screen.width()));
        // The width may fall up to 20 short, which leaves room for the frame: a screen 1920 wide
        // allows 881 to 901, one 800 wide allows 780 to 800.
        EXPECT_GE(w.width(), std::min(zoomed.width(), screen.width()) - 20);
        setCompanySelector([&](QWidget *) {
            QTimer::singleShot(0, &w, [&w] {
                MainPage *page = w.mainPage();
                // The button's own position is relative to its parent, so mapTo turns it into
                // window coordinates before it is compared with w.rect().
                const QRect close(page->closeButton.mapTo(&w, QPoint(0, 0)), page->closeButton.size());
                EXPECT_TRUE(w.rect().contains(close));
                EXPECT_FALSE(w.host()->horizontalScrollBar()->isVisible());
                page->closeButton.click();
            });
        });
        w.OpenMain();
        w.RunMainPage();
    }
    anchorlayout::setZoomNumerators(0, 0);
}

TEST_F(MainWindowTest, FailedStoreOfCompanySettingsIsShownAndTheSettingsFileStillWritten)
{
    // The company opens, but its settings cannot be written.
    TempCompany c;
    // Both triggers are needed so that the store fails whether it adds the row or changes a
    // present one. Reading still works, so the company opens without a dialog.
    ASSERT_TRUE(c.execAll({"create trigger NOINSERT before insert on PARAMSLOCAL begin select raise(abort, 'keelatud'); end",
                           "create trigger NOUPDATE before update on PARAMSLOCAL begin select raise(abort, 'keelatud'); end"}));
    writeCfg(c.path(), QStringLiteral("Katki"));
    ScriptedDialogs dialogs;
    {
        Lodrek w;
        EXPECT_EQ(dialogs.count(), 0);
    }
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.shown().at(0).kind, ShownDialog::Warning);
    EXPECT_TRUE(dialogs.lastText().startsWith("[* "));
    EXPECT_EQ(readCfg().slot(1), c.path());
}

TEST_F(MainWindowTest, SettingsFileNotWrittenAtExitIsShownWithTheFileAndTheReason)
{
    writeCfg(QString(), QString());
    const QByteArray earlier = readAll(kCfg);
    ScriptedDialogs dialogs;
    auto w = std::make_unique<Lodrek>();
    EXPECT_EQ(dialogs.count(), 0);
    {
        // Even an empty settings file takes 68 bytes, so a limit of 32 stops the write before it
        // is complete.
        FileSizeLimit full(32); // less than the settings file
        ASSERT_TRUE(full.isSet());
        w.reset();
    }
    ASSERT_EQ(dialogs.texts(), QStringList{QStringLiteral("Faili Lodrek.cfg ei saanud kirjutada: fail on liiga suur")});
    EXPECT_EQ(dialogs.shown().at(0).kind, ShownDialog::Warning);
    EXPECT_EQ(readAll(kCfg), earlier);
}

TEST_F(MainWindowTest, PlacementComesBackAndSlot28IsNeverStored)
{
    Params().setSlot(28, QStringLiteral("ei salvestata"));
    Params().setSlot(40, QStringLiteral("põhivara liigid"));
    {
        Lodrek w;
        w.setGeometry(30, 40, 700, 600);
    }
    // Empties the shared record, so what the second window finds can only come from the file.
    Params().clear();
    {
        Lodrek w;
        EXPECT_EQ(w.geometry(), QRect(30, 40, 700, 600));
        EXPECT_TRUE(Params().slot(28).isEmpty());
        EXPECT_EQ(Params().slot(40), "põhivara liigid");
    }
}

// A settings file whose placement has a corner at the edge of the numbers
// (damaged, or written by hand) is left out, as any placement that does not
// read: the window opens as it would without one, nothing overflows.
TEST_F(MainWindowTest, PlacementWithACornerOutOfAnyScreensReachIsLeftOut)
{
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    constexpr qint32 kMin = std::numeric_limits<qint32>::min();
    // Besides the limits of the type, kMax - 100 is a corner that fits while its right edge, 800
    // further, would overflow. The last two, -16777217 and 16777216, are far inside the type's
    // range and must be refused all the same.
    const struct {
        qint32 x, y;
    } corners[] = {{kMax, 0}, {0, kMax}, {kMax - 100, kMax - 100}, {kMin, 0}, {0, kMin}, {-(1 << 24) - 1, 0}, {(1 << 24), 0}};
    for (const auto &c : corners) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const QString text = frame::storeAsString([&](FrameWriter &w) {
            w.int32(c.x);
            w.int32(c.y);
            w.int32(800);
            w.int32(600);
            w.boolean(false);
        });
        Lodrek w;
        const QRect before = w.geometry();
        EXPECT_FALSE(w.applyPlacement(text));
        EXPECT_EQ(w.geometry(), before);
    }
}

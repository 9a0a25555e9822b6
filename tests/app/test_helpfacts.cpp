/*
 * Holds help topics against live windows: each test builds a dialog, collects the bold terms of
 * its topic's HTML and compares them with the grid's captions or with key names. The fixture opens
 * a temporary company database before the test body runs and closes it afterwards. It also
 * installs a help handler that records topic ids, so a test can press F1 and see which topic was
 * asked for. Topic names go through helpTopicId, and the resulting id serves to look up the text
 * and, where F1 is pressed, to check the request.
 */
#include "data/globals.h"
#include "help/helptopics.h"
#include "masterdata/dialogs/accountdlg.h"
#include "masterdata/dialogs/balancedlg.h"
#include "masterdata/dialogs/bankdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/dialogs/taxdlg.h"
#include "shell/orgselect.h"
#include "ui/reportdlg.h"
#include "support/tempcompany.h"
#include "ui/help.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The help a screen opens with F1 tells the truth about that screen: it names
// the columns the screen shows and the keys it takes, as the screen has them.

namespace {

QString topicHtml(const QString &id)
{
    // An unknown id gives an empty string, so a missing topic shows up in the callers as empty
    // text or as no bold names.
    const HelpTopic *t = findHelpTopic(id);
    return t ? helpTopicText(*t) : QString();
}

// The names a topic sets in bold (fields, columns, buttons, keys); a bold
// "A, B" or "A / B" names each.
QSet<QString> boldNames(const QString &html)
{
    // Matches only bold text with no tag nested inside it, since the capture stops at the first
    // "<".
    static const QRegularExpression bold(QStringLiteral("<b>([^<]*)</b>"));
    static const QRegularExpression separator(QStringLiteral(", | / "));
    QSet<QString> names;
    for (auto it = bold.globalMatch(html); it.hasNext();) {
        // The whole term is kept beside its parts, so a caption that itself contains ", " or " / "
        // can still match. "<b>Ctrl+F, F1</b>" yields "Ctrl+F, F1", "Ctrl+F" and "F1".
        const QString term = it.next().captured(1).trimmed();
        names.insert(term);
        for (const QString &part : term.split(separator, Qt::SkipEmptyParts))
            names.insert(part.trimmed());
    }
    return names;
}

// Opens a company for the editors to load from, and records the topics F1 asks for.
class HelpFacts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here skips the test body, but TearDown still runs.
        ASSERT_TRUE(company.ok());
        ASSERT_TRUE(openCompanyDb(company.path()));
        // The handler captures this fixture, so it must not outlive it; TearDown takes it out
        // again.
        setHelpHandler([this](const QString &id) { opened << id; });
    }
    void TearDown() override
    {
        setHelpHandler(nullptr);
        closeCompanyDb();
    }
    // Hands the key straight to the panel's own handler, without focus or an event loop, and
    // returns whether the panel took it.
    static bool press(xParentCtrl &panel, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                      const QString &text = QString())
    {
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        return panel.Key(&e);
    }
    TempCompany company;
    QStringList opened;
};

} // namespace

TEST_F(HelpFacts, EveryListEditorsTopicNamesTheColumnsOfItsGrid)
{
    // Each editor is built in its own turn of the loop and destroyed at the end of it. BalanceDlg
    // stands behind three topics, told apart by the letter it is given.
    const struct {
        const char *topic;
        std::function<std::unique_ptr<ListEditor>()> make;
    } cases[] = {
        {"Kontoplaan", [] { return std::make_unique<AccountDlg>(); }},
        {"Bilansiread", [] { return std::make_unique<BalanceDlg>(QStringLiteral("B")); }},
        {"Kasumiread", [] { return std::make_unique<BalanceDlg>(QStringLiteral("P")); }},
        {"Rahavooread", [] { return std::make_unique<BalanceDlg>(QStringLiteral("C")); }},
        {"Artiklid", [] { return std::make_unique<ItemDlg>(); }},
        {"Kliendid", [] { return std::make_unique<ClientDlg>(); }},
        {"Osakonnad", [] { return std::make_unique<DepartmentDlg>(); }},
        {"Projektid", [] { return std::make_unique<ProjectDlg>(); }},
        {"Maksud", [] { return std::make_unique<TaxDlg>(); }},
        {"Pangakontod", [] { return std::make_unique<BankDlg>(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.topic);
        const std::unique_ptr<ListEditor> editor = c.make();
        const QString id = helpTopicId(QString::fromLatin1(c.topic));
        // Emptied for each editor, so the comparison below demands exactly one request, made by
        // this editor's F1.
        opened.clear();
        EXPECT_TRUE(press(*editor, Qt::Key_F1));
        EXPECT_EQ(opened, QStringList{id});
        const QString html = topicHtml(id);
        // Ends the whole test, so the cases after a missing topic are not tried.
        ASSERT_FALSE(html.isEmpty());
        const QSet<QString> named = boldNames(html);
        GridCtrl &grid = editor->gridCtrl;
        int shown = 0;
        for (int i = 0; i < grid.GetColumnCount(); ++i) {
            const GridColumn &column = grid.Column(i);
            // A column of zero width counts as not shown even if it is not flagged hidden, and one
            // without a caption has no name to look for.
            if (column.IsHidden() || column.GetWidth() == 0 || column.Caption().isEmpty())
                continue;
            ++shown;
            EXPECT_TRUE(named.contains(column.Caption())) << "column " << column.Caption().toStdString();
        }
        // Without this, a grid with no visible captions would pass the loop above unchecked.
        EXPECT_GT(shown, 1);
        // The keys every list takes.
        for (const char *key : {"Ctrl+Tab", "Ctrl+F", "F1", "Esc"})
            EXPECT_TRUE(named.contains(QString::fromLatin1(key))) << key;
    }
}

TEST_F(HelpFacts, ReportWindowTopicNamesTheKeysTheWindowTakes)
{
    ReportDlg dlg;
    dlg.Setup();
    // The text goes into the key event beside the key code, as typing would supply it for "+", "-"
    // and "0".
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char *text;
        const char *name; // as the topic's key table names it
    } keys[] = {
        {Qt::Key_PageUp, Qt::NoModifier, "", "Page Up"}, {Qt::Key_PageDown, Qt::NoModifier, "", "Page Down"},
        {Qt::Key_Home, Qt::NoModifier, "", "Home"},      {Qt::Key_End, Qt::NoModifier, "", "End"},
        {Qt::Key_Plus, Qt::NoModifier, "+", "+"},        {Qt::Key_Minus, Qt::NoModifier, "-", "-"},
        {Qt::Key_0, Qt::NoModifier, "0", "0"},           {Qt::Key_Tab, Qt::ControlModifier, "", "Ctrl+Tab"},
        {Qt::Key_F1, Qt::NoModifier, "", "F1"},          {Qt::Key_Escape, Qt::NoModifier, "", "Esc"},
    };
    const QString id = helpTopicId(QStringLiteral("Aruanne"));
    const QSet<QString> named = boldNames(topicHtml(id));
    for (const auto &k : keys) {
        SCOPED_TRACE(k.name);
        EXPECT_TRUE(press(dlg, k.key, k.mods, QString::fromLatin1(k.text)));
        EXPECT_TRUE(named.contains(QString::fromUtf8(k.name)));
    }
    // The list is not cleared between keys, so the whole run of ten presses must ask for help
    // exactly once, with this topic.
    EXPECT_EQ(opened, QStringList{id});
}

// A topic names no column its window does not show: a column the grid keeps
// hidden ("Nr" of the company list) is no column to the user.
TEST_F(HelpFacts, NoTopicNamesAColumnItsWindowDoesNotShow)
{
    const struct {
        const char *topic;
        std::function<std::unique_ptr<QWidget>()> make;
        // make returns a plain QWidget, so each row brings its own way to the grid. The
        // static_cast is valid only while both lambdas of a row name the same class.
        GridCtrl &(*grid)(QWidget &);
    } cases[] = {
        {"Valiettevote", [] { return std::make_unique<OrgSelectDlg>(); },
         [](QWidget &w) -> GridCtrl & { return static_cast<OrgSelectDlg &>(w).gridCtrl; }},
        {"Kontoplaan", [] { return std::make_unique<AccountDlg>(); },
         [](QWidget &w) -> GridCtrl & { return static_cast<AccountDlg &>(w).gridCtrl; }},
        {"Kliendid", [] { return std::make_unique<ClientDlg>(); },
         [](QWidget &w) -> GridCtrl & { return static_cast<ClientDlg &>(w).gridCtrl; }},
        {"Artiklid", [] { return std::make_unique<ItemDlg>(); },
         [](QWidget &w) -> GridCtrl & { return static_cast<ItemDlg &>(w).gridCtrl; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.topic);
        const std::unique_ptr<QWidget> window = c.make();
        const QSet<QString> named = boldNames(topicHtml(helpTopicId(QString::fromLatin1(c.topic))));
        // With no bold names at all, the checks for hidden columns would pass without proving
        // anything.
        ASSERT_FALSE(named.isEmpty());
        GridCtrl &grid = c.grid(*window);
        // Visible captions are gathered in a pass of their own before hidden ones are judged. If a
        // hidden and a visible column were both called "Nr", the topic could rightly name it,
        // wherever the two stand in the grid.
        QSet<QString> shown;
        for (int i = 0; i < grid.GetColumnCount(); ++i) {
            const GridColumn &column = grid.Column(i);
            if (!column.IsHidden() && column.GetWidth() > 0)
                shown.insert(column.Caption());
        }
        for (int i = 0; i < grid.GetColumnCount(); ++i) {
            const GridColumn &column = grid.Column(i);
            if (!column.Caption().isEmpty() && !shown.contains(column.Caption())) {
                EXPECT_FALSE(named.contains(column.Caption())) << "hidden column " << column.Caption().toStdString();
            }
        }
        // The columns the window shows are named.
        for (const QString &caption : shown)
            EXPECT_TRUE(named.contains(caption)) << "column " << caption.toStdString();
    }
}

/*
 * Holds the help's topic table, contents tree and topic texts to one another. Table names and
 * titles are compared with fixed values, and the tree and the links are resolved through
 * findHelpTopic, the lookup that most of the tests share. The link tests read the HTML of
 * helpTopicText through helpTopicLinks, whose own contract is pinned by the last test. Several
 * counts and tree positions are fixed numbers, so adding, removing or moving a topic means
 * changing them here too.
 */
#include "help/helptopics.h"
#include "ui/help.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Lets QTextDocument resolve tags and entities, then simplified() turns line breaks and runs of
// spaces into single spaces. A phrase that is wrapped or partly styled in the HTML can therefore
// still be matched as one string.
QString plainText(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText().simplified();
}

TEST(HelpTopics, EveryTopicHasItsNameTitleAndAText)
{
    const auto &topics = helpTopics();
    // An exact count, so a topic added or lost by accident fails here.
    ASSERT_EQ(topics.size(), 57);
    QSet<QString> names;
    for (const HelpTopic &t : topics) {
        SCOPED_TRACE(t.name.toStdString());
        EXPECT_TRUE(t.name.endsWith(QStringLiteral("$et-ee")));
        EXPECT_FALSE(t.title.isEmpty());
        EXPECT_EQ(t.id(), QStringLiteral("topic://Lodrek/app/") + t.name);
        EXPECT_FALSE(names.contains(t.name)) << "names are unique";
        names.insert(t.name);

        const QString html = helpTopicText(t);
        // Being an ASSERT, this ends the whole test at the first topic without a text; the topics
        // after it are not looked at.
        ASSERT_FALSE(html.isEmpty()) << "the text resource is missing";
        const QString text = plainText(html);
        EXPECT_TRUE(text.startsWith(t.title)) << "a topic opens with its title";
        // The title is taken off the length first, so a long title cannot stand in for content.
        EXPECT_GT(text.size() - t.title.size(), 200) << "a topic says something real";
    }
}

TEST(HelpTopics, TitlesAreThoseOfTheTopicTable)
{
    const struct {
        const char *name;
        const char *title;
    } cases[] = {
        {"Alustamine$et-ee", "Programmi kasutamise alustamine"},
        {"Dokumendidostmyyk$et-ee", "Ostu- ja müügidokumendid"},
        {"Artikliteandmetearvutus$et-ee", "Arvuta artiklite andmed"},
        {"Kassamakse$et-ee", "Kassa väljaminek"},
        {"Kandenr$et-ee", "Kande numbrid"},
        {"Kasumiread$et-ee", "Kasumiaruande read"},
        {"Rahavooread$et-ee", "Rahavoogude aruande read"},
        {"Rahavood$et-ee", "Rahavoogude aruanne"},
        {"Maksudr$et-ee", "Maksude aruanne"},
        {"Lodrek$et-ee", "Lodrek juhend"},
        {"Info$et-ee", "Programmi info"},
        {"Ettevote$et-ee", "Ettevõte"},
        {"Aruanne$et-ee", "Aruanne"},
        // Plain titles where a paragraph style's name once showed.
        {"Pohivaraliik$et-ee", "Põhivara liik"},
        {"Kasutustingimused$et-ee", "Tarkvara kasutustingimused"},
    };
    for (const auto &c : cases) {
        const HelpTopic *t = findHelpTopic(QString::fromUtf8(c.name));
        // Must stop the test, as the next line reads through the pointer.
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->title, QString::fromUtf8(c.title));
    }
    for (const HelpTopic &t : helpTopics())
        EXPECT_NE(t.title, QStringLiteral("Heading1")) << t.name.toStdString();
}

TEST(HelpTopics, FindAcceptsIdsNamesAndLinkForms)
{
    const HelpTopic *byId = findHelpTopic(QStringLiteral("topic://Lodrek/app/Kontoplaan$et-ee"));
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->name, QStringLiteral("Kontoplaan$et-ee"));
    // Compares pointers, not contents: every accepted form has to lead to the very same table
    // entry, so the lookup may not hand out copies.
    EXPECT_EQ(findHelpTopic(QStringLiteral("Kontoplaan$et-ee")), byId);
    EXPECT_EQ(findHelpTopic(QStringLiteral("topic://lodrek/app/Kontoplaan$et-ee")), byId)
        << "a link comes back with its host in lower case";
    // The name goes in without its $et-ee ending, and the id made from it must still find the
    // entry.
    EXPECT_EQ(findHelpTopic(helpTopicId(QStringLiteral("Kontoplaan"))), byId);

    EXPECT_EQ(findHelpTopic(QString()), nullptr);
    EXPECT_EQ(findHelpTopic(QStringLiteral("topic://Lodrek/app/")), nullptr);
    // Only the host part of an id may differ in case, as the lower-case lodrek above does; the
    // topic's name may not.
    EXPECT_EQ(findHelpTopic(QStringLiteral("topic://Lodrek/app/kontoplaan$et-ee")), nullptr) << "names are exact";
    EXPECT_EQ(findHelpTopic(QStringLiteral("topic://Lodrek/app/Puudub$et-ee")), nullptr);
    EXPECT_EQ(helpContentsId(), QStringLiteral("topic://Lodrek/app/Sisukord$et-ee"));
}

TEST(HelpTopics, EveryLinkLeadsToATopic)
{
    for (const HelpTopic &t : helpTopics()) {
        const QString html = helpTopicText(t);
        for (const QString &link : helpTopicLinks(html))
            EXPECT_NE(findHelpTopic(link), nullptr) << t.name.toStdString() << " links to " << link.toStdString();
        // No link leaves the help.
        static const QRegularExpression anyHref(QStringLiteral(R"re(href\s*=\s*"([^"]*)")re"));
        // helpTopicLinks passes over addresses that are not topics, so the loop above would not
        // notice a web link. Here the matched href values are checked themselves.
        for (auto it = anyHref.globalMatch(html); it.hasNext();)
            EXPECT_TRUE(it.next().captured(1).startsWith(QStringLiteral("topic://Lodrek/app/"))) << t.name.toStdString();
    }
}

TEST(HelpTopics, TreeHasItsFortySevenEntriesInOrder)
{
    const auto &tree = helpTree();
    // Asserted before the fixed positions below are read, so tree[44] is in range.
    ASSERT_EQ(tree.size(), 47);
    EXPECT_EQ(tree.first().topicName, QStringLiteral("Sisukord$et-ee"));
    EXPECT_EQ(tree.first().level, 1);
    EXPECT_EQ(tree.last().topicName, QStringLiteral("Kasutustingimused$et-ee"));
    EXPECT_EQ(tree.last().title, QStringLiteral("Tarkvara kasutustingimused"));
    int roots = 0;
    for (const HelpTreeEntry &e : tree) {
        SCOPED_TRACE(e.topicName.toStdString());
        EXPECT_TRUE(e.level == 1 || e.level == 2);
        // The comparison adds 1 for a level 1 entry and 0 otherwise; 9 roots of 47 entries leave
        // 38 at level 2.
        roots += e.level == 1;
        EXPECT_NE(findHelpTopic(e.id()), nullptr) << "every tree entry has its topic";
    }
    EXPECT_EQ(roots, 9);
    // Spot checks of titles that differ from the topic's own.
    EXPECT_EQ(tree[4].title, QStringLiteral("Dokumendid"));
    // The tree has titles of its own: this entry reads "Dokumendid", while the topic's title is
    // "Ostu- ja müügidokumendid".
    EXPECT_EQ(tree[4].topicName, QStringLiteral("Dokumendidostmyyk$et-ee"));
    EXPECT_EQ(tree[34].title, QStringLiteral("Maksud"));
    EXPECT_EQ(tree[34].topicName, QStringLiteral("Maksudr$et-ee"));
    EXPECT_EQ(tree[1].level, 1); // Alustamine
    EXPECT_EQ(tree[3].level, 2); // Dokumentide nimekiri, under Dokumendid
    EXPECT_EQ(tree[44].topicName, QStringLiteral("Valiettevote$et-ee"));
    EXPECT_EQ(tree[44].level, 1);
}

TEST(HelpTopics, EveryTopicIsReachableFromTheTree)
{
    // Walks the links breadth first from the tree's entries. The queue mixes plain names from the
    // tree with full ids from the links, which works because findHelpTopic takes both; seen holds
    // names only, so both forms count as one topic.
    QSet<QString> seen;
    QStringList queue;
    for (const HelpTreeEntry &e : helpTree())
        queue.append(e.topicName);
    while (!queue.isEmpty()) {
        const HelpTopic *t = findHelpTopic(queue.takeFirst());
        // Skipping topics already seen is what ends the walk when topics link to each other in a
        // circle. A link without a topic is passed over, as EveryLinkLeadsToATopic reports those.
        if (!t || seen.contains(t->name))
            continue;
        seen.insert(t->name);
        queue.append(helpTopicLinks(helpTopicText(*t)));
    }
    for (const HelpTopic &t : helpTopics())
        EXPECT_TRUE(seen.contains(t.name)) << t.name.toStdString() << " cannot be reached";
}

TEST(HelpTopics, ProgramInformationNamesVersionAndLicences)
{
    const QString text = plainText(helpTopicText(*findHelpTopic(QStringLiteral("Info$et-ee"))));
    for (const char *needle :
         {"1.0.0", "Qt 6", "LGPLv3", "SQLite", "public domain", "zlib", "libzip", "BSD-3-Clause", "GoogleTest"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(needle))) << needle;
}

TEST(HelpTopics, LinksAreCollectedOnceInOrder)
{
    // Four links in, two out: B comes first, the http address is left out, A is found although its
    // tag and attribute are in capitals, and the second B is dropped. The result B, A shows the
    // order of first appearance, not an alphabetical one.
    const QString html =
        QStringLiteral(R"(<a href="topic://Lodrek/app/B$et-ee">b</a> <a href="http://example.com">x</a>)"
                       R"(<A HREF="topic://Lodrek/app/A$et-ee">a</A> <a href="topic://Lodrek/app/B$et-ee">b</a>)");
    EXPECT_EQ(helpTopicLinks(html),
              (QStringList{QStringLiteral("topic://Lodrek/app/B$et-ee"), QStringLiteral("topic://Lodrek/app/A$et-ee")}));
    EXPECT_TRUE(helpTopicLinks(QString()).isEmpty());
}

} // namespace

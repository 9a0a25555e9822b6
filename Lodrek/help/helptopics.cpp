/*
 * Keeps the built-in help as two fixed tables, one of topics and one of contents entries, and
 * turns names and link ids into topics and their HTML text. A caller gives an id from a tree
 * entry, a link or helpContentsId() to findHelpTopic and passes the topic found to helpTopicText,
 * which reads it from the resources. The tables are joined only by the topic name with its suffix,
 * so a name has to be spelled alike in both. Both are built on first use and stay unchanged
 * afterwards.
 */
#include "help/helptopics.h"

#include "ui/help.h"

#include <QFile>
#include <QRegularExpression>

// The topic texts sit in a static library: register them before the first read
// (the linker may drop the automatic registration).
static void initHelpResources()
{
    static const bool done = [] {
        // The macro declares a function of the global namespace, which is why this helper stands
        // outside the unnamed namespace below.
        Q_INIT_RESOURCE(helptopics);
        return true;
    }();
    (void)done;
}

namespace {

// Part of a topic's name but not of its resource path: Bilanss is named "Bilanss$et-ee" and read
// from ":/help/Bilanss.html".
const QString kSuffix = QStringLiteral("$et-ee");

HelpTopic topic(const char *name, const char *title)
{
    const QString n = QString::fromUtf8(name);
    return {n + kSuffix, QString::fromUtf8(title), QStringLiteral(":/help/%1.html").arg(n)};
}

} // namespace

QString HelpTopic::id() const { return kHelpTopicPrefix + name; }
QString HelpTreeEntry::id() const { return kHelpTopicPrefix + topicName; }

QString helpContentsId() { return helpTopicId(QStringLiteral("Sisukord")); }

const QList<HelpTopic> &helpTopics()
{
    // Built at the first call, when kSuffix has to exist already, so the static initialisers of
    // another source file must not call this. findHelpTopic hands out pointers into the list,
    // which hold because it is never changed.
    static const QList<HelpTopic> topics = {
        topic("Alustamine", "Programmi kasutamise alustamine"),
        topic("Artiklid", "Artiklid"),
        topic("Artiklitealgsaldod", "Artiklite algsaldod"),
        topic("Artikliteandmetearvutus", "Arvuta artiklite andmed"),
        topic("Aruanded", "Aruanded"),
        topic("Aruanne", "Aruanne"),
        topic("Arvetereskontro", "Arvete reskontro"),
        topic("Bilansiread", "Bilansiread"),
        topic("Bilanss", "Bilanss"),
        topic("Dokumendid", "Dokumendid"),
        topic("Dokumendidostmyyk", "Ostu- ja müügidokumendid"),
        topic("Dokumentidenimekiri", "Dokumentide nimekiri"),
        topic("Ettevote", "Ettevõte"),
        topic("Import", "Import"),
        topic("Info", "Programmi info"),
        topic("Kaibeandmik", "Käibeandmik"),
        topic("Kandenr", "Kande numbrid"),
        topic("Kandenumber", "Kandenumber"),
        topic("Kassalaekumine", "Kassa laekumine"),
        topic("Kassamakse", "Kassa väljaminek"),
        topic("Kassaraamat", "Kassaraamat"),
        topic("Kasumiaruanne", "Kasumiaruanne"),
        topic("Kasumiread", "Kasumiaruande read"),
        topic("Kasutamine", "Programmi kasutamine"),
        // The style name "Heading1" once stood in for the titles of these three.
        topic("Kasutustingimused", "Tarkvara kasutustingimused"),
        topic("Kliendid", "Kliendid"),
        topic("Kontodealgsaldod", "Kontode algsaldod"),
        topic("Kontoplaan", "Kontoplaan"),
        topic("Laohindadearvutus", "Laohindade arvutus"),
        topic("Laokaive", "Lao käive"),
        topic("Laoseis", "Laoseis"),
        topic("Lodrek", "Lodrek juhend"),
        topic("Maksedokumendid", "Maksedokumendid"),
        topic("Maksud", "Maksud"),
        topic("Maksudr", "Maksude aruanne"),
        topic("Mall", "Andmebaaside maketid"),
        topic("Memoriaalorder", "Memoriaalorder"),
        topic("Nimekirjad", "Nimekirjad"),
        topic("Osakonnad", "Osakonnad"),
        topic("Paevaraamat", "Päevaraamat"),
        topic("Pangakontod", "Pangakontod"),
        topic("Pearaamat", "Pearaamat"),
        topic("Perioodisulgemine", "Perioodi sulgemine"),
        topic("Pohivara", "Põhivara"),
        topic("Pohivarakulum", "Põhivara kulum"),
        topic("Pohivaraliik", "Põhivara liik"),
        topic("Pohivaraseis", "Põhivara seis"),
        topic("Projektid", "Projektid"),
        topic("Rahavood", "Rahavoogude aruanne"),
        topic("Rahavooread", "Rahavoogude aruande read"),
        topic("Raport", "Raport"),
        topic("Report", "Report"),
        topic("Sepamakse", "SEPA makse"),
        topic("Sisukord", "Sisukord"),
        topic("Toimingud", "Toimingud"),
        topic("Valiettevote", "Vali ettevõte"),
        topic("Varukoopia", "Varukoopia"),
    };
    return topics;
}

const HelpTopic *findHelpTopic(const QString &idOrName)
{
    QString name = idOrName.trimmed();
    // A link comes back from the text view with its host in lower case.
    if (name.startsWith(kHelpTopicPrefix, Qt::CaseInsensitive))
        name = name.mid(kHelpTopicPrefix.size());
    if (name.isEmpty())
        return nullptr;
    for (const HelpTopic &t : helpTopics())
        if (t.name == name)
            return &t;
    return nullptr;
}

QString helpTopicText(const HelpTopic &t)
{
    initHelpResources();
    QFile f(t.resource);
    // A resource that can't be opened and an empty one look the same to the caller: both give an
    // empty string.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

QStringList helpTopicLinks(const QString &html)
{
    // Takes double-quoted values only, in either case of letters and with optional spaces around
    // the equals sign: HREF = "x" matches, href='x' does not.
    static const QRegularExpression href(QStringLiteral(R"re(href\s*=\s*"([^"]*)")re"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList ids;
    for (const QRegularExpressionMatch &link : href.globalMatch(html)) {
        const QString target = link.captured(1);
        // Other targets, such as web addresses, are dropped. Ids are kept as written, prefix
        // included, ready for findHelpTopic; duplicates are compared exactly, so two ids differing
        // in case both stay.
        if (target.startsWith(kHelpTopicPrefix, Qt::CaseInsensitive) && !ids.contains(target))
            ids.append(target);
    }
    return ids;
}

const QList<HelpTreeEntry> &helpTree()
{
    // The suffix is added here so that the entry matches the name topic() builds. Titles are the
    // tree's own and may differ from the topic's: Bilansiread is shown as "Bilansi read".
    auto e = [](int level, const char *title, const char *name) {
        return HelpTreeEntry{level, QString::fromUtf8(title), QString::fromUtf8(name) + kSuffix};
    };
    // Moving a level 1 line regroups the entries around it. Two entries are titled Maksud, and
    // only their topic names, Maksud and Maksudr, tell them apart. A topic need not appear here:
    // Import has no entry and is found by its id or name.
    static const QList<HelpTreeEntry> tree = {
        e(1, "Sisukord", "Sisukord"),
        e(1, "Alustamine", "Alustamine"),
        e(1, "Dokumendid", "Dokumendid"),
        e(2, "Dokumentide nimekiri", "Dokumentidenimekiri"),
        e(2, "Dokumendid", "Dokumendidostmyyk"),
        e(2, "Maksedokumendid", "Maksedokumendid"),
        e(2, "Memoriaalorder", "Memoriaalorder"),
        e(2, "Perioodi sulgemine", "Perioodisulgemine"),
        e(2, "Põhivara kulum", "Pohivarakulum"),
        e(1, "Nimekirjad", "Nimekirjad"),
        e(2, "Kontoplaan", "Kontoplaan"),
        e(2, "Bilansi read", "Bilansiread"),
        e(2, "Kasumi read", "Kasumiread"),
        e(2, "Rahavoogude read", "Rahavooread"),
        e(2, "Artiklid", "Artiklid"),
        e(2, "Kliendid", "Kliendid"),
        e(2, "Osakonnad", "Osakonnad"),
        e(2, "Projektid", "Projektid"),
        e(2, "Põhivara", "Pohivara"),
        e(2, "Põhivara liik", "Pohivaraliik"),
        e(2, "Maksud", "Maksud"),
        e(2, "Pangakontod", "Pangakontod"),
        e(1, "Aruanded", "Aruanded"),
        e(2, "Käibeandmik", "Kaibeandmik"),
        e(2, "Bilanss", "Bilanss"),
        e(2, "Kasumiaruanne", "Kasumiaruanne"),
        e(2, "Päevaraamat", "Paevaraamat"),
        e(2, "Arvete reskontro", "Arvetereskontro"),
        e(2, "Kassaraamat", "Kassaraamat"),
        e(2, "Pearaamat", "Pearaamat"),
        e(2, "Laoseis", "Laoseis"),
        e(2, "Lao käive", "Laokaive"),
        e(2, "Põhivara seis", "Pohivaraseis"),
        e(2, "Rahavood", "Rahavood"),
        e(2, "Maksud", "Maksudr"),
        e(1, "Toimingud", "Toimingud"),
        e(2, "Ettevõte", "Ettevote"),
        e(2, "Artiklite algsaldod", "Artiklitealgsaldod"),
        e(2, "Artiklite andmete arvutus", "Artikliteandmetearvutus"),
        e(2, "Laohindade arvutus", "Laohindadearvutus"),
        e(2, "Kandenumber", "Kandenumber"),
        e(2, "Kontode algsaldod", "Kontodealgsaldod"),
        e(2, "SEPA makse", "Sepamakse"),
        e(2, "Varukoopia", "Varukoopia"),
        e(1, "Vali ettevõte", "Valiettevote"),
        e(1, "Programmi info", "Info"),
        e(1, "Tarkvara kasutustingimused", "Kasutustingimused"),
    };
    return tree;
}

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The built-in help: 57 topics, each an HTML text in the resources, known by
// its name ("Kontoplaan$et-ee") and reached by its id
// ("topic://Lodrek/app/Kontoplaan$et-ee").

struct HelpTopic {
    QString name;     // "Kontoplaan$et-ee"
    QString title;    // shown as the help window's title
    QString resource; // ":/help/Kontoplaan.html"
    QString id() const;
};

// Every topic, in name order.
const QList<HelpTopic> &helpTopics();

// The topic of an id or a name; ids are also accepted in the form a link
// comes back in ("topic://lodrek/app/..."). Null when there is none.
const HelpTopic *findHelpTopic(const QString &idOrName);

// The topic's HTML text; empty when its resource is missing.
QString helpTopicText(const HelpTopic &topic);

// The topic ids an HTML text links to, in order of appearance, each once.
QStringList helpTopicLinks(const QString &html);

// The id of the table of contents, opened for an empty topic.
QString helpContentsId();

// The help window's topic tree: roots at level 1, each level 2 entry under
// the level 1 entry before it.
struct HelpTreeEntry {
    int level;
    QString title;
    QString topicName;
    QString id() const;
};
const QList<HelpTreeEntry> &helpTree();

#pragma once

#include <QString>
#include <functional>

// Opening a help topic. Every dialog's help button and F1 call ShowHelpTopic
// with its topic id ("topic://Lodrek/app/<name>$et-ee"); the help window of
// the shell registers itself as the handler at start-up.
inline const QString kHelpTopicPrefix = QStringLiteral("topic://Lodrek/app/");

using HelpHandler = std::function<void(const QString &topicId)>;
void setHelpHandler(HelpHandler handler);
void ShowHelpTopic(const QString &topicId);
// The full id of a topic name: "Kontoplaan" -> "topic://Lodrek/app/Kontoplaan$et-ee".
QString helpTopicId(const QString &name);

/*
 * Routes help requests to one replaceable handler; while none is set, they do nothing.
 */
#include "ui/help.h"

namespace {
HelpHandler &handler()
{
    // Built on first use, whatever the static initialisation order.
    static HelpHandler h;
    return h;
}
} // namespace

void setHelpHandler(HelpHandler h) { handler() = std::move(h); }

void ShowHelpTopic(const QString &topicId)
{
    if (handler())
        handler()(topicId);
}

QString helpTopicId(const QString &name) { return kHelpTopicPrefix + name + QStringLiteral("$et-ee"); }

#include "shell/companyopen.h"

#include "data/globals.h"
#include "shell/companydata.h"
#include "ui/messages.h"

namespace {

std::function<void()> &stateHandler()
{
    static std::function<void()> handler;
    return handler;
}

void notify()
{
    if (stateHandler())
        stateHandler()();
}

void forgetCompany()
{
    closeCompanyDb();
    companyDbPath().clear();
    companyName().clear();
    companyTitle() = programTitle();
}

} // namespace

QString companyOpenFailedText() { return QStringLiteral("Andmebaasi ei õnnestunud avada"); }

void setCompanyStateHandler(std::function<void()> handler) { stateHandler() = std::move(handler); }

bool OpenCompany(const QString &file, const QString &name)
{
    closeCompanyDb();
    if (!openCompanyDb(file)) {
        forgetCompany();
        Exclamation(companyOpenFailedText());
        notify();
        return false;
    }
    companyDbPath() = file;
    companyName() = name;
    LoadCompanyData();
    notify();
    return true;
}

bool ReopenCompany(bool reload)
{
    if (companyDbPath().isEmpty())
        return true;
    if (!openCompanyDb(companyDbPath())) {
        forgetCompany();
        Exclamation(companyOpenFailedText());
        notify();
        return false;
    }
    if (reload)
        LoadCompanyData();
    notify();
    return true;
}

void CloseCompany()
{
    forgetCompany();
    notify();
}

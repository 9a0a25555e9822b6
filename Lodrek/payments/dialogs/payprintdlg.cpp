/*
 * Prints a payment document: finds the forms its type has, builds the chosen form's text and shows
 * it in a report window run as the caller's panel. Having no form or picking none ends quietly; a
 * failed build shows the database error.
 */
#include "payments/dialogs/payprintdlg.h"

#include "data/globals.h"
#include "masterdata/dialogs/clientdlg.h"
#include "payments/payprint.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/reportdlg.h"

void printPayment(xParentCtrl &caller, const PaymentDocument &doc)
{
    const QList<PayForm> forms = payForms(doc.docType);
    if (forms.isEmpty())
        return;
    PayForm form = forms.first();
    // The user is asked only when there is a choice.
    if (forms.size() > 1) {
        QStringList names;
        for (PayForm f : forms)
            names << payFormName(f);
        const int chosen = SelectFromList(names, &caller);
        if (chosen < 0 || chosen >= forms.size())
            return;
        form = forms[chosen];
    }
    QString error;
    const std::optional<QString> qtf = paymentFormQtf(doc, form, companyDb(), lookupNames(LookupKind::Clients), &error);
    if (!qtf) {
        ShowDbError(error);
        return;
    }
    ReportDlg dlg;
    dlg.report.AddText(*qtf);
    dlg.Setup();
    caller.RunPanel(dlg);
}

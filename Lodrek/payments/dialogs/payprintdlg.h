#pragma once

#include "payments/paymentdocument.h"

class xParentCtrl;

// Offers the type's forms ("Vali raport") where it has two, and shows the
// chosen one in the report window run in place of caller.
void printPayment(xParentCtrl &caller, const PaymentDocument &doc);

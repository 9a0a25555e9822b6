#pragma once

// Gives the documents column its four payment buttons: the lists of bank
// payment orders, bank receipts, cash payments and cash receipts.
void registerPaymentButtons();

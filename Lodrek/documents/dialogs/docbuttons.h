#pragma once

// Gives the documents column its four trade-document buttons: the lists of
// sales invoices, purchase invoices, stock issues and stock receipts.
void registerDocumentButtons();

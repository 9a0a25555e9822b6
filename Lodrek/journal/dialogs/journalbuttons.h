#pragma once

// Gives the main page's columns the journal's buttons: the journal vouchers
// and the period closings of the documents column, the entry-numbering panel
// and the account opening balances of the actions column.
void registerJournalButtons();

#pragma once

// Gives the main page's columns the journal's buttons: the entry-numbering
// panel and the account opening balances of the actions column.
void registerJournalButtons();

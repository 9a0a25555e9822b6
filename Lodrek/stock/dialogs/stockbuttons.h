#pragma once

// Gives the actions column its stock buttons: the stock opening balances, the
// item data recomputation and the stock cost recomputation.
void registerStockButtons();

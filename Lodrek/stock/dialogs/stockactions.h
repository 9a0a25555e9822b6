#pragma once

class QWidget;

// The two stock recomputations as the actions column runs them: each asks
// what it needs, works behind a busy cursor and reports through message boxes.

// Asks "Kas arvutada artiklitele uued andmed?"; on yes rebuilds every goods
// item's quantity and value from the latest opening balance and the later
// documents.
void RecalcItemData();

// Asks the period, and whether to go on when the run would leave stock
// opening balances dated inside it out of step; gives the period's sales and
// issues their average stock cost and posts their documents again.
void RecalcStockCost(QWidget *parent = nullptr);

#pragma once

// Gives the lists column's master-data buttons and the company data button
// of the actions column their panels.
void registerMasterDataButtons();

#pragma once

// Gives the fixed-asset buttons of the lists and documents columns their panels.
void registerFixedAssetButtons();

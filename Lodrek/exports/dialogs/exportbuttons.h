#pragma once

// Registers the handlers of "Maksu&d" (reports column) and "&SEPA makse"
// (actions column).
void registerExportButtons();

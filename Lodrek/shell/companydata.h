#pragma once

#include <QString>

// The open company's data kept in memory: the per-company settings
// (ParamsLocal), the six look-up lists, the automatic-numbering flag, the
// company record (OrgData) and the company title.

// Fills them all from companyDb after a company database was opened;
// companyDbPath and companyName are set. Stops at the first read that fails,
// false with the database's text: the company is then not to be worked with.
// Does not touch the window title; the caller sets it to companyTitle()
// afterwards.
bool LoadCompanyData(QString *error = nullptr);

// companyTitle() for the company named companyName(): "Lodrek - <name>", or
// "Lodrek - Nimeta" when the name is empty; " (ainult lugemiseks)" after it
// while the books are open to be read alone.
QString companyTitleFor(const QString &name);

// Writes ParamsLocal into PARAMSLOCAL row 1 of the open company (the row is
// made when missing). True when written, when no company is open or its
// books are open to be read alone (nothing written); false with
// the database's error text otherwise.
bool StoreParamsLocal(QString *error = nullptr);

#pragma once

#include "data/globals.h"
#include "forms/editorforms.h"
#include "ui/panel.h"

#include <memory>

class PanelKeys;

// "Ettevõtte andmed": the company's own data, row 1 of ORGANISATION. A save
// that is stored also becomes OrgData; a failed one is shown and the form
// stays open with the typed values.
class OrganisationDlg : public WithOrganisationLayout<xParentCtrl> {
    Q_OBJECT
public:
    explicit OrganisationDlg(QWidget *parent = nullptr);
    ~OrganisationDlg() override;

    // Writes the fields (when changed, or when there is no company row yet)
    // and copies them into OrgData; false when the write failed or the
    // company row could not be read.
    bool Save();
    bool IsModified() const;
    bool IsLoaded() const { return m_loaded; }
    // The fields' values in OrgRecord's order.
    OrgRecord Values() const;

    bool Key(QKeyEvent *e) override;

private:
    void SaveAndClose();
    ValueCtrl &Field(const SqlId &column);
    const ValueCtrl &Field(const SqlId &column) const;

    bool m_loaded = false;
    QString m_loadError; // the company row did not read: never saved over
    std::unique_ptr<PanelKeys> m_keys;
};

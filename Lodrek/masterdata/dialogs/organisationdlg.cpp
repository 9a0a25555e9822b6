/*
 * Loads the company row into the form's fields, and writes them back and into OrgData on a save.
 * Everything that handles the fields walks OrgRecord::columns() and finds the control through
 * Field, so loading, the change test and saving cover the same columns. m_loaded and m_loadError
 * carry the result of the first read to Save, which writes an unchanged form only when there was
 * no row and refuses to write after a failed read. Buttons and keys lead to the same few methods,
 * and the panel closes after a save only if Save returned true.
 */
#include "masterdata/dialogs/organisationdlg.h"

#include "data/schema.h"
#include "masterdata/organisation.h"
#include "masterdata/dialogs/panelkeys.h"
#include "ui/busyrun.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/messages.h"
#include "ui/readonlybooks.h"

#include <QKeyEvent>

namespace {
const convertToUpperAscii kUpperAscii;
}

OrganisationDlg::OrganisationDlg(QWidget *parent) : WithOrganisationLayout<xParentCtrl>(parent)
{
    vatnoEdit.SetConvert(kUpperAscii);
    countryCodeEdit.SetConvert(kUpperAscii);
    moneyEdit.SetConvert(kUpperAscii);
    SetHelpTopic(helpTopicId(QStringLiteral("Ettevote")));

    std::optional<OrgRecord> row;
    {
        // The inner block ends busy before the fields are filled or an error box is shown.
        const BusyRun busy;
        row = organisation::load(companyDb(), &m_loadError);
    }
    if (row) {
        for (const SqlId &c : OrgRecord::columns())
            Field(c).SetData(row->value(c));
        // Three outcomes are kept apart: a row sets m_loaded, a failed read leaves text in
        // m_loadError, and with neither there is no company row yet.
        m_loaded = true;
    } else if (!m_loadError.isEmpty()) {
        ShowDbError(m_loadError); // shown now; the save refuses to write over it
    }
    // IsModified asks these flags, so filling the fields must not leave them set; otherwise Escape
    // would ask about changes nobody made.
    for (const SqlId &c : OrgRecord::columns())
        Field(c).ClearModify();

    helpBtn.setIcon(LodrekImg::icon(LodrekImg::Help));
    acceptBtn.setIcon(LodrekImg::icon(LodrekImg::Accept));
    rejectBtn.setIcon(LodrekImg::icon(LodrekImg::Reject));
    connect(&helpBtn, &QPushButton::clicked, this, [this] { ShowHelp(); });
    connect(&acceptBtn, &QPushButton::clicked, this, [this] { SaveAndClose(); });
    connect(&rejectBtn, &QPushButton::clicked, this, [this] { ClosePanel(); });
    m_keys = std::make_unique<PanelKeys>(this, [this](QKeyEvent *e) { return Key(e); });
    // Books open to be read alone: the company's data are looked at.
    lookOnlyWhenReadOnly(*this);
}

// Defined here because the header only declares PanelKeys, and unique_ptr needs the complete type
// to delete it.
OrganisationDlg::~OrganisationDlg() = default;

// Casting const away is sound here: the field is a member of this object, which is not const in
// this overload.
ValueCtrl &OrganisationDlg::Field(const SqlId &column) { return const_cast<ValueCtrl &>(std::as_const(*this).Field(column)); }

const ValueCtrl &OrganisationDlg::Field(const SqlId &column) const
{
    if (column == col::REGNO)
        return regnoEdit;
    if (column == col::VAT)
        return vatOption;
    if (column == col::VATNO)
        return vatnoEdit;
    if (column == col::PAYTERM)
        return payTermEdit;
    if (column == col::COUNTRY)
        return countryEdit;
    if (column == col::COUNTRYCODE)
        return countryCodeEdit;
    if (column == col::ZIP)
        return zipEdit;
    if (column == col::REGION)
        return regionEdit;
    if (column == col::CITY)
        return cityEdit;
    if (column == col::ADDRESS)
        return addressEdit;
    if (column == col::EMAIL)
        return emailEdit;
    if (column == col::PHONE)
        return phoneEdit;
    if (column == col::FAX)
        return faxEdit;
    if (column == col::MONEY)
        return moneyEdit;
    // Every column without a branch above ends at the name field. A column added to
    // OrgRecord::columns() needs its own branch, or it would share that field.
    return nameEdit;
}

bool OrganisationDlg::IsModified() const
{
    for (const SqlId &c : OrgRecord::columns())
        if (Field(c).IsModified())
            return true;
    return false;
}

OrgRecord OrganisationDlg::Values() const
{
    OrgRecord values;
    for (const SqlId &c : OrgRecord::columns())
        values.setValue(c, Field(c).GetData());
    // The VAT flag is stored as "1" or "0".
    values.setValue(col::VAT, vatOption.isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return values;
}

bool OrganisationDlg::Save()
{
    if (refuseBookChange())
        return false;
    if (!m_loadError.isEmpty()) {
        ShowDbError(m_loadError);
        return false;
    }
    const OrgRecord values = Values();
    // A loaded form without changes skips the write but still goes on to refresh OrgData and
    // return true.
    if (!m_loaded || IsModified()) {
        const BusyRun busy;
        QString error;
        if (!organisation::save(companyDb(), values, &error)) {
            ShowDbError(error);
            return false;
        }
        // From now on there is a stored row, so a second Save without changes writes nothing.
        m_loaded = true;
        for (const SqlId &c : OrgRecord::columns())
            Field(c).ClearModify();
    }
    OrgData() = values;
    return true;
}

void OrganisationDlg::SaveAndClose()
{
    if (Save())
        ClosePanel();
}

// Returns true for a key it has used up; PanelKeys then keeps it from the control.
bool OrganisationDlg::Key(QKeyEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    // Enter on the number pad carries KeypadModifier; without this it would not match the
    // comparisons with NoModifier.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if ((e->key() == Qt::Key_Tab && mods == Qt::NoModifier) || (enter && mods == Qt::NoModifier)) {
        form::moveFocus(this, true);
        return true;
    }
    // Qt usually reports Shift+Tab as Key_Backtab, so both forms are taken.
    if (e->key() == Qt::Key_Backtab || (e->key() == Qt::Key_Tab && mods == Qt::ShiftModifier)
        || (enter && mods == Qt::ShiftModifier)) {
        form::moveFocus(this, false);
        return true;
    }
    if (enter && mods == Qt::ControlModifier) {
        SaveAndClose();
        return true;
    }
    if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        // Yes saves and closes, but a failed save leaves the panel open. No, or an unchanged form,
        // closes without writing.
        if (IsModified() && PromptYesNo(QStringLiteral("Kas salvestada muutused?"))) {
            SaveAndClose();
            return true;
        }
        ClosePanel();
        return true;
    }
    if (e->key() == Qt::Key_Q && mods == Qt::ControlModifier) {
        ClosePanel();
        return true;
    }
    if (e->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
        ShowHelp();
        return true;
    }
    return false;
}

/*
 * Shows the entry lines of one document in a grid that cannot be edited. The constructor sets up
 * the columns, restores their stored widths and then lets Fill() copy one row per line, so columns
 * have to exist before rows. The close button and Esc both go through ClosePanel(), and endPanel()
 * stores the widths for the next opening.
 */
#include "forms/entriesdlg.h"

#include "data/globals.h"
#include "ui/lodrekimg.h"

#include <QKeyEvent>

EntriesDlg::EntriesDlg(const Entries &entries, bool saved, QWidget *parent)
    : WithEntryLayout<xParentCtrl>(parent), m_entries(entries)
{
    closeBtn.setIcon(LodrekImg::icon(u"Close"));
    connect(&closeBtn, &QPushButton::clicked, this, [this] { ClosePanel(); });
    if (!saved)
        infoLbl.setText(form::text("NB! Sellised lausendid moodustatakse dokumendi salvestamisel"));

    gridCtrl.Editing(false);
    // The status gets no caption here; its position is kept because Fill() writes to it by number.
    gridCtrl.AddIndex(QStringLiteral("Status"));
    m_statusCol = gridCtrl.FindCol(QStringLiteral("Status"));
    gridCtrl.AddColumn(QStringLiteral("ENTRYNO"), form::text("Kande nr"));
    gridCtrl.AddColumn(QStringLiteral("DOCNO"), form::text("Dok.nr"));
    gridCtrl.AddColumn(QStringLiteral("IDOCNO"), form::text("Tasudok"));
    // Stored dates go through the date converter, a preview's show as they
    // come: dates either way.
    GridColumn &date = gridCtrl.AddColumn(QStringLiteral("TRDATE"), form::text("Kuupäev")).Dates();
    if (saved)
        date.SetConvert(m_date);
    gridCtrl.AddColumn(QStringLiteral("ACCOUNT"), form::text("Konto"));
    gridCtrl.AddColumn(QStringLiteral("DSUM"), form::text("Deebet")).SetConvert(m_amount).AlignRight();
    gridCtrl.AddColumn(QStringLiteral("CSUM"), form::text("Kreedit")).SetConvert(m_amount).AlignRight();
    gridCtrl.AddColumn(QStringLiteral("CLIENTID"), form::text("Klient"));
    gridCtrl.AddColumn(QStringLiteral("DEPARTMENTID"), form::text("Osakond"));
    gridCtrl.AddColumn(QStringLiteral("PROJECTID"), form::text("Projekt"));

    // Read after the last AddColumn(), so that the widths meet the full set of columns; an empty
    // slot leaves the grid's own widths.
    const QString widths = Params().slot(kWidthsSlot);
    if (!widths.isEmpty())
        gridCtrl.ColumnWidths(widths);
    Fill();
}

EntriesDlg::~EntriesDlg() = default;

void EntriesDlg::Fill()
{
    // Every line whatever its status, amounts unrounded: only the display
    // formats them.
    for (const EntryLine &l : m_entries.lines) {
        // One null value per grid column. The cells below are placed by looked-up position, so
        // their order is free, but their ids must match those given to AddColumn().
        QVariantList row(gridCtrl.GetColumnCount());
        row[m_statusCol] = l.status;
        const std::pair<const char *, QVariant> cells[] = {
            {"ENTRYNO", l.ENTRYNO},           {"DOCNO", l.DOCNO},        {"IDOCNO", l.IDOCNO}, {"TRDATE", l.TRDATE},
            {"ACCOUNT", l.ACCOUNT},           {"DSUM", l.DSUM},          {"CSUM", l.CSUM},     {"CLIENTID", l.CLIENTID},
            {"DEPARTMENTID", l.DEPARTMENTID}, {"PROJECTID", l.PROJECTID}};
        for (const auto &[id, value] : cells)
            row[gridCtrl.FindCol(QString::fromLatin1(id))] = value;
        gridCtrl.Add(row);
    }
}

bool EntriesDlg::Key(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        ClosePanel();
        return true;
    }
    return false;
}

void EntriesDlg::endPanel()
{
    // The widths are read before the base class ends the panel.
    Params().setSlot(kWidthsSlot, gridCtrl.GetColumnWidths());
    xParentCtrl::endPanel();
}

/*
 * Edits and prints the rows of one report scheme: the ACCTYPE rows whose REPORT equals the scheme
 * given to the constructor. schemeInfo turns the scheme letter into the captions, sign choices,
 * settings slot and titles, which lets one class serve the balance sheet, the profit statement and
 * the cash flow. The constructor uses these to set up ListEditor, the two choice lists and the
 * grid columns. The scheme is kept for checking rows and for the print title.
 */
#include "masterdata/dialogs/balancedlg.h"

#include "data/schema.h"
#include "masterdata/dialogs/accountdlg.h"
#include "core/formtext.h"

namespace {

const convertToUpperAscii kUpperAscii;

struct SchemeInfo {
    // The captions and titles point to string literals, so they stay valid after the SchemeInfo
    // they came in is gone.
    const char *signCaption;
    QList<std::pair<QString, QString>> signs;
    int signWidth;
    int slot;
    const char *topic;
    const char *title;
};

// The stored sign is "-" or "+" in every scheme and only its wording changes: "-" reads Aktiva in
// the balance sheet, Kulu in the profit statement and plain "-" in the cash flow.
SchemeInfo schemeInfo(const QString &scheme)
{
    if (scheme == QLatin1String("B"))
        return {"A/P",
                {{QStringLiteral("-"), form::text("Aktiva")}, {QStringLiteral("+"), form::text("Passiva")}},
                30,
                32,
                "Bilansiread",
                "Bilansiskeem"};
    if (scheme == QLatin1String("P"))
        return {"T/K",        {{QStringLiteral("-"), form::text("Kulu")}, {QStringLiteral("+"), form::text("Tulu")}},
                30,           33,
                "Kasumiread", "Kasumiaruande skeem"};
    // Reached by "C" and by whatever else is neither "B" nor "P".
    return {"+/-",
            {{QStringLiteral("+"), QStringLiteral("+")}, {QStringLiteral("-"), QStringLiteral("-")}},
            0,
            34,
            "Rahavooread",
            "Rahavoogude aruande skeem"};
}

} // namespace

QString BalanceDlg::PrintTitle(const QString &scheme) { return form::text(schemeInfo(scheme).title); }

// The base class is built before m_scheme, so its arguments must use the parameter. REPORT is not
// among the edited columns; the scheme is given both as the filter and as the fixed value for it.
// Codes names REPORT as the group, so row codes are looked up within one scheme and the same code
// may stand in two.
BalanceDlg::BalanceDlg(const QString &scheme, QWidget *parent)
    : ListEditor(ListTable(col::ACCTYPE, {col::ROWNO, col::NAME, col::ROWTYPE, col::SIGN})
                     .where(col::REPORT == QVariant(scheme))
                     .fixed(col::REPORT, scheme)
                     .orderBy({col::ROWNO}),
                 Options{schemeInfo(scheme).slot, QString::fromLatin1(schemeInfo(scheme).topic), false, std::nullopt,
                         codeforms::Codes{col::ACCTYPE, col::ROWNO, col::REPORT}},
                 parent),
      m_scheme(scheme)
{
    const SchemeInfo info = schemeInfo(scheme);
    fillChoiceList(typeList, QStringLiteral("Rea tüüp"),
                   {{QStringLiteral("A"), form::text("Detail")}, {QStringLiteral("S"), form::text("Summa")}});
    typeCombo.SetList(typeList);
    typeConvert.SetList(&typeList);
    // The choices and the caption of the sign column must come from the same SchemeInfo, or the
    // wording in the cells would not fit the heading.
    fillChoiceList(signList, QStringLiteral("Märk"), info.signs);
    signCombo.SetList(signList);
    signConvert.SetList(&signList);
    codeEdit.SetConvert(kUpperAscii);

    BeginColumns();
    gridCtrl.AddColumn(col::ROWNO.toString(), form::text("Rea kood"), 50).Edit(codeEdit);
    gridCtrl.AddColumn(col::NAME.toString(), form::text("Nimetus"), 300).Edit(nameEdit);
    gridCtrl.AddColumn(col::ROWTYPE.toString(), form::text("Tüüp"), 70).Edit(typeCombo).SetConvert(typeConvert);
    gridCtrl.AddColumn(col::SIGN.toString(), form::text(info.signCaption), info.signWidth)
        .Edit(signCombo)
        .SetConvert(signConvert);
    // The cash-flow scheme's sign column is set up without a width: not
    // shown, whatever a saved layout says, and kept in the layout as the
    // other schemes' is, so that the user's widths of the rest are kept.
    FinishSetup();
}

BalanceDlg::~BalanceDlg() = default;

// The scheme goes along as a separate argument because REPORT is not one of the columns edited
// here.
Verdict BalanceDlg::Validate(const RowValues &row) { return rules::schemeRow(Db(), m_scheme, row); }

void BalanceDlg::Print()
{
    if (!AcceptOpenRow())
        return;
    QList<QStringList> rows = GridTexts({col::ROWNO, col::NAME, col::ROWTYPE, col::SIGN});
    for (QStringList &r : rows) {
        // Positions 2 and 3 are ROWTYPE and SIGN only through the order of the GridTexts list
        // above; reordering that list means changing these too.
        r[2] = r[2].trimmed();
        r[3] = r[3].trimmed();
    }
    // The sign heading on paper is "+/-" for each scheme, while the grid heads the same column A/P
    // or T/K for the first two.
    RunListReport(PrintTitle(m_scheme),
                  listHeader(QStringLiteral("[1 {{4:20:4:4~;t5;b5 [* %s:: %s:: %s:: %s]}}]"),
                             {form::text("Kood"), form::text("Nimetus"), form::text("Tüüp"), form::text("+/-")}),
                  listBody(QStringLiteral("[1 {{4:20:4:4~ "), QStringLiteral("%s:: %s:: %s:: %s"), rows, QStringLiteral(":: ")),
                  QString(), QStringLiteral("{{1:1:1~ [2;< %s] :: [*+117 %s]:: [2;> ??D %s ??P/??C ]}} "));
}

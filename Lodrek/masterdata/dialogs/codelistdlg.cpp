/*
 * Runs one code-and-name editor over two tables, with a Kind record supplying whatever differs
 * between them. The constructor hands the record's table, code column and settings slot to the
 * base class and keeps a copy, which Validate, RefillLookup and Print consult later. The two small
 * classes at the end only choose a record.
 */
#include "masterdata/dialogs/codelistdlg.h"

#include "data/schema.h"
#include "forms/formbuilder.h"

namespace {

const convertToUpper kUpper;
const convertToUpperAscii kUpperAscii;

const CodeListDlg::Kind kDepartments{col::DEPARTMENT, col::DEPARTMENTID, &kUpper, 37, "Osakonnad", true};
const CodeListDlg::Kind kProjects{col::PROJECT, col::PROJECTID, &kUpperAscii, 38, "Projektid", false};

} // namespace

// The base class is built before m_kind, so its arguments must come from the parameter kind, not
// from the member. No used-code kind is given, so the base class makes no use check before a
// rename or delete.
CodeListDlg::CodeListDlg(const Kind &kind, QWidget *parent)
    : ListEditor(ListTable(kind.table, {kind.codeColumn, col::NAME}).orderBy({kind.codeColumn}),
                 Options{kind.paramsSlot, QString::fromUtf8(kind.title), false, std::nullopt,
                         codeforms::Codes{kind.table, kind.codeColumn}},
                 parent),
      m_kind(kind)
{
    form::setMaxLength(m_codeEdit, 15);
    m_codeEdit.SetConvert(*kind.codeConvert);
    form::setMaxLength(m_nameEdit, 50);
    BeginColumns();
    gridCtrl.AddColumn(kind.codeColumn.toString(), form::text("Kood"), 106).Edit(m_codeEdit);
    gridCtrl.AddColumn(col::NAME.toString(), form::text("Nimi"), 337).Edit(m_nameEdit);
    FinishSetup();
}

Verdict CodeListDlg::Validate(const RowValues &row) { return rules::codeList(Db(), m_kind.table, m_kind.codeColumn, row); }

void CodeListDlg::RefillLookup()
{
    // The flag does no sorting here: it picks which of the two look-ups is refilled, so a third
    // kind would need a choice of its own.
    if (m_kind.sortedLookup)
        refillLookupShown(LookupKind::Departments, Db());
    else
        refillLookupShown(LookupKind::Projects, Db());
}

void CodeListDlg::Print()
{
    if (!AcceptOpenRow())
        return;
    RunListReport(QString::fromUtf8(m_kind.title),
                  listHeader(QStringLiteral("[1 {{4:20~;t5;b5 [* %s:: %s]}}]"), {form::text("Kood"), form::text("Nimetus")}),
                  listBody(QStringLiteral("[1 {{4:20~ "), QStringLiteral("%s:: %s"), GridTexts({m_kind.codeColumn, col::NAME})));
}

DepartmentDlg::DepartmentDlg(QWidget *parent) : CodeListDlg(kDepartments, parent) {}

ProjectDlg::ProjectDlg(QWidget *parent) : CodeListDlg(kProjects, parent) {}

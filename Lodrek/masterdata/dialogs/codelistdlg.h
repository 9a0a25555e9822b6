/*
 * Lets two lists share one editor: the protected constructor takes a Kind, and each derived class
 * passes its own.
 */
#pragma once

#include "masterdata/dialogs/listeditor.h"
#include "core/convert.h"
#include "ui/editfield.h"

// Departments and projects: code and name, twins on their own tables.
class CodeListDlg : public ListEditor {
    Q_OBJECT
public:
    struct Kind {
        SqlId table;
        SqlId codeColumn;
        // Not owned, and used without a null check, so it must point at a converter that outlives
        // the editor.
        const Converter *codeConvert;
        int paramsSlot;
        const char *title; // printed title and help topic
        bool sortedLookup;
    };

    void Print() override;

protected:
    explicit CodeListDlg(const Kind &kind, QWidget *parent = nullptr);
    Verdict Validate(const RowValues &row) override;
    void RefillLookup() override;

private:
    // A copy, so the record passed in need not outlive the constructor.
    Kind m_kind;
    EditField m_codeEdit;
    EditField m_nameEdit;
};

class DepartmentDlg : public CodeListDlg {
    Q_OBJECT
public:
    explicit DepartmentDlg(QWidget *parent = nullptr);
};

class ProjectDlg : public CodeListDlg {
    Q_OBJECT
public:
    explicit ProjectDlg(QWidget *parent = nullptr);
};

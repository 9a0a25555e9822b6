#pragma once

#include "companies/restore.h"
#include "forms/mainformsdialogs.h"

#include <QDialog>

// The restore window "Taastamine varukoopiast": restore the open company
// ("&Praegune"), every listed company ("&Kõik") or one chosen by name
// ("&Muu") from a backup archive. Each action closes the window when it ran
// to its end; one that stopped early (no archive chosen, the open company not
// reopened) leaves it open.
class BackUpRestore : public WithBackUpRestoreLayout<QDialog> {
    Q_OBJECT
public:
    explicit BackUpRestore(QWidget *parent = nullptr);
    ~BackUpRestore() override;

    // The archive the user chose (the folder kept in Params slot 49), or "".
    static QString ChooseBackupFile();

    void RestoreOne(const QString &file);
    void RestoreAll();
    void RestoreOther();

private:
    QString m_currentFile;
};

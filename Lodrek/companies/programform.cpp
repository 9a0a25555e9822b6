/*
 * Hands the rewriting of codes to spellBooksCodes and words its outcome: programFormFailure
 * explains a refused result, through codeClashText when codes clash, and codesRewrittenText
 * reports a rewrite that was done.
 */
#include "companies/programform.h"

#include "companies/wholebooks.h"
#include "data/codecolumns.h"
#include "data/savefile.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

ProgramForm bringBooksToProgramForm(const QString &file, bool write) { return spellBooksCodes(file, write); }

QString codeClashText(const QString &name, const QString &file, const CodeClash &clash)
{
    // All three values go in with one arg call, so a "%2" inside a company name stays as typed.
    return QStringLiteral("%1 ei saanud võtta: loendis %2 on kood %3 kahel real, eri kujul kirjutatuna")
        .arg(whoseBooks(name, file), clash.list, clash.code);
}

QString codesRewrittenText(const QString &name, const QString &file)
{
    return QStringLiteral("%1 koodid olid kirjutatud teise programmi kujul (täht ja selle märk eraldi).\n"
                          "Koodid kirjutati programmi kujule, nimed ja muud tekstid jäid nagu olid.")
        .arg(whoseBooks(name, file));
}

// Only for a refused form: a status of 0 without a clash would still be worded as a write failure.
QString programFormFailure(const QString &name, const QString &file, const ProgramForm &form)
{
    if (!form.clash.list.isEmpty())
        return codeClashText(name, file, form.clash);
    // With ENOSPC or EDQUOT the disk or quota is at fault, not the file, so the folder is named.
    if (form.status == ENOSPC || form.status == EDQUOT)
        return folderWriteFailure(QDir::toNativeSeparators(QFileInfo(file).absolutePath()), form.status);
    return fileWriteFailure(file, form.status);
}

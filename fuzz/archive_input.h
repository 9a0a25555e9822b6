#pragma once

// One input of the archive fuzzer, shared by the fuzz target and the test
// that replays its corpus: the bytes are an archive file beside a small
// installation (company list, two listed databases and an unlisted one) in a
// private folder, and go through the import, a restore of all companies and
// a restore of one. The check gives the broken promise as text (empty when
// all held): nothing is written outside the installation's folder, a refused
// import and every database not restored stay byte for byte as they were, and
// success is said only of what happened.

#include "companies/companylist.h"
#include "companies/importdb.h"
#include "companies/restore.h"
#include "data/globals.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>

namespace fuzzinput {

using FolderBytes = QMap<QString, QByteArray>;

inline FolderBytes folderBytes(const QString &dir)
{
    FolderBytes out;
    const QFileInfoList infos = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : infos) {
        QFile f(fi.filePath());
        out.insert(fi.fileName(),
                   fi.isDir() || fi.isSymLink() || !f.open(QIODevice::ReadOnly) ? QByteArray("<not a file>") : f.readAll());
    }
    return out;
}

inline bool putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The installation the archive meets: work/ of root, made afresh.
inline bool makeInstallation(const QString &work)
{
    QDir(work).removeRecursively();
    if (!QDir().mkpath(work))
        return false;
    return putFile(work + QStringLiteral("/Lodrek0001.db"), "first company's books")
        && putFile(work + QStringLiteral("/Lodrek0002.db"), "second company's books")
        && putFile(work + QStringLiteral("/Lodrek0009.db"), "a database no list names")
        && writeCompanyList({{QStringLiteral("0001"), QStringLiteral("\u00dcks"), QStringLiteral("Lodrek0001.db")},
                             {QStringLiteral("0002"), QStringLiteral("Kaks"), QStringLiteral("Lodrek0002.db")}},
                            work + QLatin1Char('/') + kCompanyListFile);
}

// The messages of one task, as the user would have read them.
class Told {
public:
    TaskIo io()
    {
        TaskIo out;
        out.notice = [this](TaskIo::Kind, const QString &text) { m_texts << text; };
        return out;
    }
    const QStringList &texts() const { return m_texts; }

private:
    QStringList m_texts;
};

class ArchiveRun {
public:
    // root: an empty private folder.
    explicit ArchiveRun(const QString &root)
        : m_root(root), m_work(root + QStringLiteral("/work")), m_archive(root + QStringLiteral("/in.zip"))
    {}

    QString faults(QByteArrayView bytes)
    {
        m_faults.clear();
        const QString previous = QDir::currentPath();
        if (putFile(m_archive, bytes.toByteArray())) {
            checkImport();
            checkRestoreAll();
            checkRestoreOne();
        } else {
            m_faults << QStringLiteral("archive not written");
        }
        QDir::setCurrent(previous);
        return m_faults.join(QLatin1String("; "));
    }

private:
    bool enter()
    {
        if (!makeInstallation(m_work) || !QDir::setCurrent(m_work)) {
            m_faults << QStringLiteral("installation not made");
            return false;
        }
        m_before = folderBytes(m_work);
        return true;
    }

    void checkOutside(const char *what)
    {
        const QStringList outside = QDir(m_root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (outside != QStringList{QStringLiteral("in.zip"), QStringLiteral("work")})
            m_faults << QString::fromLatin1(what) + QStringLiteral(" wrote outside its folder: ") + outside.join(u',');
    }

    void checkImport()
    {
        if (!enter())
            return;
        Told dialogs;
        const ImportResult result = ImportFromArchive(m_archive, dialogs.io());
        const FolderBytes after = folderBytes(m_work);
        const bool saidDone = dialogs.texts().contains(QStringLiteral("Andmebaasid varukoopiast imporditud"));
        if (result != ImportResult::Imported && saidDone)
            m_faults << QStringLiteral("import said done after a failure");
        if (result == ImportResult::Unchanged && after != m_before)
            m_faults << QStringLiteral("refused import changed the folder");
        if (result == ImportResult::Imported) {
            if (!saidDone)
                m_faults << QStringLiteral("import did not say it was done");
            for (auto it = after.cbegin(); it != after.cend(); ++it)
                if (it.value() == "<not a file>")
                    m_faults << QStringLiteral("import left a folder: ") + it.key();
            if (!readCompanyList().ok())
                m_faults << QStringLiteral("imported company list does not read");
        }
        checkOutside("import");
    }

    void checkRestoreAll()
    {
        if (!enter())
            return;
        Told dialogs;
        RestoreTask task(dialogs.io());
        task.ReadCompanyList();
        task.RestoreAll(m_archive);
        const FolderBytes after = folderBytes(m_work);
        int restored = 0;
        for (const RestoreTask::Company &c : task.companies()) {
            restored += c.restored ? 1 : 0;
            if (!c.restored && after.value(c.file) != m_before.value(c.file))
                m_faults << QStringLiteral("restore changed a database it did not restore: ") + c.file;
        }
        FolderBytes others = after, othersBefore = m_before;
        for (const RestoreTask::Company &c : task.companies()) {
            others.remove(c.file);
            othersBefore.remove(c.file);
        }
        if (others != othersBefore)
            m_faults << QStringLiteral("restore touched a file it does not restore");
        if (dialogs.texts().contains(QStringLiteral("Andmebaasid varukoopiast taastatud")) && restored != task.companies().size())
            m_faults << QStringLiteral("restore said all were restored");
        checkOutside("restore");
    }

    void checkRestoreOne()
    {
        if (!enter())
            return;
        Told dialogs;
        RestoreTask task(dialogs.io());
        const QString file = QStringLiteral("Lodrek0002.db");
        task.RestoreOne(m_archive, file);
        FolderBytes after = folderBytes(m_work);
        const bool saidDone = dialogs.texts().contains(QStringLiteral("Andmebaas varukoopiast taastatud"));
        if (!saidDone && after.value(file) != m_before.value(file))
            m_faults << QStringLiteral("restore of one changed it without saying so");
        after.remove(file);
        FolderBytes othersBefore = m_before;
        othersBefore.remove(file);
        if (after != othersBefore)
            m_faults << QStringLiteral("restore of one touched another file");
        checkOutside("restore of one");
    }

    QString m_root, m_work, m_archive;
    FolderBytes m_before;
    QStringList m_faults;
};

} // namespace fuzzinput

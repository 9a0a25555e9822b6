#include "companies/booksmark.h"

#include "companies/journals.h"
#include "data/filekind.h"
#include "data/readfile.h"
#include "data/savefile.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <sys/stat.h>

namespace {

// SQLite's header: the page size, the change counter, the page count, the
// schema cookie and the rest of the first 100 bytes.
constexpr qint64 kHeaderBytes = 100;

// The note of file as it lies now: "" when it cannot be looked at or a
// journal or log beside it holds a change.
QByteArray noteOf(const QString &file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    if (changePending(file))
        return {};
    QFile f(file);
    if (!openRegularFile(f))
        return {};
    const QByteArray header = f.read(kHeaderBytes);
    if (header.size() != kHeaderBytes)
        return {};
    return QByteArray::number(quint64(st.st_dev)) + ' ' + QByteArray::number(quint64(st.st_ino)) + ' '
        + QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
        + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ' ' + QByteArray::number(qint64(st.st_ctim.tv_sec)) + '.'
        + QByteArray::number(qint64(st.st_ctim.tv_nsec)) + ' ' + header.toHex();
}

// The notes kept: file name (percent-encoded) to note.
QMap<QByteArray, QByteArray> readNotes()
{
    QMap<QByteArray, QByteArray> notes;
    QFile f(kBooksMarkFile);
    if (!openRegularFile(f))
        return notes;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            notes.insert(line.left(space), line.mid(space + 1));
    }
    return notes;
}

void writeNotes(const QMap<QByteArray, QByteArray> &notes)
{
    QByteArray text;
    for (auto it = notes.cbegin(); it != notes.cend(); ++it)
        text += it.key() + ' ' + it.value() + '\n';
    // A note that does not write costs a whole check at the next opening.
    saveFileAtomic(kBooksMarkFile, text);
}

QByteArray keyOf(const QString &file) { return file.toUtf8().toPercentEncoding(); }

// The books a check found not whole in this run, by their file, with what
// it found.
QList<std::pair<FileId, int>> &foundNotWhole()
{
    static QList<std::pair<FileId, int>> files;
    return files;
}

// What the last check found of file that found it not whole; 0 when none did.
int foundStatus(const QString &file)
{
    const std::optional<FileId> id = fileIdOf(file);
    for (const auto &[found, status] : std::as_const(foundNotWhole()))
        if (id && found == *id)
            return status;
    return 0;
}

bool knownNotWhole(const QString &file) { return foundStatus(file) != 0; }

} // namespace

bool booksAsLeft(const QString &file)
{
    const QByteArray note = noteOf(file);
    return !note.isEmpty() && readNotes().value(keyOf(file)) == note;
}

void markBooksLeft(const QString &file)
{
    const QMap<QByteArray, QByteArray> kept = readNotes();
    QMap<QByteArray, QByteArray> notes = kept;
    const QByteArray note = knownNotWhole(file) ? QByteArray() : noteOf(file);
    if (note.isEmpty())
        notes.remove(keyOf(file));
    else
        notes.insert(keyOf(file), note);
    // Notes of files gone are dropped as the notes are written.
    for (auto it = notes.begin(); it != notes.end();)
        it = QFileInfo::exists(QString::fromUtf8(QByteArray::fromPercentEncoding(it.key()))) ? std::next(it) : notes.erase(it);
    // Books opened as left and closed again change no note: nothing to write.
    if (notes != kept)
        writeNotes(notes);
}

void forgetBooksLeft(const QString &file)
{
    QMap<QByteArray, QByteArray> notes = readNotes();
    if (notes.remove(keyOf(file)) > 0)
        writeNotes(notes);
}

void booksFoundNotWhole(const QString &file, int status)
{
    booksFoundWhole(file);
    if (const std::optional<FileId> id = fileIdOf(file))
        foundNotWhole().append({*id, status});
    forgetBooksLeft(file);
}

void booksFoundWhole(const QString &file)
{
    if (const std::optional<FileId> id = fileIdOf(file))
        foundNotWhole().removeIf([&id](const std::pair<FileId, int> &found) { return found.first == *id; });
}

bool booksFoundOutOfStep(const QString &file) { return foundStatus(file) == kIndexOutOfStep; }

QByteArray booksSeen(const QString &file) { return noteOf(file); }

void markMadeBooks(const QString &file, bool checkedWhole)
{
    // New books, checked whole: what a check found of a file gone before
    // them under the same inode is not theirs.
    if (checkedWhole) {
        booksFoundWhole(file);
        markBooksLeft(file);
    } else {
        forgetBooksLeft(file);
    }
}

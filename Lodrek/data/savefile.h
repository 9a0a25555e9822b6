#pragma once

#include "data/filefacts.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

// Every file the program hands out (exports, lists, settings, PDF, backup
// archives, restored databases, copied company files) is written through
// FileReplacement: the bytes go to a temporary file beside the target, which
// takes the target's place only once it is complete and on disk, and the
// folder is synced after it, so that a file the program calls saved is still
// there after a power cut. A failed write leaves the target as it was and no
// temporary file behind, and says which file failed and the system's reason
// (a full disk, a file too large, no permission).

// "Faili <path> ei saanud kirjutada: <reason>" (fileErrorReason, data/filefacts.h)
QString fileWriteFailure(const QString &path, int error);
// "Kausta <path> ei saanud faile kirjutada: <reason>": a folder that takes no
// new file.
QString folderWriteFailure(const QString &path, int error);
// A writer's own message, and below it the failure of the write when there
// is one.
QString withWriteFailure(const QString &message, const QString &failure);

// A fresh name for a file a writer keeps beside target until its work is
// done: hidden, and of no kind a program opens as the target's
// (".makse.xml.lodrek-tmp-Ab12Cd"), so what a crash leaves is not taken for
// a payment file or an archive.
QString temporaryFileName(const QString &target);
// Whether name (a file name without its folder) is of the form
// temporaryFileName gives, whatever its target: the files
// removeWriteLeftovers takes for what a crash left.
bool isTemporaryFileName(const QString &name);
// Gives make fresh temporaryFileName()s of target until it makes a file of
// one (make returns 0) or fails for another reason than the name being taken
// (make returns an errno value other than EEXIST). The name made; "" with
// *error set when none was.
QString makeTemporaryFile(const QString &target, const std::function<int(const QString &name)> &make, int *error);
// Removes what writes cut off by a crash left in the folder a write of path
// goes to (that of the file a link at path points to): the plain files named
// as temporaryFileName names them, whatever their target; nothing else, no
// folder and no link. A writer holds each temporary file of its own by a
// lock while it is there, so one a running writer (of this copy, another
// copy, another user's) holds is left, and so is one this copy cannot open
// to look. Opening a FileReplacement does this for its folder.
void removeWriteLeftovers(const QString &path);

// Syncs the folder that holds path, so that the names made, replaced or
// removed in it by renames survive a power cut (the step hook's SyncFolder).
// 0, or the system's error number.
int syncFolderOf(const QString &path);
// Renames from over to in one step (both in one folder), as commit() puts
// its file in place (the step hook's Rename, with to as the target). 0, or
// the system's error number; kHeldFile, nothing renamed, when to is (or
// leads to) a file the program holds.
int renameOver(const QString &from, const QString &to);

class FileReplacement : public QIODevice {
public:
    // A writer that reads its work back by name before it commits asks for
    // a named temporary file; otherwise the file has no name until commit()
    // where the system allows it, so a crash leaves nothing at all.
    enum class Temporary { Unnamed, Named };

    explicit FileReplacement(const QString &path, Temporary temporary = Temporary::Unnamed);
    ~FileReplacement() override; // an uncommitted write is dropped
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // Write-only. The target is writeTarget(path). One that is there and is
    // no regular file is refused without being opened: a folder (EISDIR), a
    // pipe, a socket or a device (kNotRegularFile); so is a file the program
    // holds, its lock (kHeldFile).
    bool open(OpenMode mode) override;
    // Drops the write, as cancel() does: only commit() keeps it.
    void close() override;
    bool seek(qint64 pos) override;
    qint64 size() const override;
    bool resize(qint64 size);

    // Puts the written file in the target's place: the file synced, renamed
    // over the target, the folder synced. False after any failure, the target
    // kept; only a failed sync of the folder comes after the renaming, and
    // then the written file stays in the target's place unless the earlier
    // one is kept (keepEarlier()), which is put back.
    bool commit();
    void cancel();

    // Syncs the file written so far to the disk ahead of commit(), which then
    // does not sync it again, unless more is written. The disk may take long
    // (some tenths of a second for hundreds of megabytes): the sync runs on
    // a thread of its own while stop is asked every few hundredths of a
    // second, so that the window answers and the write can still be dropped.
    // False when stop answered true (the sync is let end; the caller drops
    // the write) or the sync failed (failure() says).
    bool syncWritten(const std::function<bool()> &stop);

    // Keeps the file the write replaces: commit() leaves a copy of it beside
    // the target under a temporary name, held by this writer alone whatever
    // locks other programs hold on the target, for a writer whose work goes
    // on after the file (the books' commit) to put back with
    // restoreEarlier() when that fails.
    // The kept file goes when the writer does. Set before commit().
    void keepEarlier() { m_keepEarlier = true; }
    // The earlier file back in the target's place, or the written one
    // removed when there was none, and the folder synced; true when the
    // target was not replaced. False, with failure() naming the file and the
    // reason, when that failed.
    bool restoreEarlier();

    // The steps of putting a file in its place, in their order.
    enum class Step { SyncFile, Rename, SyncFolder };
    // What a test puts in the way of the steps (data/savefile_fortests.h):
    // called with the target before each step, an errno value it returns
    // fails the step as the system's call would, 0 lets the call run; and
    // called on the thread of syncWritten()'s sync as it begins.
    using StepHook = std::function<int(Step step, const QString &target)>;
    using SyncHold = std::function<void(const QString &target)>;

    QString target() const { return m_target; }
    // The temporary file (Temporary::Named), while open.
    QString temporaryPath() const { return m_temporary; }
    // The system's error number of the first failure, 0 without one.
    int systemError() const { return m_error; }
    // fileWriteFailure() of the target after a failure, "" without one.
    QString failure() const;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool fail(int error);
    bool openTemporary(bool targetExists);
    bool nameUnnamed();
    bool keepEarlierFile();
    void dropEarlier();
    void releaseEarlier();
    void drop();

    QString m_path;
    Temporary m_kind;
    QString m_target;
    QString m_temporary; // the temporary file's name; "" while it has none
    int m_fd = -1;
    QString m_earlier;    // the kept earlier file's name; "" when none is kept
    int m_earlierFd = -1; // the kept earlier file, open while it is held
    int m_error = 0;
    bool m_keepEarlier = false;
    bool m_replaced = false; // the target was replaced and restoreEarlier() can take it back
    bool m_synced = false;   // syncWritten() synced all that was written
};

// The part of a file written between two answers of the window: some
// milliseconds of copying.
inline constexpr qsizetype kFileWritePart = 1 << 20;
// Writes bytes to the open file in parts of kFileWritePart bytes, poll()
// between two: Cancelled when it said false, Failed when a part did not
// write (the file's error says why).
enum class PartsWritten { Done, Failed, Cancelled };
PartsWritten writeInParts(QIODevice &file, const QByteArray &bytes, const std::function<bool()> &poll);

// Writes bytes to path through a FileReplacement; *error then holds
// fileWriteFailure() on a failure.
bool saveFileAtomic(const QString &path, const QByteArray &bytes, QString *error = nullptr);

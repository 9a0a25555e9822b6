#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The company list "Lodrek_dblist.xml" and the shared reading of the small XML
// lists (company list, template list). Every file name is relative to the
// current directory, as the program keeps all its files there.

inline const QString kCompanyListFile = QStringLiteral("Lodrek_dblist.xml");
// The file a running copy of the program locks in its folder of books. It is
// no company's: nothing names it, backs it up, restores or imports over it.
inline const QString kFolderLockFile = QStringLiteral("Lodrek.lock");
// The program's settings, written in the folder of books as it ends.
inline const QString kSettingsFile = QStringLiteral("Lodrek.cfg");

// True for a name that stays inside the program's folder: not empty, no
// folder separator, no drive or stream colon, not "." or "..", no control
// character, and no file the program keeps there for itself but the company
// list, which its callers take as the list (isProgramFileName). Names that
// come from a company list or an archive are used only when this holds, as
// both may have been brought in from elsewhere.
bool isPlainFileName(const QString &name);

// True for a name the program writes or reads in its folder of books for
// itself: its settings, lock, note of books left whole (kBooksMarkFile,
// companies/booksmark.h), note of books a way in left half made
// (kUnfinishedBooksFile, companies/unfinishedbooks.h), template list, the template databases that list
// names in the folder (companies/templates.h) and company list, any file named
// after one of them (a side file, a kept copy: "Lodrek_dblist.xml-journal",
// "Lodrek_dblist.xml.vigane-..."), a writer's temporary file
// (temporaryFileName, data/savefile.h) and a task's staging folder
// (stagingPrefix, companies/stagedbooks.h). Names are compared as a file
// system that folds case and Unicode forms, or drops trailing dots and
// blanks, would take them: such a disk holds one file under both names.
bool isProgramFileName(const QString &name);

// A task (an import, a restore, a backup, a change of the company list, the
// start's cleanup) asks isProgramFileName of every name it handles. While a
// TaskFileNames lives on this thread, the template list is read once, as the
// outermost is made, and the task refuses the templates of that read;
// without one, every call reads the list, as the user may change it between
// two tasks.
class TaskFileNames {
public:
    TaskFileNames();
    ~TaskFileNames();
    TaskFileNames(const TaskFileNames &) = delete;
    TaskFileNames &operator=(const TaskFileNames &) = delete;
};

// The name of a company's books: isPlainFileName, and not the company list.
// What a list or an archive names as a company's file is used only when
// this holds.
bool isCompanyFileName(const QString &name);

// The leading decimal number of a text: leading blanks skipped, an optional
// sign, the digits up to the first other character; no digits give 0. Kept
// within +-999999999 so that numbering one above it cannot overflow.
int leadingNumber(const QString &text);

// Decodes the bytes of a list file: a UTF-8 or UTF-16 byte-order mark selects
// that encoding; without one the text is taken as UTF-8 when it is valid
// UTF-8, else as windows-1252.
QString decodeListBytes(const QByteArray &bytes);

// The rows of a two-level XML list: the root element rootTag holding elements
// itemTag, each with the child elements named in fields (one text per field,
// empty when the child is missing). Everything before the root is skipped;
// other elements are skipped whole. On a parse error the rows read before it
// stay and error holds the message.
struct XmlListRead {
    QList<QStringList> rows;
    QString error; // empty when the list read to its end
    bool ok() const { return error.isEmpty(); }
};
XmlListRead parseXmlList(const QByteArray &bytes, const QString &rootTag, const QString &itemTag, const QStringList &fields);

// The bytes of a list file. False with error set when it exists but does not
// read (a pipe is not waited on) or is far too large for a list; a missing
// file gives false with error empty.
bool readListFile(const QString &path, QByteArray &bytes, QString &error);

struct CompanyEntry {
    QString id;   // "Id": the company number as text
    QString name; // "Name"
    QString file; // "File": the database file
    bool operator==(const CompanyEntry &) const = default;
};

struct CompanyListRead {
    QList<CompanyEntry> entries;
    QString error; // empty when the file read to its end (or does not exist)
    bool exists = false;
    bool ok() const { return error.isEmpty(); }
};

CompanyListRead parseCompanyList(const QByteArray &bytes);
// Reads path (default: the company list in the current directory). A missing
// file is an empty list without error.
CompanyListRead readCompanyList(const QString &path = kCompanyListFile);

// The exact bytes of a company list: byte-order mark, declaration, CR LF line
// ends, tab indentation, texts escaped.
QByteArray companyListBytes(const QList<CompanyEntry> &entries);
// Writes the list through a temporary file and a rename, so a failed write
// leaves the previous list whole. False when the list could not be written;
// *failure then names the file and the system's reason.
bool writeCompanyList(const QList<CompanyEntry> &entries, const QString &path = kCompanyListFile, QString *failure = nullptr);

// The file name of company number text: "Lodrek" + id + ".db".
QString companyFileName(const QString &id);

#include "companies/companylist.h"

#include "companies/booksmark.h"
#include "companies/stagedbooks.h"
#include "companies/templates.h"
#include "companies/unfinishedbooks.h"
#include "data/codepage.h"
#include "data/readfile.h"
#include "data/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

// name as a file system that folds case and Unicode forms (a network share,
// another system's disk) takes it; one of Windows' drops trailing dots and
// blanks.
QString foldedFileName(const QString &name)
{
    QString folded = name.normalized(QString::NormalizationForm_C).toCaseFolded();
    while (folded.endsWith(u'.') || folded.endsWith(u' '))
        folded.chop(1);
    return folded;
}

// The template databases the template list names in the data folder,
// folded. A template named by a path into another folder holds no name here.
QStringList readFoldedTemplateFiles()
{
    QStringList folded;
    const QDir here = QDir::current();
    for (const DbTemplate &t : readTemplateList().templates) {
        if (t.file.isEmpty())
            continue;
        const QFileInfo file(here.absoluteFilePath(t.file));
        if (QDir(file.absolutePath()) == here)
            folded << foldedFileName(file.fileName());
    }
    return folded;
}

// The TaskFileNames living on this thread, and the read the outermost made.
thread_local int t_taskDepth = 0;
thread_local QStringList t_taskTemplates;

QStringList foldedTemplateFiles() { return t_taskDepth > 0 ? t_taskTemplates : readFoldedTemplateFiles(); }

} // namespace

bool isProgramFileName(const QString &name)
{
    static const QStringList own = [] {
        QStringList folded;
        for (const QString &file :
             {kSettingsFile, kFolderLockFile, kBooksMarkFile, kUnfinishedBooksFile, kTemplateListFile, kCompanyListFile})
            folded << foldedFileName(file);
        return folded;
    }();
    const QString folded = foldedFileName(name);
    if (folded.isEmpty())
        return false;
    // A side file or a kept copy is named after its file.
    for (const QString &file : own)
        if (folded.startsWith(file))
            return true;
    // A template is copied as every new company's books: books put in its
    // place would be every new company's after.
    for (const QString &file : foldedTemplateFiles())
        if (!file.isEmpty() && folded.startsWith(file))
            return true;
    return isTemporaryFileName(folded) || folded.startsWith(foldedFileName(stagingPrefix()));
}

TaskFileNames::TaskFileNames()
{
    if (t_taskDepth == 0)
        t_taskTemplates = readFoldedTemplateFiles();
    ++t_taskDepth;
}

TaskFileNames::~TaskFileNames()
{
    if (--t_taskDepth == 0)
        t_taskTemplates.clear();
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == u'/' || u == u'\\' || u == u':')
            return false;
    }
    return name == kCompanyListFile || !isProgramFileName(name);
}

bool isCompanyFileName(const QString &name) { return name != kCompanyListFile && isPlainFileName(name); }

int leadingNumber(const QString &text)
{
    constexpr qint64 limit = 999999999;
    qsizetype i = 0;
    while (i < text.size()
           && (text.at(i) == u' ' || text.at(i) == u'\t' || text.at(i) == u'\n' || text.at(i) == u'\r' || text.at(i) == u'\v'
               || text.at(i) == u'\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') {
        value = std::min(limit, value * 10 + (text.at(i).unicode() - u'0'));
        ++i;
    }
    return int(negative ? -value : value);
}

QString decodeListBytes(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return utf16.decode(bytes.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252.decode(bytes);
    return QString::fromLatin1(bytes);
}

namespace {

// Why the list did not read, in the user's words: the parser's own texts
// are English, so only its kind of error is taken; where the reading stopped
// the line and column tell.
QString xmlErrorReason(const QXmlStreamReader &xml)
{
    switch (xml.error()) {
    case QXmlStreamReader::CustomError:
        return xml.errorString(); // raised here, in Estonian
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("fail lõpeb enne, kui loetelu on lõpetatud");
    case QXmlStreamReader::UnexpectedElementError:
        return QStringLiteral("ootamatu element");
    case QXmlStreamReader::NotWellFormedError:
    case QXmlStreamReader::NoError:
        break;
    }
    return QStringLiteral("see ei ole korrektne XML");
}

} // namespace

XmlListRead parseXmlList(const QByteArray &bytes, const QString &rootTag, const QString &itemTag, const QStringList &fields)
{
    XmlListRead out;
    // The text is decoded here, so the declaration's encoding is not consulted.
    QXmlStreamReader xml(decodeListBytes(bytes));
    while (!xml.atEnd() && !xml.isStartElement())
        xml.readNext();
    if (!xml.hasError() && !xml.isStartElement())
        xml.raiseError(QStringLiteral("puudub element %1").arg(rootTag));
    else if (!xml.hasError() && xml.name() != rootTag)
        xml.raiseError(QStringLiteral("oodati elementi %1, leiti %2").arg(rootTag, xml.name().toString()));

    while (!xml.hasError() && xml.readNextStartElement()) {
        if (xml.name() != itemTag) {
            xml.skipCurrentElement();
            continue;
        }
        QStringList row(fields.size());
        while (xml.readNextStartElement()) {
            const qsizetype field = fields.indexOf(xml.name().toString());
            if (field < 0) {
                xml.skipCurrentElement();
                continue;
            }
            row[field] = xml.readElementText(QXmlStreamReader::SkipChildElements);
        }
        if (xml.hasError())
            break;
        out.rows.append(row);
    }
    if (xml.hasError())
        out.error = QStringLiteral("Viga XML failis, rida %1, veerg %2: %3")
                        .arg(xml.lineNumber())
                        .arg(xml.columnNumber())
                        .arg(xmlErrorReason(xml));
    return out;
}

CompanyListRead parseCompanyList(const QByteArray &bytes)
{
    static const QStringList fields{QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("File")};
    const XmlListRead read = parseXmlList(bytes, QStringLiteral("FileList"), QStringLiteral("DbFile"), fields);
    CompanyListRead out;
    out.exists = true;
    out.error = read.error;
    for (const QStringList &row : read.rows)
        out.entries.append({row.at(0), row.at(1), row.at(2)});
    return out;
}

bool readListFile(const QString &path, QByteArray &bytes, QString &error)
{
    QFile file(path);
    if (!file.exists())
        return false;
    if (!openRegularFile(file, &error))
        return false;
    // A list of companies or templates is a few kilobytes; one far larger
    // (say a damaged file, or one an import unpacked) is not read into memory.
    constexpr qint64 Limit = 64 * 1024 * 1024;
    if (file.size() > Limit) {
        error = QStringLiteral("Fail on liiga suur: ") + path;
        return false;
    }
    bytes = file.readAll();
    return true;
}

CompanyListRead readCompanyList(const QString &path)
{
    QByteArray bytes;
    CompanyListRead out;
    if (readListFile(path, bytes, out.error))
        return parseCompanyList(bytes);
    out.exists = !out.error.isEmpty();
    return out;
}

namespace {

// XML character data: "&", "<" and ">" escaped. What XML 1.0 cannot carry
// (control characters other than tab, and the characters no file carries:
// withoutUncarried) is left out so the list stays readable.
QString escapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : withoutUncarried(text)) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        default:
            if (c.unicode() >= 0x20 || c == u'\t')
                out += c;
        }
    }
    return out;
}

} // namespace

QByteArray companyListBytes(const QList<CompanyEntry> &entries)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n");
    if (entries.isEmpty()) {
        text += QStringLiteral("<FileList></FileList>\r\n");
    } else {
        text += QStringLiteral("<FileList>\r\n");
        for (const CompanyEntry &e : entries) {
            text += QStringLiteral("\t<DbFile>\r\n");
            text += QStringLiteral("\t\t<Id>") + escapeText(e.id) + QStringLiteral("</Id>\r\n");
            text += QStringLiteral("\t\t<Name>") + escapeText(e.name) + QStringLiteral("</Name>\r\n");
            text += QStringLiteral("\t\t<File>") + escapeText(e.file) + QStringLiteral("</File>\r\n");
            text += QStringLiteral("\t</DbFile>\r\n");
        }
        text += QStringLiteral("</FileList>\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool writeCompanyList(const QList<CompanyEntry> &entries, const QString &path, QString *failure)
{
    return saveFileAtomic(path, companyListBytes(entries), failure);
}

QString companyFileName(const QString &id) { return QStringLiteral("Lodrek") + id + QStringLiteral(".db"); }

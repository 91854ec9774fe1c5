/*
 * Reads Quillet data files in two steps. indexFile scans a file once and makes one ZelvanObject
 * for each object line, holding its key, its position in the file, and the file's size and
 * modification time. Table rows that begin with a Tab are passed over. parseObject later reopens
 * the file, checks that the file has not changed, goes to the entry's position, and chooses a
 * notes, table or general parser from the line's type field. Each parser creates the object, gives
 * it to the entry as owner and marks it loaded; a failure is shown once and marks the entry
 * readFailed.
 */
#include "QuilletReader.h"

#include "AutomationError.h"
#include "ClassRegistry.h"
#include "LineScanner.h"
#include "MemberCall.h"
#include "MessageService.h"
#include "ObjectDatabase.h"
#include "TableReadFailure.h"
#include "ZelvanObject.h"
#include "ZelvanTable.h"

#include <QDateTime>
#include <QFileInfo>
#include <limits>
#include <memory>

namespace QuilletReader {
namespace {

const QString Crlf = QStringLiteral("\r\n");

// Both the stamp taken by indexFile and the later check use this function, so both compare the
// same millisecond values.
qint64 modifiedMsecs(const QFileInfo& info)
{
    return info.lastModified().toMSecsSinceEpoch();
}

// Positions recorded by indexFile are valid only for the file as it was then. A missing file, a
// different size or a different modification time raises an AutomationError.
void requireUnchanged(const ZelvanObject& entry)
{
    const QFileInfo info(entry.parentPath());
    if (!info.exists() || info.size() != entry.fileSize() || modifiedMsecs(info) != entry.fileModified())
        throw AutomationError(
            QStringLiteral("The data file '%1' has changed since the document read it. Reload the document to use "
                           "its objects.")
                .arg(entry.parentPath()),
            QStringLiteral("Objects"));
}

// Creates a registered class; nullptr (no message) for any other.
std::unique_ptr<QObject> createRegistered(const QString& progId)
{
    try {
        return std::unique_ptr<QObject>(ClassRegistry::instance().create(progId));
    } catch (const AutomationError&) {
        return nullptr;
    }
}

// Type and name come from the database's NOTES row. Field 3 gives how many following lines form
// the text; each line loses its first character, and each ends with CRLF. For example, a count of
// 2 over the lines "\tabc" and "" gives "abc\r\n\r\n". A count that is not a short number reads no
// lines. The entry is marked loaded even when the class cannot be created.
void parseNotes(ZelvanObject& entry, LineScanner& scanner, const ObjectDatabase& database)
{
    const auto row = database.lookup(QStringLiteral("NOTES"));
    if (!row)
        return;
    entry.setObjectType(row->progId);
    entry.setName(row->name);
    const QString name = scanner.field(1);
    bool isNumber = false;
    const int lines = scanner.field(3).toShort(&isNumber);
    const QString extra = scanner.field(4);
    QString text;
    for (int i = 0; isNumber && i < lines && scanner.readLine(); ++i)
        text += (scanner.line().isEmpty() ? QString() : scanner.line().mid(1)) + Crlf;
    std::unique_ptr<QObject> object = createRegistered(row->progId);
    if (object)
        MemberCall::call(object.get(), QStringLiteral("Initialize"), {QVariant(QVariantList{name, text, extra, QVariant()})});
    entry.setObject(object.release(), true);
    entry.setLoaded(true);
}

// The line after the object line gives the column tags. The column count is the number of
// significant fields minus one, so 4 fields give 3 columns, taken from fields 2, 3 and 4. The next
// line gives the units for the same columns. If the file ends before either line, the entry has a
// type but stays neither loaded nor failed.
void parseTable(ZelvanObject& entry, LineScanner& scanner)
{
    auto table = std::make_unique<ZelvanTable>();
    entry.setObjectType(table->ProgID());
    entry.setName(QStringLiteral("ZelvanTable"));
    if (!scanner.readLine())
        return;
    const int columns = std::max(0, scanner.significantFieldCount() - 1);
    QStringList tags;
    for (int c = 0; c < columns; ++c)
        tags << scanner.field(c + 2);
    if (!scanner.readLine())
        return;
    // At most one unit per column: further units on the line are not read.
    QStringList units;
    for (int c = 0; c < columns; ++c)
        units << scanner.field(c + 2);
    // The rows begin on the line after the units line (none at the end of the file).
    const qint64 firstRow = scanner.nextPosition();
    try {
        // The same tag list is passed as both the second and the third list.
        table->Init(entry.key(), QStringLiteral("Table"), tags, tags, units);
    } catch (const AutomationError& e) {
        MessageService::show(e.description(), QStringLiteral("Unable to initialize Table ") + entry.key(),
                             MessageService::Icon::Critical);
        entry.setReadFailed(true);
        return;
    }
    // Parse takes an int position. A table starting beyond that range is left unloaded without a
    // message.
    if (firstRow > std::numeric_limits<int>::max())
        return;
    try {
        table->Parse(entry.parentPath(), int(firstRow), 0);
    } catch (const AutomationError& e) {
        // A table that cannot be read whole (more rows than a table holds, a read that failed) is reported with
        // the file it lies in, so that nobody takes the document's blank page for the data; it stays unparsed.
        const QString key = entry.key();
        // Keys are the file prefix, "!", then the object's id. The message shows only the part
        // after the first "!".
        const qsizetype bang = key.indexOf(QLatin1Char('!'));
        MessageService::show(QStringLiteral("The table %1 of \"%2\" could not be read: %3")
                                 .arg(bang < 0 ? key : key.mid(bang + 1), entry.parentPath(),
                                      TableReadFailure::reason(*table, e)),
                             QStringLiteral("Unable to read Table ") + key, MessageService::Icon::Critical);
        entry.setReadFailed(true);
        return;
    }
    entry.setObject(table.release(), true);
    entry.setLoaded(true);
}

// The class comes from the type in field 2. Initialize gets one list: field 1, then fields 3 to
// the last significant field, then a null. For example, 5 fields give [f1, f3, f4, f5, null]. A
// class that cannot be created leaves the entry typed but unloaded.
void parseDataObject(ZelvanObject& entry, LineScanner& scanner, const ObjectDatabase& database)
{
    const auto row = database.lookup(scanner.field(2));
    if (!row)
        return;
    entry.setObjectType(row->progId);
    entry.setName(row->name);
    std::unique_ptr<QObject> object = createRegistered(row->progId);
    if (!object)
        return;
    const int n = scanner.significantFieldCount();
    QVariantList fields{scanner.field(1)};
    for (int f = 3; f <= n; ++f)
        fields << scanner.field(f);
    fields << QVariant();
    const MemberCall::Result result = MemberCall::call(object.get(), QStringLiteral("Initialize"), {QVariant(fields)});
    if (!result.ok()) {
        const QString key = entry.key();
        const qsizetype bang = key.indexOf(QLatin1Char('!'));
        const QString description = result.missing() ? QStringLiteral("The object has no Initialize member.")
                                                     : result.error.description();
        MessageService::show(QStringLiteral("An error occured processing the data file...") + Crlf + Crlf + description
                                 + Crlf + QStringLiteral("Object Key: ") + (bang < 0 ? key : key.mid(bang + 1)),
                             QStringLiteral("Invalid Data File... (%1)").arg(scanner.lineNumber()),
                             MessageService::Icon::Critical);
        entry.setReadFailed(true);
        return;
    }
    entry.setObject(object.release(), true);
    entry.setLoaded(true);
}

} // namespace

bool isQuilletHeader(const QString& line)
{
    return line.startsWith(QLatin1String("QUILLET")) || line.startsWith(QLatin1String("KRX900"));
}

// Skips "TAG" and the one character after it, keeps the text up to the first Tab, and trims
// trailing white space: "TAG ABC  \tx" gives "ABC". A line without the prefix leaves tag
// untouched.
bool tagOfLine(const QString& line, QString& tag)
{
    if (!line.startsWith(QLatin1String("TAG")))
        return false;
    QString text = line.mid(4).section(QLatin1Char('\t'), 0, 0);
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    tag = text;
    return true;
}

// On failure, the returned Index has ok false with an error and a title. The entries are new
// objects for the caller to own.
Index indexFile(const QString& path, const QString& keyPrefix, const std::function<void(int)>& progress)
{
    Index index;
    LineScanner scanner;
    if (!scanner.open(path)) {
        index.error = QStringLiteral("The file '%1' cannot be opened.").arg(path);
        index.errorTitle = QStringLiteral("Unable to open file...");
        return index;
    }
    const QFileInfo info(path);
    const qint64 size = info.size();
    const qint64 modified = modifiedMsecs(info);
    // A line that cannot be read (one longer than any line of a data file, too) ends the read with its reason.
    const auto failure = [&](const QString& otherwise) {
        index.error = scanner.lineTooLong() ? scanner.refusal()
                      : scanner.failed()    ? QStringLiteral("The file '%1' could not be read.").arg(path)
                                            : otherwise;
        index.errorTitle = QStringLiteral("File Error...");
        return index;
    };
    if (!scanner.readLine())
        return failure(QStringLiteral("The file is empty."));
    index.header = scanner.line();
    if (!scanner.readLine())
        return failure(QStringLiteral("The file ends after its first line."));
    index.hasTag = tagOfLine(scanner.line(), index.tag);
    // Table rows (lines that begin with a Tab) are passed over undecoded: they are parsed by their table.
    while (scanner.readLineSkipping('\t')) {
        // Field 1 is the object's id, so a line without it is not an object.
        if (scanner.fieldCount() < 2)
            continue;
        // Indexing stops at the first line lying past the 32-bit limit. The entries found before
        // it are kept, and the index still counts as ok.
        if (scanner.lineStart() > std::numeric_limits<qint32>::max())
            break; // positions are kept in 32 bits
        auto* entry = new ZelvanObject;
        // parseObject reopens the file by parentPath, so keyPrefix has to name the file itself.
        entry->setKey(keyPrefix + QLatin1Char('!') + scanner.field(1));
        entry->setParentPath(keyPrefix);
        entry->setFilePosition(scanner.lineStart());
        entry->setFileStamp(size, modified);
        index.entries.append(entry);
        if (progress)
            progress(scanner.percentDone());
    }
    // A read that fails part way keeps none of the entries.
    if (scanner.failed()) {
        qDeleteAll(index.entries);
        index.entries.clear();
        return failure(QString());
    }
    index.ok = true;
    return index;
}

// requireUnchanged runs first, so a changed file is reported even for an entry that failed before.
// If the file cannot be opened, the position sought or the line read, the entry stays unloaded
// without a message.
void parseObject(ZelvanObject& entry, const ObjectDatabase& database)
{
    requireUnchanged(entry);
    if (entry.readFailed())
        return; // said once, when it was read
    LineScanner scanner;
    if (!scanner.open(entry.parentPath()) || !scanner.seek(entry.filePosition()) || !scanner.readLine())
        return;
    const QString type = scanner.field(2);
    if (type == QLatin1String("NOTES"))
        parseNotes(entry, scanner, database);
    else if (type == QLatin1String("TABLE"))
        parseTable(entry, scanner);
    else
        parseDataObject(entry, scanner, database);
}

} // namespace QuilletReader

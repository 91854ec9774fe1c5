#include "Version3Reader.h"

#include "AutomationError.h"
#include "ClassRegistry.h"
#include "LineScanner.h"
#include "MemberCall.h"
#include "MessageService.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanTable.h"

#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <cmath>
#include <limits>
#include <memory>

Q_LOGGING_CATEGORY(lcVersion3, "orvalis.document.version3")

namespace {

const QString Crlf = QStringLiteral("\r\n");
const QString Prefix = QStringLiteral("ZelvanQuilletObjects.");

// A failure that ends the read.
struct ReadFailed
{
};

// A number of the file (a notes count, a run's first number) as a 16-bit integer: the whole text a number in
// the user's format (or with "."), rounded to the nearest whole number with halves to even.
qint16 toInteger16(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale::system().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        throw ReadFailed{};
    value = std::nearbyint(value);
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        throw ReadFailed{};
    return qint16(value);
}

// The class a ProgID names, without its version ("ZelvanQuilletObjects.ZelvanPoten.1" -> "...ZelvanPoten").
QString plainProgId(const QString& progId)
{
    const qsizetype dot = progId.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        bool number = false;
        progId.mid(dot + 1).toInt(&number);
        if (number)
            return progId.left(dot);
    }
    return progId;
}

// Column units: the comma-separated items in order, the last one repeated; all empty without items.
QStringList columnUnits(const QString& items, int columns)
{
    const QStringList list = items.split(QLatin1Char(','));
    QStringList units;
    for (int i = 0; i < columns; ++i)
        units << (items.isEmpty() ? QString() : list.at(std::min<qsizetype>(i, list.size() - 1)));
    return units;
}

// Where the scan resumes after a table: the table's Parse reports the first byte of the line that ended it
// plus one, or, when the rows ran to the end of the file, the file's size. The two meet when the ending line
// is one byte at the very end; the byte before tells them apart.
qint64 resumePosition(const QString& path, qint64 mark)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const qint64 size = file.size();
    const qint64 start = mark - 1;
    if (mark <= 0 || start >= size)
        return size;
    if (start == 0)
        return 0;
    if (!file.seek(start - 1))
        return -1;
    const QByteArray two = file.read(2);
    if (two.size() != 2)
        return -1;
    const bool lineStart = two[0] == '\n' || (two[0] == '\r' && two[1] != '\n');
    return lineStart ? start : size;
}

} // namespace

Version3Reader::Version3Reader(const Version3Tags& tags, Target target) : m_tags(tags), m_target(std::move(target)) {}
Version3Reader::~Version3Reader() = default;

bool Version3Reader::CheckFileTag(QString& line, const Version3Tags& tags)
{
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        line.truncate(tab);
    return tags.isFileTag(line);
}

QStringList Version3Reader::fileTagCandidates(const QString& path, const Version3Tags& tags)
{
    QStringList candidates;
    LineScanner scanner;
    if (!scanner.open(path))
        return candidates;
    for (int i = 0; i < 3 && scanner.readLine(); ++i) {
        QString line = scanner.line();
        if (CheckFileTag(line, tags))
            candidates << line;
    }
    return candidates;
}

int Version3Reader::GetFieldNumber(const LineScanner& parser)
{
    return parser.significantFieldCount();
}

bool Version3Reader::read(const QString& path, const QString& fileTag)
{
    m_path = path;
    m_added.clear();
    m_rows = m_tags.rowsOf(fileTag);
    LineScanner parser;
    if (!parser.open(path))
        return false;
    m_parser = &parser;
    m_readSucceeded = true;
    while (m_readSucceeded && parser.readLine())
        HandleVersion3Line();
    if (parser.failed())
        m_readSucceeded = false;
    m_parser = nullptr;
    if (!m_readSucceeded && m_target.objects) {
        // Nothing of a failed read stays in the document.
        for (const QString& key : std::as_const(m_added))
            m_target.objects->Remove(key);
        m_added.clear();
    }
    return m_readSucceeded;
}

void Version3Reader::fail()
{
    m_readSucceeded = false;
}

void Version3Reader::HandleVersion3Line()
{
    if (m_target.progress)
        m_target.progress(m_parser->percentDone());
    const QString f1 = m_parser->field(1);
    const Version3Tags::Row* found = f1.isEmpty() ? nullptr : m_rows.find(f1);
    if (!found || found->objectType.isEmpty())
        return;
    Version3Tags::Row row = *found;
    if (row.currentTag.isEmpty())
        row.currentTag = f1;
    try {
        if (row.objectType == QLatin1String("TAG")) {
            if (m_target.onAnalysisTag && !m_target.onAnalysisTag(row.currentTag))
                fail();
        } else if (row.objectType == QLatin1String("NOTES")) {
            readNotes(row);
        } else if (row.objectType == QLatin1String("TABLE")) {
            readTables(row);
        } else {
            readParameter(row);
        }
    } catch (const ReadFailed&) {
        fail();
    } catch (const AutomationError&) {
        fail();
    }
}

void Version3Reader::file(DocumentModel::ZelvanObject* entry)
{
    const QString key = entry->key();
    entry->setLoaded(true);
    if (!m_target.objects)
        delete entry;
    else if (m_target.objects->AddWrapper(entry))
        m_added << key;
    else
        qCWarning(lcVersion3).noquote() << "The object" << key << "of line" << m_parser->lineNumber()
                                        << "is left out: the document already holds an object under that key.";
}

void Version3Reader::readNotes(const Version3Tags::Row& row)
{
    const auto type = m_target.objectDatabase.lookup(QStringLiteral("NOTES"));
    if (!type)
        return;
    const int count = toInteger16(m_parser->field(2));
    QString text;
    // A block cut short by the end of the file keeps the lines that are there.
    for (int i = 0; i < count && m_parser->readLine(); ++i)
        text += m_parser->line().mid(1) + Crlf;
    std::unique_ptr<QObject> object(ClassRegistry::instance().create(type->progId));
    const MemberCall::Result init = MemberCall::call(
        object.get(), QStringLiteral("Initialize"), {QVariant(QVariantList{row.currentTag, text, row.descriptor, QVariant()})});
    if (!init.ok() || !object->setProperty("Parent", m_target.keyPrefix))
        throw ReadFailed{};
    auto* entry = new DocumentModel::ZelvanObject;
    entry->setKey(m_target.keyPrefix + QLatin1Char('!') + row.currentTag);
    entry->setObjectType(type->progId);
    entry->setName(type->name);
    entry->setObject(object.release(), true);
    file(entry);
}

bool Version3Reader::readTable(const QString& key, int columns, const QStringList& tags, const QStringList& prompts,
                               const QStringList& units)
{
    auto table = std::make_unique<ZelvanTable>();
    auto* entry = new DocumentModel::ZelvanObject;
    entry->setKey(key);
    entry->setObjectType(table->ProgID());
    entry->setName(QStringLiteral("ZelvanTable"));
    std::unique_ptr<DocumentModel::ZelvanObject> guard(entry);
    // The units line; the rows begin on the line after it.
    const qint64 rows = m_parser->readLine() ? m_parser->nextPosition() : m_parser->size();
    if (rows > std::numeric_limits<int>::max())
        throw ReadFailed{};
    table->Init(key, QStringLiteral("Table"), columns, tags, prompts, units);
    table->setParentText(m_target.keyPrefix);
    qint32 end = 0;
    try {
        end = table->Parse(m_path, int(rows), 0);
    } catch (const AutomationError& e) {
        // The read fails; the reason (more rows than a table holds, a line that could not be read) is said with
        // the file it lies in.
        const qsizetype bang = key.indexOf(QLatin1Char('!'));
        MessageService::show(QStringLiteral("The table %1 of \"%2\" could not be read: %3")
                                 .arg(bang < 0 ? key : key.mid(bang + 1), m_path, e.description()),
                             QStringLiteral("Unable to read Table ") + key, MessageService::Icon::Critical);
        throw ReadFailed{};
    }
    const qint64 resume = resumePosition(m_path, qint64(quint32(end)));
    if (resume < 0 || !m_parser->seek(resume))
        throw ReadFailed{};
    entry->setObject(table.release(), true);
    file(guard.release());
    return true;
}

void Version3Reader::readTables(const Version3Tags::Row& row)
{
    const QString f1 = m_parser->field(1);
    if (!m_parser->readLine())
        throw ReadFailed{};
    const int columns = m_parser->fieldCount() - 1;
    if (columns < 1)
        throw ReadFailed{};
    QStringList tags, prompts;
    for (int i = 0; i < columns; ++i) {
        tags << QStringLiteral("COL%1").arg(i);
        prompts << m_parser->field(i + 2);
    }
    const QStringList units = columnUnits(row.subDescriptor1, columns);
    const QString key = m_target.keyPrefix + QLatin1Char('!') + row.currentTag;
    if (!row.multiple) {
        readTable(key, columns, tags, prompts, units);
        return;
    }
    int n = toInteger16(f1.mid(row.descriptor.size()));
    for (;;) {
        readTable(key + QString::number(n), columns, tags, prompts, units);
        if (!m_parser->readLine())
            return;
        if (!m_parser->field(1).startsWith(row.descriptor)) {
            // The run has ended: the line after it is a line of its own.
            if (!m_parser->seek(m_parser->lineStart()))
                throw ReadFailed{};
            return;
        }
        if (!m_parser->readLine()) // the next table's prompts line, whose content is not used
            return;
        if (n == std::numeric_limits<qint16>::max())
            throw ReadFailed{};
        ++n;
    }
}

void Version3Reader::readParameter(const Version3Tags::Row& row)
{
    const auto type = m_target.objectDatabase.lookup(row.objectType);
    if (!type)
        return;
    const QString f1 = m_parser->field(1), f2 = m_parser->field(2), f3 = m_parser->field(3), f4 = m_parser->field(4);
    const QString kind = plainProgId(type->progId);
    const QVariant empty;
    QVariantList array;
    if (kind == Prefix + QLatin1String("ZelvanPoten")) {
        array = {f1, f2, f3, row.descriptor, empty};
    } else if (kind == Prefix + QLatin1String("ZelvanQuant") || kind == Prefix + QLatin1String("ZelvanIQuant")
               || kind == Prefix + QLatin1String("ZelvanLabel") || kind == Prefix + QLatin1String("ZelvanStatic")
               || kind == Prefix + QLatin1String("ZelvanSelector") || kind == Prefix + QLatin1String("ZelvanToggle")) {
        array = {f1, f2, row.descriptor, empty};
    } else if (kind == Prefix + QLatin1String("ZelvanOneParam")) {
        array = {f1, f2, f3, row.descriptor, row.subDescriptor1, empty};
    } else if (kind == Prefix + QLatin1String("ZelvanTwoParam")) {
        QString first = f3, second = f4;
        if (m_parser->fieldCount() != 4 || row.multiple) {
            first = m_parser->readLine() ? m_parser->field(2) : QString();
            second = m_parser->readLine() ? m_parser->field(2) : QString();
        }
        array = {f1, f2, first, second, row.descriptor, row.subDescriptor1, row.subDescriptor2, empty};
    }
    auto* entry = new DocumentModel::ZelvanObject;
    std::unique_ptr<DocumentModel::ZelvanObject> guard(entry);
    entry->setKey(m_target.keyPrefix + QLatin1Char('!') + row.currentTag);
    entry->setObjectType(type->progId);
    entry->setName(type->name);
    std::unique_ptr<QObject> object(ClassRegistry::instance().create(type->progId));
    const MemberCall::Result init = MemberCall::call(object.get(), QStringLiteral("Initialize"), {QVariant(array)});
    if (!init.ok() || !object->setProperty("Parent", m_target.keyPrefix)) {
        MessageService::show(QStringLiteral("This is not a valid data file.  Please double check your filename."),
                             QStringLiteral("Invalid File... (%1)").arg(m_parser->lineNumber()),
                             MessageService::Icon::Critical);
        throw ReadFailed{};
    }
    entry->setObject(object.release(), true);
    file(guard.release());
}

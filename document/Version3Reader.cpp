/*
 * Reads a version-3 data file line by line through a LineScanner. Each line's first field is
 * resolved against the rows the tag database gives for the file tag, and notes, table and
 * parameter objects are built and filed into the target's object collection. read() resets the
 * per-read state and drives HandleVersion3Line for each line, while the read helpers pull an
 * object's continuation lines from the same scanner through nextLine, so the main loop resumes
 * after them. Failures travel as ReadFailed or AutomationError exceptions up to
 * HandleVersion3Line, which turns each into one call to fail(); fail clears m_readSucceeded, and
 * that stops the loop.
 */
#include "Version3Reader.h"

#include "AutomationError.h"
#include "ClassRegistry.h"
#include "LineReader.h"
#include "LineScanner.h"
#include "MemberCall.h"
#include "MessageService.h"
#include "TableReadFailure.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanTable.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QLoggingCategory>
#include <cmath>
#include <limits>
#include <memory>

// Used only for the warning in file() about an object left out under a key the document already
// holds.
Q_LOGGING_CATEGORY(lcVersion3, "orvalis.document.version3")

namespace {

// Ends every notes line, so two text lines "a" and "b" become "a\r\nb\r\n".
const QString Crlf = QStringLiteral("\r\n");
// Compared with a type's ProgID, version removed, to choose the layout of the Initialize array in
// readParameter.
const QString Prefix = QStringLiteral("ZelvanQuilletObjects.");

// A failure that ends the read, and why (a null reason: the callee has shown its own message).
struct ReadFailed
{
    // fail() shows no message when this is null.
    QString reason;
};

// The reason for a line longer than any line of a data file (the message names the line).
QString tooLong()
{
    return QStringLiteral("the line is ") + LineScanner::tooLongText();
}

// A number of the file (a notes count, a run's first number) as a 16-bit integer: the whole text a number in
// the user's format (or with "."), rounded to the nearest whole number with halves to even.
qint16 toInteger16(const QString& text, const QString& what)
{
    // Built before the checks so that both the parse failure and the range failure throw the same
    // text, e.g. what "the notes count" and text "abc" give: the notes count "abc" is not a number
    // from -32768 to 32767.
    const ReadFailed notANumber{QStringLiteral("%1 \"%2\" is not a number from -32768 to 32767").arg(what, text)};
    const QString trimmed = text.trimmed();
    bool ok = false;
    // The system locale is tried first and the C locale second, so a number written with "." is
    // accepted whatever the user's format; trimming keeps surrounding blanks from failing the
    // parse.
    double value = QLocale::system().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        throw notANumber;
    // The range is checked after rounding, so 32767.4 becomes 32767 and is accepted, while 32767.5
    // becomes 32768 and is refused; 2.5 gives 2 and 3.5 gives 4.
    value = std::nearbyint(value);
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        throw notANumber;
    return qint16(value);
}

// The class a ProgID names, without its version ("ZelvanQuilletObjects.ZelvanPoten.1" -> "...ZelvanPoten").
QString plainProgId(const QString& progId)
{
    // A dot at position 0, or no dot, leaves the ProgID as it is, and so does a last part that is
    // not an integer: "A.B" stays "A.B" and "A.B.1" becomes "A.B".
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
    // Splitting an empty text still gives one empty item, hence the explicit isEmpty test. Items
    // "V,A" with 4 columns give V, A, A, A.
    const QStringList list = items.split(QLatin1Char(','));
    QStringList units;
    for (int i = 0; i < columns; ++i)
        units << (items.isEmpty() ? QString() : list.at(std::min<qsizetype>(i, list.size() - 1)));
    return units;
}

} // namespace

// m_tags is held by reference, so the tags object must outlive the reader.
Version3Reader::Version3Reader(const Version3Tags& tags, Target target) : m_tags(tags), m_target(std::move(target)) {}
Version3Reader::~Version3Reader() = default;

bool Version3Reader::CheckFileTag(QString& line, const Version3Tags& tags)
{
    // A line without a Tab is tested whole; "FILE\tx" is tested as "FILE".
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        line.truncate(tab);
    return tags.isFileTag(line);
}

QStringList Version3Reader::fileTagCandidates(const QString& path, const Version3Tags& tags, QString* refusal)
{
    QStringList candidates;
    LineScanner scanner;
    if (!scanner.open(path))
        return candidates;
    // At most three lines are read, fewer when the file ends first.
    for (int i = 0; i < 3 && scanner.readLine(); ++i) {
        QString line = scanner.line();
        if (CheckFileTag(line, tags))
            candidates << line;
    }
    // A too-long line makes readLine return false and ends the loop; any candidates found before
    // it are dropped.
    if (scanner.lineTooLong()) {
        if (refusal)
            *refusal = scanner.refusal();
        return {};
    }
    return candidates;
}

int Version3Reader::GetFieldNumber(const LineScanner& parser)
{
    return parser.significantFieldCount();
}

bool Version3Reader::read(const QString& path, const QString& fileTag)
{
    // Every per-read member is reset, so one reader can run more than one read; m_rows is loaded
    // for this file tag.
    m_path = path;
    m_added.clear();
    m_analysisTag = false;
    m_tablesRead = 0;
    m_passedOver.clear();
    m_record = PassedOver();
    m_rows = m_tags.rowsOf(fileTag);
    LineScanner parser;
    // m_parser points at a local scanner, so it is set back to null on both returns.
    m_parser = &parser;
    if (!parser.open(path)) {
        fail(QStringLiteral("the file cannot be opened"));
        m_parser = nullptr;
        return false;
    }
    // fail() clears this during a line, so the loop stops after the line that failed.
    m_readSucceeded = true;
    while (m_readSucceeded && parser.readLine())
        HandleVersion3Line();
    // readLine returns false both at the end of the file and on a failure; failed() tells them
    // apart.
    if (m_readSucceeded && parser.failed())
        fail(parser.lineTooLong() ? tooLong() : QStringLiteral("the file cannot be read"));
    // Closes a record still open at the end of the file, so its table counts in
    // tablesOfAnotherTag.
    endPassedOver();
    if (m_readSucceeded) {
        // The message is placed on the line of the first table that was passed over.
        const QString another = tablesOfAnotherTag(fileTag);
        if (!another.isEmpty())
            fail(another, m_passedOver.first().line);
    }
    m_parser = nullptr;
    // m_added holds only keys that AddWrapper accepted during this read, so objects the document
    // held before are not touched.
    if (!m_readSucceeded && m_target.objects) {
        // Nothing of a failed read stays in the document.
        for (const QString& key : std::as_const(m_added))
            m_target.objects->Remove(key);
        m_added.clear();
    }
    return m_readSucceeded;
}

void Version3Reader::fail(const QString& reason, int at)
{
    m_readSucceeded = false;
    if (reason.isNull())
        return;
    // One message for the failure, naming the file, the line and the reason.
    const int line = at > 0 ? at : m_parser ? m_parser->lineNumber() : 0;
    QString sentence = reason.trimmed();
    // "no rows.." becomes "no rows" and then "no rows."; a reason ending in "?" keeps it, so the
    // question of tablesOfAnotherTag ends the message.
    while (sentence.endsWith(QLatin1Char('.')))
        sentence.chop(1); // the reasons of the objects end in their own period
    if (!sentence.endsWith(QLatin1Char('?')))
        sentence += QLatin1Char('.');
    MessageService::show(QStringLiteral("This is not a valid data file.  Please double check your filename.\n\n"
                                        "%1, line %2: %3")
                             .arg(QDir::toNativeSeparators(m_path), QString::number(line), sentence),
                         QStringLiteral("Invalid File... (%1)").arg(line), MessageService::Icon::Critical);
}

bool Version3Reader::nextLine()
{
    // Only a too-long line throws, so callers see the end of the file as a plain false.
    if (m_parser->readLine())
        return true;
    if (m_parser->lineTooLong())
        throw ReadFailed{tooLong()};
    return false;
}

void Version3Reader::HandleVersion3Line()
{
    if (m_target.progress)
        m_target.progress(m_parser->percentDone());
    const QString f1 = m_parser->field(1);
    // An empty first field, as on a line that begins with a Tab, is never looked up and goes to
    // passOver as a continuation line.
    const Version3Tags::Row* found = f1.isEmpty() ? nullptr : m_rows.find(f1);
    if (!found) {
        passOver(f1);
        return;
    }
    // A resolved line closes any record being passed over, even a line the tag names to be
    // ignored.
    endPassedOver();
    if (found->objectType.isEmpty())
        return; // a line the tag names to be ignored
    // Copied so that the current tag can be defaulted without changing m_rows; a row with no
    // CurrentTag takes the line's first field as its tag and so as its key.
    Version3Tags::Row row = *found;
    if (row.currentTag.isEmpty())
        row.currentTag = f1;
    try {
        // Without a callback the analysis tag is taken as attached. m_analysisTag turns on the
        // check for a file of another experiment.
        if (row.objectType == QLatin1String("TAG")) {
            if (m_target.onAnalysisTag && !m_target.onAnalysisTag(row.currentTag))
                fail(QString()); // the callee has said why
            else
                m_analysisTag = true;
        } else if (row.objectType == QLatin1String("NOTES")) {
            readNotes(row);
        } else if (row.objectType == QLatin1String("TABLE")) {
            readTables(row);
        } else {
            readParameter(row);
        }
    } catch (const ReadFailed& failure) {
        fail(failure.reason);
    } catch (const AutomationError& e) {
        fail(e.description());
    }
}

QObject* Version3Reader::create(const QString& progId)
{
    QObject* object = ClassRegistry::instance().create(progId);
    if (!object)
        throw ReadFailed{QStringLiteral("this program cannot make the object it describes (a part of the program is "
                                        "missing)")};
    return object;
}

void Version3Reader::passOver(const QString& f1)
{
    const QString text = m_parser->line();
    // A non-empty first field opens a record only when it stands alone on its line; otherwise no
    // record is open and the Tab lines after it are ignored.
    if (!f1.isEmpty()) {
        endPassedOver();
        if (GetFieldNumber(*m_parser) == 1)
            m_record = PassedOver{f1, m_parser->lineNumber(), {}, 0};
        return;
    }
    // Tab lines count only while a record is open; an empty line that does not begin with a Tab is
    // ignored.
    if (m_record.name.isEmpty() || !text.startsWith(QLatin1Char('\t')))
        return;
    // The first Tab line holds the prompts, from field 2 on, since field 1 is the empty text
    // before the Tab: "\tTime\tVolume" gives Time and Volume.
    if (m_record.tabLines++ == 0) {
        for (int f = 2; f <= GetFieldNumber(*m_parser); ++f)
            m_record.prompts << m_parser->field(f);
    }
}

void Version3Reader::endPassedOver()
{
    // Prompts, units and at least one row make a table.
    if (!m_record.name.isEmpty() && m_record.tabLines >= 3 && !m_record.prompts.isEmpty())
        m_passedOver << m_record;
    m_record = PassedOver();
}

QString Version3Reader::tablesOfAnotherTag(const QString& fileTag) const
{
    // Only a file with an attached analysis, no table read and at least one passed-over table is
    // refused.
    if (!m_analysisTag || m_tablesRead > 0 || m_passedOver.isEmpty())
        return QString();
    const QLocale english(QLocale::English);
    QStringList held;
    for (const PassedOver& t : m_passedOver)
        held << QStringLiteral("%1 (%2 rows of %3)").arg(t.name, english.toString(t.tabLines - 2), t.prompts.join(QStringLiteral(", ")));
    QStringList named;
    for (auto it = m_rows.all().cbegin(); it != m_rows.all().cend(); ++it) {
        if (it.value().objectType != QLatin1String("TABLE"))
            continue;
        QString name = it.key();
        // For a run with descriptor "RUN" and name "RUN1", the name shown is "RUN1, RUN2, ...".
        if (it.value().multiple) {
            // A run of tables: its first name, the next one and so on.
            bool number = false;
            const int first = name.mid(it.value().descriptor.size()).toInt(&number);
            if (number)
                name += QStringLiteral(", %1%2, ...").arg(it.value().descriptor).arg(first + 1);
        }
        named << name;
    }
    named.sort();
    const int shown = 3; // the first tables of the file say enough
    // With 5 held tables the first three are listed and " and 2 more" follows; "tables" is plural
    // only when more than one is held.
    const QString more = held.size() > shown ? QStringLiteral(" and %1 more").arg(held.size() - shown) : QString();
    return QStringLiteral("the file is tagged %1, but none of its tables is one that files tagged %1 hold (%2): it holds "
                          "the table%3 %4%5. Is it a file of another experiment?")
        .arg(fileTag, named.isEmpty() ? QStringLiteral("none") : named.join(QStringLiteral("; ")),
             held.size() > 1 ? QStringLiteral("s") : QString(), QStringList(held.mid(0, shown)).join(QStringLiteral(", ")), more);
}

void Version3Reader::file(DocumentModel::ZelvanObject* entry)
{
    // The key is read first, since afterwards the entry may be deleted or owned by the collection.
    const QString key = entry->key();
    entry->setLoaded(true);
    // Without a collection the entry is deleted and the read still checks the file. A refused
    // entry's key is not recorded, so a failed read does not remove the object already under it.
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
    // An unlisted notes type skips the line silently; its text lines then arrive as Tab lines and
    // are passed over.
    const auto type = m_target.objectDatabase.lookup(QStringLiteral("NOTES"));
    if (!type)
        return;
    // A count of zero or less reads no text lines.
    const int count = toInteger16(m_parser->field(2), QStringLiteral("the notes count"));
    QString text;
    // A block cut short by the end of the file keeps the lines that are there.
    for (int i = 0; i < count && nextLine(); ++i)
        text += m_parser->line().mid(1) + Crlf;
    std::unique_ptr<QObject> object(create(type->progId));
    // Initialize takes one argument: the list of tag, text, descriptor and a null value.
    const MemberCall::Result init = MemberCall::call(
        object.get(), QStringLiteral("Initialize"), {QVariant(QVariantList{row.currentTag, text, row.descriptor, QVariant()})});
    if (!init.ok())
        throw ReadFailed{QStringLiteral("the notes \"%1\" cannot be made: %2").arg(row.currentTag, init.error.description())};
    if (!object->setProperty("Parent", m_target.keyPrefix))
        throw ReadFailed{QStringLiteral("the notes \"%1\" take no parent").arg(row.currentTag)};
    auto* entry = new DocumentModel::ZelvanObject;
    entry->setKey(m_target.keyPrefix + QLatin1Char('!') + row.currentTag);
    entry->setObjectType(type->progId);
    entry->setName(type->name);
    // The object passes to the entry only after every check, so a throw before this point deletes
    // it through the unique_ptr.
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
    // The guard owns the entry until it is filed, so any throw below deletes it.
    std::unique_ptr<DocumentModel::ZelvanObject> guard(entry);
    // The units line; the rows begin on the line after it. They are read from the scanner's own buffer, so
    // the file is read once however many tables it holds, and the scan goes on at the line after them.
    nextLine();
    if (m_parser->failed())
        throw ReadFailed{QStringLiteral("the file cannot be read")};
    // The units line is skipped: the units come from the tag row through columnUnits.
    table->Init(key, QStringLiteral("Table"), columns, tags, prompts, units);
    table->setParentText(m_target.keyPrefix);
    LineReader* reader = m_parser->lineReader();
    if (!reader)
        throw ReadFailed{QStringLiteral("the file cannot be read")};
    // parseLines returns the file position at which the scan goes on.
    qint64 resume = 0;
    try {
        resume = table->parseLines(*reader);
    } catch (const AutomationError& e) {
        if (reader->lineTooLong()) {
            // The rows read before it and the line itself count, so that the message names that line.
            m_parser->countLinesTaken(table->Rows() + 1);
            throw ReadFailed{tooLong()};
        }
        // More rows than a table holds, or a line that could not be read: said with the table it stopped.
        const qsizetype bang = key.indexOf(QLatin1Char('!'));
        throw ReadFailed{QStringLiteral("the table %1 could not be read: %2")
                             .arg(bang < 0 ? key : key.mid(bang + 1), TableReadFailure::reason(*table, e))};
    }
    // Keeps the scanner's line numbers in step with the rows read from its buffer, before it is
    // moved past them.
    m_parser->countLinesTaken(table->Rows());
    if (!m_parser->seek(resume))
        throw ReadFailed{QStringLiteral("the file cannot be read after the rows of table \"%1\"").arg(key)};
    entry->setObject(table.release(), true);
    file(guard.release());
    // Read by tablesOfAnotherTag: one table read is enough to keep a file from being refused.
    ++m_tablesRead;
    return true;
}

void Version3Reader::readTables(const Version3Tags::Row& row)
{
    const QString f1 = m_parser->field(1);
    if (!nextLine())
        throw ReadFailed{QStringLiteral("the table \"%1\" ends before its line of column prompts").arg(f1)};
    // Field 1 is empty before the leading Tab, so "\tTime\tVolume" gives 2 columns; a line without
    // a Tab gives 0 and is refused.
    const int columns = m_parser->fieldCount() - 1;
    if (columns < 1)
        throw ReadFailed{QStringLiteral("the line of column prompts of table \"%1\" holds no Tab").arg(f1)};
    QStringList tags, prompts;
    for (int i = 0; i < columns; ++i) {
        // Column tags are positional: COL0, COL1 and so on.
        tags << QStringLiteral("COL%1").arg(i);
        prompts << m_parser->field(i + 2);
    }
    const QStringList units = columnUnits(row.subDescriptor1, columns);
    const QString key = m_target.keyPrefix + QLatin1Char('!') + row.currentTag;
    if (!row.multiple) {
        readTable(key, columns, tags, prompts, units);
        return;
    }
    // The run's first number follows the descriptor in the first field: "RUN1" with descriptor
    // "RUN" gives 1, and each table's key gets its number appended.
    int n = toInteger16(f1.mid(row.descriptor.size()), QStringLiteral("the first number of the run of tables"));
    // After each table the next line is read; a first field that begins with the descriptor starts
    // the next table of the run, which reuses the first table's columns, prompts and units.
    for (;;) {
        readTable(key + QString::number(n), columns, tags, prompts, units);
        if (!nextLine())
            return;
        if (!m_parser->field(1).startsWith(row.descriptor)) {
            // The run has ended: the line after it is a line of its own.
            if (!m_parser->unreadLine())
                throw ReadFailed{QStringLiteral("the file cannot be read")};
            return;
        }
        if (!nextLine()) // the next table's prompts line, whose content is not used
            return;
        // Tested before the increment, so n never leaves the 16-bit range; a run that reaches
        // 32767 cannot go on.
        if (n == std::numeric_limits<qint16>::max())
            throw ReadFailed{QStringLiteral("the run of tables \"%1\" numbers beyond 32767").arg(row.descriptor)};
        ++n;
    }
}

void Version3Reader::readParameter(const Version3Tags::Row& row)
{
    // A type the object database does not list skips the line silently.
    const auto type = m_target.objectDatabase.lookup(row.objectType);
    if (!type)
        return;
    const QString f1 = m_parser->field(1), f2 = m_parser->field(2), f3 = m_parser->field(3), f4 = m_parser->field(4);
    // The version is removed, so "ZelvanQuilletObjects.ZelvanPoten.1" and
    // "ZelvanQuilletObjects.ZelvanPoten" choose the same layout.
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
        // The two values come from fields 3 and 4 only when the line has exactly 4 fields and the
        // row is not multiple; otherwise each comes from field 2 of one of the next two lines, and
        // is empty when the file ends first.
        if (m_parser->fieldCount() != 4 || row.multiple) {
            first = nextLine() ? m_parser->field(2) : QString();
            second = nextLine() ? m_parser->field(2) : QString();
        }
        array = {f1, f2, first, second, row.descriptor, row.subDescriptor1, row.subDescriptor2, empty};
    } else {
        throw ReadFailed{QStringLiteral("the setting \"%1\" is of a kind (%2) that this program does not read from "
                                        "version-3 files").arg(f1, row.objectType)};
    }
    auto* entry = new DocumentModel::ZelvanObject;
    std::unique_ptr<DocumentModel::ZelvanObject> guard(entry);
    entry->setKey(m_target.keyPrefix + QLatin1Char('!') + row.currentTag);
    entry->setObjectType(type->progId);
    entry->setName(type->name);
    std::unique_ptr<QObject> object(create(type->progId));
    // The whole array is passed as the single argument of Initialize.
    const MemberCall::Result init = MemberCall::call(object.get(), QStringLiteral("Initialize"), {QVariant(array)});
    if (!init.ok())
        throw ReadFailed{QStringLiteral("the setting \"%1\" refuses its fields: %2").arg(f1, init.error.description())};
    if (!object->setProperty("Parent", m_target.keyPrefix))
        throw ReadFailed{QStringLiteral("the setting \"%1\" takes no parent").arg(f1)};
    entry->setObject(object.release(), true);
    // The guard is released only after the object was made, initialized and given its parent.
    file(guard.release());
}

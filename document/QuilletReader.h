#pragma once
#include <QList>
#include <QString>
#include <functional>

class ObjectDatabase;
namespace DocumentModel {
class ZelvanObject;
}
using DocumentModel::ZelvanObject;

// The older data-file dialect (Quillet files): a header line beginning "QUILLET" or "KRX900", a TAG line
// naming the analysis tag, then one line per object, "<name><Tab><TYPE><Tab>...", with continuation lines that
// begin with a Tab (a table's header, units and rows; a notes text). Opening a file only indexes its object
// lines; each object is parsed from its line when it is first used.
namespace QuilletReader {

// The result of indexing a file. On failure `error` and `errorTitle` say what to show.
struct Index
{
    bool ok = false;
    QString error;
    QString errorTitle;
    QString header;   // line 1
    bool hasTag = false;
    QString tag;      // the analysis tag of the TAG line
    QList<ZelvanObject*> entries; // unparsed entries keyed "<keyPrefix>!<name>", owned by the caller
};

// Does a first line begin the older dialect ("QUILLET" or "KRX900", exact case)?
bool isQuilletHeader(const QString& line);
// The tag of a TAG line (from its 5th character to the next Tab, trailing blanks removed); false when the
// line does not begin with "TAG".
bool tagOfLine(const QString& line, QString& tag);

// Reads lines 1 and 2 and indexes every object line. progress gets 0 to 100 after each object line.
Index indexFile(const QString& path, const QString& keyPrefix, const std::function<void(int)>& progress = {});

// Parses an entry's line into its object (ObjectType, Name, TheObject, Loaded). A type the database does not
// list, a class that is not registered or an unreadable line leave the entry unparsed without a message; a
// table whose header or rows cannot make a table, and a line the data object refuses, are reported in a message
// box once and leave it unparsed (readFailed: later calls do nothing). Throws AutomationError when the data file
// has changed since it was indexed.
void parseObject(ZelvanObject& entry, const ObjectDatabase& database);

} // namespace QuilletReader

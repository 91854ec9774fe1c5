// Reads arbitrary bytes as a data file of both dialects: indexes it as an older-dialect file and parses every
// object line it finds, with the object types of the shipped object database; then reads it whole as a
// version-3 file under a tag whose rows give every object kind (notes, a table, a numbered run of tables,
// every parameter kind in its one- and three-line forms), and checks its first lines for file tags.
#include "MessageService.h"
#include "ObjectDatabase.h"
#include "QuilletClasses.h"
#include "QuilletReader.h"
#include "Version3Reader.h"
#include "Version3Tags.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdint>

namespace {

const char* const Types[] = {"POTEN", "QUANT", "IQUANT", "LABEL", "STATIC", "NOTES", "SELECTOR", "TOGGLE",
                             "ONEPARAM", "TWOPARAM", "MLTPARAM", "DROPDOWN", "VARUNITS", "AESELECT"};
const char* const Kinds[] = {"Poten", "Quant", "IQuant", "Label", "Static", "Notes", "Selector", "Toggle",
                             "OneParam", "TwoParam", "MltParam", "Dropdown", "VarUnits", "AeSelect"};

void makeDatabase()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    db.open();
    QSqlQuery query(db);
    query.exec(QStringLiteral("CREATE TABLE tblObjects (Tag TEXT, CLSID TEXT, Name TEXT)"));
    for (size_t i = 0; i < std::size(Types); ++i) {
        query.prepare(QStringLiteral("INSERT INTO tblObjects VALUES (?, ?, ?)"));
        query.addBindValue(QString::fromLatin1(Types[i]));
        query.addBindValue(QStringLiteral("ZelvanQuilletObjects.Zelvan%1.1").arg(QLatin1String(Kinds[i])));
        query.addBindValue(QStringLiteral("Zelvan%1").arg(QLatin1String(Kinds[i])));
        query.exec();
    }
}

// A tag database whose file tag "F" interprets one-letter names: every kind the version-3 dialect carries.
void makeTagDatabase(const QString& path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzztags"));
    db.setDatabaseName(path);
    db.open();
    QSqlQuery query(db);
    for (const char* statement : {
             "CREATE TABLE tblFileTags (TagID INTEGER PRIMARY KEY, Tag TEXT)",
             "CREATE TABLE tblObjectTags (ID INTEGER PRIMARY KEY, TagID INTEGER, ObjectTag TEXT, ObjectType TEXT, "
             "Descriptor TEXT, SubDescriptor1 TEXT, SubDescriptor2 TEXT, CurrentTag TEXT, Multiple INTEGER)",
             "CREATE VIEW qryObjectTags AS SELECT f.Tag AS Tag, o.* FROM tblFileTags f JOIN tblObjectTags o ON f.TagID = o.TagID",
             "INSERT INTO tblFileTags VALUES (1, 'F')",
             "INSERT INTO tblObjectTags (TagID, ObjectTag, ObjectType, Descriptor, SubDescriptor1, SubDescriptor2, "
             "CurrentTag, Multiple) VALUES (1, 'F', 'TAG', NULL, NULL, NULL, 'A', 0), (1, 'N', 'NOTES', 'n', NULL, NULL, NULL, 0), "
             "(1, 'T', 'TABLE', NULL, 's,V', NULL, NULL, 0), (1, 'C1', 'TABLE', 'C', 's,,A', NULL, 'C', 1), "
             "(1, 'P', 'POTEN', 'p', NULL, NULL, NULL, 0), (1, 'Q', 'QUANT', 'q', NULL, NULL, NULL, 0), "
             "(1, 'I', 'IQUANT', 'i', NULL, NULL, NULL, 0), (1, 'L', 'LABEL', 'l', NULL, NULL, NULL, 0), "
             "(1, 'S', 'SELECTOR', 's', NULL, NULL, NULL, 0), (1, 'G', 'TOGGLE', 'g', NULL, NULL, NULL, 0), "
             "(1, 'O', 'ONEPARAM', 'o', 'v', NULL, NULL, 0), (1, 'W', 'TWOPARAM', 'w', 'a', 'b', NULL, 0), "
             "(1, 'X', 'TWOPARAM', 'x', 'a', 'b', NULL, 1), (1, 'M', 'MLTPARAM', 'm', NULL, NULL, NULL, 0)"})
        query.exec(QString::fromLatin1(statement));
    db.close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv); // kept to the end: the SQL connections outlive it
    (void)app;
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.dat"));
    static const bool ready = [] {
        registerQuilletClasses();
        makeDatabase();
        makeTagDatabase(dir.filePath(QStringLiteral("tags.mdb")));
        MessageService::setResponder([](const MessageService::Message&) { return int(MessageService::Ok); });
        return true;
    }();
    (void)ready;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QuilletReader::Index index = QuilletReader::indexFile(path, path);
    const ObjectDatabase database(QStringLiteral("fuzz"));
    for (ZelvanObject* entry : index.entries) {
        QuilletReader::parseObject(*entry, database);
        delete entry;
    }

    static const Version3Tags tags(dir.filePath(QStringLiteral("tags.mdb")));
    Version3Reader::fileTagCandidates(path, tags);
    ZelvanObjects objects;
    Version3Reader::Target target;
    target.objects = &objects;
    target.objectDatabase = ObjectDatabase(QStringLiteral("fuzz"));
    target.keyPrefix = path;
    target.onAnalysisTag = [](const QString&) { return true; };
    Version3Reader reader(tags, std::move(target));
    reader.read(path, QStringLiteral("F"));
    return 0;
}

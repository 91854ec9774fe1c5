// Indexes arbitrary bytes as an older-dialect data file and parses every object line it finds, with the object
// types of the shipped object database.
#include "MessageService.h"
#include "ObjectDatabase.h"
#include "QuilletClasses.h"
#include "QuilletReader.h"
#include "ZelvanObject.h"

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
    return 0;
}

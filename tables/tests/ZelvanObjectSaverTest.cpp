/*
 * Tests that ZelvanObjectSaver writes an object's class id followed by its stream state, either to
 * a device or to a script-style stream object, and reads records back in the order they were
 * written. It also checks that the saver refuses a record of another class, an object without
 * stream state and a stream object without a device. The remaining tests check that the
 * analysis-object classes can be created under several names and by class id, and that ZelvanTable
 * members can be reached through MemberCall and from a QJSEngine script, where booleans come back
 * as -1.
 */
#include "AnalysisObjects.h"
#include "ClassRegistry.h"
#include "MemberCall.h"
#include "TableTestSupport.h"
#include "TestSupport.h"
#include "ZelvanObjectSaver.h"
#include "ZelvanVariantTable.h"

#include <QBuffer>
#include <QJSEngine>

using TableTest::failureOf;

namespace {

// A stream object as script-side wrappers offer it: the device under the property "IStream".
class StreamObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* IStream READ stream)
public:
    // The device is not owned; it must outlive this object, as the test's stack buffer does.
    explicit StreamObject(QIODevice* device) : m_device(device) {}
    QObject* stream() const { return m_device; }

private:
    QIODevice* m_device;
};

TEST(ZelvanObjectSaver, SaveWritesTheClassIdThenTheTablesStreamForm)
{
    // The record's first 16 bytes are the class id, and everything after them must equal what
    // savedState writes, so the saver adds no length or padding.
    auto table = TableTest::fiveRows();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ZelvanObjectSaver saver;
    saver.Save(table.get(), &buffer);
    EXPECT_EQ(bytes.left(16), TestSupport::fromHex("4F 0B 78 C8 42 1F D4 11 BF 42 00 60 97 37 B5 E5"));
    EXPECT_EQ(bytes.mid(16), TableTest::savedState(*table));
}

TEST(ZelvanObjectSaver, RecordsLoadBackInOrderThroughAStreamObject)
{
    auto first = TableTest::fiveRows();
    first->setPrompt("first");
    first->setParentText("run.dta");
    auto second = std::make_unique<ZelvanVariantTable>();
    // The arguments are tag "S", prompt "second", a column count of 1 and one column tag "x", with
    // no prompts or units.
    second->Init("S", "second", 1, QStringList{"x"}, {}, {});
    second->AddRow({QStringLiteral("cell")});

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    StreamObject stream(&buffer);
    ZelvanObjectSaver saver;
    EXPECT_EQ(saver.GetIStream(&stream), &buffer);
    saver.Save(first.get(), &stream);
    saver.Save(second.get(), &stream);
    // Both records were written to the same buffer, so its position is at the end and must go back
    // to 0 before loading.
    buffer.seek(0);

    ZelvanTable table;
    ZelvanVariantTable variant;
    saver.Load(&table, &stream);
    saver.Load(&variant, &stream);
    // The buffer being at its end after two loads shows that each Load consumed exactly one record
    // and left the next one in place.
    EXPECT_TRUE(buffer.atEnd());
    EXPECT_EQ(table.Grid(), first->Grid());
    EXPECT_EQ(table.Prompt(), "first");
    EXPECT_EQ(table.parentText(), "run.dta");
    EXPECT_EQ(variant.Column(0), QVariantList{QStringLiteral("cell")});
}

TEST(ZelvanObjectSaver, LoadRefusesARecordOfAnotherClass)
{
    auto table = TableTest::fiveRows();
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ZelvanObjectSaver saver;
    saver.Save(table.get(), &buffer);
    // The record starts with ZelvanTable's class id, so loading it into a ZelvanVariantTable fails
    // on the id before any state is read, and the variant stays uninitialised.
    buffer.seek(0);
    ZelvanVariantTable variant;
    EXPECT_EQ(failureOf([&] { saver.Load(&variant, &buffer); }),
              "CZelvanObjectSaver:Load - The stored object is of another class.");
    EXPECT_FALSE(variant.isInitialized());
}

TEST(ZelvanObjectSaver, ObjectsWithoutStreamStateAndStreamObjectsWithoutStreamsFail)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ZelvanObjectSaver saver;
    QObject plain;
    try {
        saver.Save(&plain, &buffer);
        FAIL();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), HResult::NoInterface);
        EXPECT_EQ(e.source(), ZelvanObjectSaver::ProgId);
    }
    // The object is checked before anything is written, so a refused Save leaves no class id in
    // the buffer.
    EXPECT_EQ(buffer.size(), 0);
    ZelvanTable table;
    // A QObject without an "IStream" property and a null stream object fail with the same text,
    // once for Save and once for Load.
    EXPECT_EQ(failureOf([&] { saver.Save(&table, &plain); }),
              "CZelvanObjectSaver:Save - The stream object has no stream.");
    EXPECT_EQ(failureOf([&] { saver.Load(&table, nullptr); }),
              "CZelvanObjectSaver:Load - The stream object has no stream.");
}

TEST(AnalysisObjects, ClassesAreRegisteredByBothProgIdsAndClassId)
{
    registerAnalysisObjectsClasses();
    // The second call must neither fail nor change what the first registered.
    registerAnalysisObjectsClasses(); // idempotent
    const ClassRegistry& registry = ClassRegistry::instance();
    struct Expected
    {
        QString progId;
        QUuid classId;
        const char* className;
    };
    for (const Expected& e : {Expected{ZelvanTable::ProgId, ZelvanTable::ClassId, "ZelvanTable"},
                              Expected{ZelvanVariantTable::ProgId, ZelvanVariantTable::ClassId, "ZelvanVariantTable"},
                              Expected{ZelvanObjectSaver::ProgId, ZelvanObjectSaver::ClassId, "ZelvanObjectSaver"}}) {
        // For each class, four names are accepted: the full ProgId, the ProgId without its last
        // two characters, that shorter name in upper case, and the class id's string form.
        const QString plain = e.progId.chopped(2);
        for (const QString& name : {e.progId, plain, plain.toUpper(), e.classId.toString()}) {
            std::unique_ptr<QObject> object(registry.create(name));
            EXPECT_STREQ(object->metaObject()->className(), e.className) << name.toStdString();
        }
    }
    EXPECT_EQ(ZelvanTable::ClassId, QUuid::fromString(QStringLiteral("{C8780B4F-1F42-11D4-BF42-00609737B5E5}")));
    EXPECT_EQ(ZelvanVariantTable::ClassId, QUuid::fromString(QStringLiteral("{63DB6482-244A-11D5-A1A3-00609737B5E5}")));
    EXPECT_EQ(ZelvanObjectSaver::ClassId, QUuid::fromString(QStringLiteral("{4D5B0E22-B0B1-11D4-A1A0-00609737B5E5}")));
}

TEST(AnalysisObjects, TablesAreCallableByMemberName)
{
    ZelvanTable table;
    // Init takes a tag, a prompt, the column count and the column tags, so this table has columns
    // "a" and "b".
    ASSERT_TRUE(MemberCall::call(&table, "Init", {"T", "P", 2, QVariantList{"a", "b"}, QVariantList{}, QVariantList{}}).ok());
    ASSERT_TRUE(MemberCall::call(&table, "AddRow", {QVariant(QVariantList{1, 2})}).ok());
    // AddArray takes a list of columns: [3,5] goes to "a" and [4,6] to "b". This gives the rows
    // (1,2), (3,4) and (5,6), so there are 3 rows and column "b" holds {2,4,6}.
    ASSERT_TRUE(MemberCall::call(&table, "AddArray", {QVariant(QVariantList{QVariantList{3, 5}, QVariantList{4, 6}})}).ok());
    EXPECT_EQ(MemberCall::get(&table, "rows").value.toInt(), 3);
    EXPECT_EQ(MemberCall::call(&table, "Column", {"b"}).value.value<QList<float>>(), (QList<float>{2, 4, 6}));
    // Arrays go out as a list of columns through the registered conversion.
    const QVariant array = MemberCall::call(&table, "Array").value;
    EXPECT_EQ(array.value<QVariantList>().at(1).toList(), (QVariantList{2.0f, 4.0f, 6.0f}));
    ASSERT_TRUE(MemberCall::put(&table, "EnabledOnly", true).ok());
    // A boolean true put into EnabledOnly is stored as -1.
    EXPECT_EQ(table.enabledOnly(), -1);
    const MemberCall::Result failed = MemberCall::call(&table, "Column", {"c"});
    EXPECT_EQ(failed.status, MemberCall::Status::Failed);
    EXPECT_EQ(failed.error.description(), "CZelvanTable:Column - Column Tag not found.");
}

TEST(AnalysisObjects, ScriptsUseTablesWithVbBooleans)
{
    QJSEngine engine;
    ZelvanTable table;
    engine.globalObject().setProperty("t", engine.newQObject(&table));
    // The table lives on the stack, so the engine must not take ownership and delete it.
    QJSEngine::setObjectOwnership(&table, QJSEngine::CppOwnership);
    const QJSValue result = engine.evaluate(R"(
        t.Init("T", "P", 2, ["a", "b"], ["pa", "pb"], ["ua", "ub"]);
        t.AddRow([1, 2]); t.AddArray([[3, 5], [4, 6]]);
        t.Enabled(1, true); t.Enabled(1, false);
        t.EnabledOnly = true;
        t.Column("b").length + "," + t.Rows + "," + t.EnabledOnly + "," + t.Column(0)[1];
    )");
    ASSERT_FALSE(result.isError()) << result.toString().toStdString();
    // Enabled(1,false) disables row 1, and EnabledOnly then makes Column skip that row. Column "b"
    // becomes {2,6}, with length 2, and column 0 becomes {1,5}, so [1] is 5. Rows still counts all
    // 3, and EnabledOnly reads back as -1.
    EXPECT_EQ(result.toString(), "2,3,-1,5");
}

} // namespace

#include "ZelvanObjectSaverTest.moc"

/*
 * Round-trips the parameter classes through their Persistable save and load on an in-memory
 * QBuffer. The tests check exact bytes, property values, the dirty mark, refusal of newer
 * versions, loads across kinds, and truncated or corrupt streams. Objects are made through
 * ClassRegistry by registered name, and the save and load helpers wrap a ByteStream around a
 * buffer. load turns an AutomationError into its description, so a test asserts failure by a
 * non-empty result. fillDistinctly and writableProperties together let the round-trip tests
 * compare every writable property of a kind without naming each one.
 */
#include "AutomationError.h"
#include "ByteStream.h"
#include "ClassRegistry.h"
#include "MemberCall.h"
#include "QuilletClasses.h"
#include "TestSupport.h"
#include "ZelvanDataObject.h"
#include "QuilletZelvanObject.h"
#include "ZelvanView.h"

#include <QBuffer>
#include <QMetaProperty>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Registration runs before every create, so a test needs no setup of its own and repeated
// registration must be harmless. The registry name is built as ZelvanQuilletObjects.<name>.1, and
// the caller owns the returned object.
std::unique_ptr<QObject> create(const QString& name)
{
    registerQuilletClasses();
    return std::unique_ptr<QObject>(ClassRegistry::instance().create(QStringLiteral("ZelvanQuilletObjects.%1.1").arg(name)));
}

// Callers must pass a Persistable object, because the helpers below use the result of this cast
// without a check.
Persistable* persistable(QObject* object) { return qobject_cast<Persistable*>(object); }

// clearDirty is handed straight to save; the dirty-mark test saves with false to show that the
// mark then survives.
QByteArray save(QObject* object, bool clearDirty = true)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ByteStream out(&buffer);
    persistable(object)->save(out, clearDirty);
    return buffer.data();
}

// Loads the bytes; returns the failure's description, or an empty text when the load succeeded.
QString load(QObject* object, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ByteStream in(&buffer);
    try {
        persistable(object)->load(in);
    } catch (const AutomationError& e) {
        // An error with an empty description still maps to a non-empty text, so an empty return
        // means success and nothing else.
        return e.description().isEmpty() ? QStringLiteral("failed") : e.description();
    }
    return QString();
}

const QStringList& dataKinds()
{
    // The fourteen data kinds. The view tests build each kind's view class from this list by
    // appending View to the name.
    static const QStringList kinds{"ZelvanPoten",  "ZelvanQuant",    "ZelvanIQuant",   "ZelvanLabel",    "ZelvanStatic",
                                   "ZelvanNotes",  "ZelvanSelector", "ZelvanToggle",   "ZelvanOneParam", "ZelvanTwoParam",
                                   "ZelvanMltParam", "ZelvanDropdown", "ZelvanVarUnits", "ZelvanAeSelect"};
    return kinds;
}

QMap<QString, QVariant> writableProperties(const QObject* object, const QStringList& skip)
{
    QMap<QString, QVariant> values;
    const QMetaObject* meta = object->metaObject();
    for (int i = QWidget::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        // Object-pointer properties and the names in skip stay out of the map. The two maps are
        // compared as QVariant maps, so both the type and the value of each property must match.
        if (p.isWritable() && !skip.contains(QString::fromLatin1(p.name())) && p.metaType() != QMetaType::fromType<QObject*>())
            values.insert(QString::fromLatin1(p.name()), p.read(object));
    }
    return values;
}

// Gives every writable property a value of its own: texts, numbers and true.
void fillDistinctly(QObject* object)
{
    // n numbers only the properties actually written, so every text, float and int differs from
    // the others. The µ in each text puts a character outside ASCII through the stream.
    int n = 0;
    const QMetaObject* meta = object->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (!p.isWritable() || p.metaType() == QMetaType::fromType<QObject*>())
            continue;
        ++n;
        QVariant value;
        switch (p.metaType().id()) {
        case QMetaType::QString: value = QStringLiteral("text %1 \u00b5").arg(n); break;
        // 1.25 × n is exact in binary for small n, for example 3.75 when n is 3, so a float round
        // trip can be compared for equality.
        case QMetaType::Float: value = 1.25f * float(n); break;
        case QMetaType::Int: value = 1000 + n; break;
        case QMetaType::Bool: value = true; break;
        // Properties of other types keep their defaults, but the round trip still compares them.
        default: continue;
        }
        // ASSERT_TRUE in a void helper only returns from the helper, so the calling test goes on
        // after a failed write.
        ASSERT_TRUE(p.write(object, value)) << p.name();
    }
}

TEST(Persistence, QuantStreamIsByteExact)
{
    auto quant = create(QStringLiteral("ZelvanQuant"));
    quant->setProperty("Tag", QStringLiteral("V"));
    quant->setProperty("Prompt", QStringLiteral("Volts"));
    quant->setProperty("Value", 1.5f);
    // The expected stream is fixed byte for byte. Its 46 bytes must also be what sizeMax reports
    // for this content.
    const QByteArray expected = TestSupport::fromHex(
        "00 09 00 00 D8 13 00 00 D8 13 00 00 08 00 04 00 00 00 56 00 00 00"
        " 08 00 0C 00 00 00 56 00 6F 00 6C 00 74 00 73 00 00 00 04 00 00 00 C0 3F");
    EXPECT_EQ(expected.size(), 46);
    EXPECT_EQ(save(quant.get()), expected);
    // The dynamic_cast presumes that a Quant implements QuilletPersistable; a null result would
    // crash here rather than fail.
    EXPECT_EQ(dynamic_cast<QuilletPersistable*>(persistable(quant.get()))->sizeMax(), 46);
}

TEST(Persistence, NullTagIsWrittenAsAbsentAndReadBackNull)
{
    auto quant = create(QStringLiteral("ZelvanQuant"));
    const QByteArray bytes = save(quant.get());
    // The six bytes starting at offset 12 hold the Tag; with no Tag set, they are compared against
    // this fixed pattern.
    EXPECT_EQ(bytes.mid(12, 6), TestSupport::fromHex("08 00 00 00 00 00"));
    auto copy = create(QStringLiteral("ZelvanQuant"));
    // The copy starts with a non-null Tag, so the final check shows that load replaces it with
    // null rather than leaving it alone.
    copy->setProperty("Tag", QStringLiteral("old"));
    ASSERT_EQ(load(copy.get(), bytes), QString());
    EXPECT_TRUE(copy->property("Tag").toString().isNull());
}

TEST(Persistence, EveryKindRoundTripsItsPropertiesButParent)
{
    for (const QString& kind : dataKinds()) {
        auto object = create(kind);
        // Filling leaves no property at its default, so a field that save or load skips shows up
        // as a mismatch.
        fillDistinctly(object.get());
        const QByteArray bytes = save(object.get());
        auto copy = create(kind);
        ASSERT_EQ(load(copy.get(), bytes), QString()) << qPrintable(kind);
        // Parent is left out of the equality; the next check shows it comes back empty on the
        // copy.
        EXPECT_EQ(writableProperties(copy.get(), {"Parent"}), writableProperties(object.get(), {"Parent"}))
            << qPrintable(kind);
        EXPECT_TRUE(copy->property("Parent").toString().isEmpty()) << qPrintable(kind);
        // Saving the copy must reproduce the same bytes. This catches a field that loads into the
        // wrong property or is written back in another form.
        EXPECT_EQ(save(copy.get()), bytes) << qPrintable(kind);
    }
}

// Every text a kind keeps is read back at any length a put takes: 524,288 characters is the first length whose
// stored count (2 bytes a character and the terminator) passes 1 MiB.
TEST(Persistence, EveryKindReadsBackTextsOfMoreThanOneMebibyte)
{
    for (const QString& kind : dataKinds()) {
        auto object = create(kind);
        fillDistinctly(object.get());
        const QMetaObject* meta = object->metaObject();
        int texts = 0;
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            if (!p.isWritable() || p.metaType().id() != QMetaType::QString || QLatin1String(p.name()) == "Parent")
                continue;
            // Each text gets its own length and letter: the first gets 524,288 'a's, the second
            // 524,289 'b's, and so on. Two texts loaded into swapped properties therefore differ.
            ASSERT_TRUE(p.write(object.get(), QString(524288 + texts, QChar(u'a' + texts)))) << p.name();
            ++texts;
        }
        const QByteArray bytes = save(object.get());
        auto copy = create(kind);
        ASSERT_EQ(load(copy.get(), bytes), QString()) << qPrintable(kind);
        EXPECT_EQ(writableProperties(copy.get(), {"Parent"}), writableProperties(object.get(), {"Parent"}))
            << qPrintable(kind);
    }
}

TEST(Persistence, PlainObjectKeepsItsParent)
{
    // The plain object is compared with no skip list, so unlike the data kinds it keeps its Parent
    // through the round trip.
    auto plain = create(QStringLiteral("ZelvanObject"));
    fillDistinctly(plain.get());
    auto copy = create(QStringLiteral("ZelvanObject"));
    ASSERT_EQ(load(copy.get(), save(plain.get())), QString());
    EXPECT_EQ(writableProperties(copy.get(), {}), writableProperties(plain.get(), {}));
}

TEST(Persistence, ViewsRoundTripTopLeftAndEnabled)
{
    for (const QString& kind : dataKinds()) {
        auto view = create(kind + QStringLiteral("View"));
        view->setProperty("Top", 120);
        view->setProperty("Left", -7);
        const bool hasEnabled = view->metaObject()->indexOfProperty("Enabled") >= 0;
        if (hasEnabled)
            view->setProperty("Enabled", true);
        const QByteArray bytes = save(view.get());
        // The stream is exactly 4 bytes longer when the view has Enabled, so a kind without the
        // property writes nothing in its place.
        EXPECT_EQ(bytes.size(), 12 + 6 + 6 + (hasEnabled ? 4 : 0)) << qPrintable(kind);
        auto copy = create(kind + QStringLiteral("View"));
        ASSERT_EQ(load(copy.get(), bytes), QString()) << qPrintable(kind);
        EXPECT_EQ(copy->property("Top").toInt(), 120);
        EXPECT_EQ(copy->property("Left").toInt(), -7);
        if (hasEnabled) {
            EXPECT_TRUE(copy->property("Enabled").toBool());
            // Load must apply Enabled to the widget itself as well as to the property value.
            EXPECT_TRUE(static_cast<QWidget*>(copy.get())->isEnabled()) << qPrintable(kind);
        }
    }
    // ZelvanStaticView has no Enabled property, which is why the loop above takes the shorter
    // branch for it.
    EXPECT_EQ(create(QStringLiteral("ZelvanStaticView"))->metaObject()->indexOfProperty("Enabled"), -1);
}

TEST(Persistence, ViewExtentIsTheTemplateSizeAndIsKept)
{
    auto view = create(QStringLiteral("ZelvanQuantView"));
    auto* extent = dynamic_cast<QuilletPersistable*>(persistable(view.get()));
    EXPECT_EQ(extent->extentWidth(), 12912u);  // 325 dialog units, 488 pixels
    EXPECT_EQ(extent->extentHeight(), 635u);   // 15 dialog units, 24 pixels
    extent->setExtent(1000, 2000);
    // The copy is a different view kind. The saved 1000 by 2000 extent replaces the copy's own
    // template extent, so the extent travels in the stream rather than coming from the class.
    auto copy = create(QStringLiteral("ZelvanNotesView"));
    ASSERT_EQ(load(copy.get(), save(view.get())), QString());
    auto* copied = dynamic_cast<QuilletPersistable*>(persistable(copy.get()));
    EXPECT_EQ(copied->extentWidth(), 1000u);
    EXPECT_EQ(copied->extentHeight(), 2000u);
}

TEST(Persistence, LoadingAnnouncesThePutsAndClearsTheDirtyMark)
{
    auto quant = create(QStringLiteral("ZelvanQuant"));
    quant->setProperty("Value", 4.5f);
    const QByteArray bytes = save(quant.get());
    auto copy = create(QStringLiteral("ZelvanQuant"));
    // initNew sets the dirty mark, giving the load a mark to clear.
    persistable(copy.get())->initNew();
    EXPECT_TRUE(persistable(copy.get())->isDirty());
    // Each loaded property must emit its change signal exactly once, as a put would. This includes
    // Prompt, which was never set on the saved object.
    QSignalSpy values(copy.get(), SIGNAL(OnChangeValue(float)));
    QSignalSpy prompts(copy.get(), SIGNAL(OnChangePrompt(QString)));
    ASSERT_EQ(load(copy.get(), bytes), QString());
    EXPECT_EQ(values.count(), 1);
    EXPECT_EQ(prompts.count(), 1);
    EXPECT_FALSE(persistable(copy.get())->isDirty());
    persistable(copy.get())->initNew();
    // Saving with clearDirty false leaves the mark set; saving with true clears it.
    save(copy.get(), false);
    EXPECT_TRUE(persistable(copy.get())->isDirty());
    save(copy.get(), true);
    EXPECT_FALSE(persistable(copy.get())->isDirty());
}

TEST(Persistence, NewerVersionIsRefusedBeforeAnythingChanges)
{
    auto quant = create(QStringLiteral("ZelvanQuant"));
    quant->setProperty("Tag", QStringLiteral("V"));
    QByteArray bytes = save(quant.get());
    // Only the first byte changes, so the rest of the stream is still valid and the refusal must
    // come from that field alone.
    bytes[0] = 0x01; // 0x901
    auto copy = create(QStringLiteral("ZelvanQuant"));
    copy->setProperty("Tag", QStringLiteral("kept"));
    EXPECT_FALSE(load(copy.get(), bytes).isEmpty());
    // Tag keeps its value and the extent width stays at the fresh object's 5080. Together these
    // show the refusal happens before any field is applied.
    EXPECT_EQ(copy->property("Tag").toString(), QStringLiteral("kept"));
    EXPECT_EQ(dynamic_cast<QuilletPersistable*>(persistable(copy.get()))->extentWidth(), 5080u);
}

TEST(Persistence, QuantStreamInAnIQuantFailsAtValueAfterTagAndPrompt)
{
    auto quant = create(QStringLiteral("ZelvanQuant"));
    quant->setProperty("Tag", QStringLiteral("V"));
    quant->setProperty("Prompt", QStringLiteral("Volts"));
    quant->setProperty("Value", 1.5f);
    auto count = create(QStringLiteral("ZelvanIQuant"));
    // The IQuant reads Tag and Prompt from the Quant stream before Value fails. The message names
    // the class and the property. The fields already read are not rolled back, as the checks below
    // show.
    EXPECT_EQ(load(count.get(), save(quant.get())),
              QStringLiteral("CZelvanIQuant:Load - Unable to read property Value."));
    EXPECT_EQ(count->property("Tag").toString(), QStringLiteral("V"));
    EXPECT_EQ(count->property("Prompt").toString(), QStringLiteral("Volts"));
    EXPECT_EQ(count->property("Value").toInt(), 0);
}

TEST(Persistence, PotenStreamInAQuantLoadsWhatTheQuantHas)
{
    auto poten = create(QStringLiteral("ZelvanPoten"));
    poten->setProperty("Tag", QStringLiteral("E"));
    poten->setProperty("Value", -0.25f);
    poten->setProperty("Reference", true);
    auto quant = create(QStringLiteral("ZelvanQuant"));
    // The Quant reads only the fields it has. The Poten's Reference is left unread without an
    // error, and Prompt comes through as the Poten's default.
    EXPECT_EQ(load(quant.get(), save(poten.get())), QString());
    EXPECT_EQ(quant->property("Tag").toString(), QStringLiteral("E"));
    EXPECT_EQ(quant->property("Prompt").toString(), QStringLiteral("ZelvanPoten"));
    EXPECT_FLOAT_EQ(quant->property("Value").toFloat(), -0.25f);
}

TEST(Persistence, OlderOneParamAndDropdownStreamsLeaveTheNewFieldsAtTheirDefaults)
{
    // A OneParam stream of the older format: Value 2.5, Check true, ValuePrompt "Hz".
    const QByteArray oneParam = TestSupport::fromHex("00 09 00 00 D8 13 00 00 D8 13 00 00 04 00 00 00 20 40"
                                                     " 0B 00 FF FF 08 00 06 00 00 00 48 00 7A 00 00 00");
    auto one = create(QStringLiteral("ZelvanOneParam"));
    ASSERT_EQ(load(one.get(), oneParam), QString());
    EXPECT_FLOAT_EQ(one->property("Value").toFloat(), 2.5f);
    EXPECT_TRUE(one->property("Check").toBool());
    EXPECT_EQ(one->property("ValuePrompt").toString(), QStringLiteral("Hz"));
    // Tag and Prompt are not in the older OneParam stream, so Tag stays empty and Prompt keeps the
    // class default.
    EXPECT_TRUE(one->property("Tag").toString().isEmpty());
    EXPECT_EQ(one->property("Prompt").toString(), QStringLiteral("ZelvanOneParam"));

    // A Dropdown stream of the older format: Tag "P", Prompt absent, Value 3.
    const QByteArray dropdown = TestSupport::fromHex("00 09 00 00 D8 13 00 00 D8 13 00 00 08 00 04 00 00 00 50 00 00 00"
                                                     " 08 00 00 00 00 00 03 00 03 00 00 00");
    auto drop = create(QStringLiteral("ZelvanDropdown"));
    ASSERT_EQ(load(drop.get(), dropdown), QString());
    EXPECT_EQ(drop->property("Value").toInt(), 3);
    // SelectorString is not in the older Dropdown stream and stays empty.
    EXPECT_TRUE(drop->property("SelectorString").toString().isEmpty());
}

TEST(Persistence, OneParamAndDropdownKeepTheirOtherFieldsInTheExtendedFormat)
{
    auto one = create(QStringLiteral("ZelvanOneParam"));
    // Initialize takes the fields as a list of texts. The checks below read back Tag F and Prompt
    // Filter from this list.
    qobject_cast<ZelvanDataObject*>(one.get())->Initialize(QStringList{"F", "T", "60", "Filter", "Hz", ""});
    const QByteArray bytes = save(one.get());
    // An extended-format stream begins with these four bytes, unlike the older streams above.
    EXPECT_EQ(bytes.left(4), TestSupport::fromHex("01 09 00 00"));
    auto copy = create(QStringLiteral("ZelvanOneParam"));
    ASSERT_EQ(load(copy.get(), bytes), QString());
    EXPECT_EQ(copy->property("Tag").toString(), QStringLiteral("F"));
    EXPECT_EQ(copy->property("Prompt").toString(), QStringLiteral("Filter"));

    QByteArray newer = bytes;
    // Raising the first byte once more gives a format newer than the reader knows, and that stream
    // must be refused.
    newer[0] = 0x02;
    EXPECT_FALSE(load(create(QStringLiteral("ZelvanOneParam")).get(), newer).isEmpty());
}

TEST(Persistence, BadStringCountsAreRefused)
{
    // 1, 0x100001 and 3 are odd; 0x100000 and 0x20000002 are even but more than the stream holds, the second more
    // than any text may hold.
    for (const char* count : {"01 00 00 00", "01 00 10 00", "03 00 00 00", "00 00 10 00", "02 00 00 20", "FF FF FF FF"}) {
        // Each stream is the first 14 bytes of a valid Quant stream, then the count under test and
        // eight filler bytes. Only the count differs between cases.
        QByteArray bytes = TestSupport::fromHex("00 09 00 00 D8 13 00 00 D8 13 00 00 08 00");
        bytes += TestSupport::fromHex(count);
        bytes += QByteArray(8, 'A');
        EXPECT_FALSE(load(create(QStringLiteral("ZelvanQuant")).get(), bytes).isEmpty()) << count;
    }
}

// Every cut of a valid stream fails cleanly, for every class.
TEST(Persistence, EveryShortStreamFails)
{
    // ZelvanObject, every data kind and every view kind each save a filled stream. Every proper
    // prefix of that stream, from empty up to one byte short, must fail to load.
    QStringList names{QStringLiteral("ZelvanObject")};
    for (const QString& kind : dataKinds())
        names << kind << kind + QStringLiteral("View");
    for (const QString& name : names) {
        auto object = create(name);
        fillDistinctly(object.get());
        const QByteArray bytes = save(object.get());
        for (qsizetype size = 0; size < bytes.size(); ++size)
            EXPECT_FALSE(load(create(name).get(), bytes.left(size)).isEmpty()) << qPrintable(name) << " " << size;
    }
}

TEST(Persistence, DocumentsStoreObjectsWithTheirClassId)
{
    auto quant = create(QStringLiteral("ZelvanQuant"));
    quant->setProperty("Value", 7.0f);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ByteStream stream(&buffer);
    // writeObject stores the class id alongside the data, which lets readObject create an object
    // of the same class. The object it returns is owned by the caller here.
    ASSERT_TRUE(stream.writeObject(quant.get()));
    // The write leaves the position at the end, so the stream is sought back to the start before
    // reading.
    stream.seek(0);
    QObject* read = nullptr;
    ASSERT_TRUE(stream.readObject(read));
    std::unique_ptr<QObject> owned(read);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->metaObject(), quant->metaObject());
    EXPECT_FLOAT_EQ(read->property("Value").toFloat(), 7.0f);
}

} // namespace

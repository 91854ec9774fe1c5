/*
 * Tests the data objects of the fourteen kinds as scripts and views use them, creating each one
 * through the class registry by its versioned ProgID. Most tests feed `Initialize` one line's text
 * fields plus a trailing empty field and compare a snapshot of the object's script properties with
 * expected values. Other tests cover refused input, which must throw `AutomationError` and leave
 * every property as it was, and the change signals with their order. The rest cover defaults,
 * registration under both ProgIDs and the class id, the mapping from an object's ProgID to its
 * view's, and the `OnDeleted` signal on destruction.
 */
#include "AutomationError.h"
#include "ClassRegistry.h"
#include "MemberCall.h"
#include "QuilletClasses.h"
#include "ZelvanAeSelect.h"
#include "QuilletZelvanObject.h"
#include "ZelvanPoten.h"
#include "ZelvanQuant.h"
#include "ZelvanVarUnits.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Registers the classes on every call, which a later test shows to be harmless, then creates
// "ZelvanQuilletObjects.<kind>.1". An object that is not a `ZelvanDataObject` gives an empty
// pointer, which callers check with `ASSERT_TRUE`.
std::unique_ptr<ZelvanDataObject> create(const QString& kind)
{
    registerQuilletClasses();
    QObject* object = ClassRegistry::instance().create(QStringLiteral("ZelvanQuilletObjects.%1.1").arg(kind));
    return std::unique_ptr<ZelvanDataObject>(qobject_cast<ZelvanDataObject*>(object));
}

// The value of every property an object shows to scripts, by name.
QVariantMap snapshot(const QObject* object)
{
    QVariantMap values;
    const QMetaObject* meta = object->metaObject();
    // Starting at QObject's own property count skips `objectName`, so only the properties the
    // kinds declare are compared.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
        values.insert(QString::fromLatin1(meta->property(i).name()), meta->property(i).read(object));
    return values;
}

// One kind's line: its fields in line order, and the properties `Initialize` must then show.
// `expected` lists only the properties a case checks.
struct InitCase
{
    const char* kind;
    QStringList fields; // without the trailing empty field
    QVariantMap expected;
};

const QList<InitCase>& initCases()
{
    // Built once and shared by every test that walks all kinds. Each case has as many fields as
    // the kind's `fieldCount`, e.g. three for ZelvanQuant. In the ZelvanVarUnits case the expected
    // Multiplier 0.001 equals SIValue 0.001 divided by Value 1. In the ZelvanAeSelect case the
    // mask "0x05" reads as 5, and "NIL" leaves both Toggle and ShowToggle false.
    static const QList<InitCase> cases{
        {"ZelvanPoten", {"VINIT", "-0.5", "T", "Initial E"},
         {{"Tag", "VINIT"}, {"Value", -0.5f}, {"Reference", true}, {"Prompt", "Initial E"}}},
        {"ZelvanQuant", {"AREA", "1.5", "Area"}, {{"Tag", "AREA"}, {"Value", 1.5f}, {"Prompt", "Area"}}},
        {"ZelvanIQuant", {"N", "-12", "Count"}, {{"Tag", "N"}, {"Value", -12}, {"Prompt", "Count"}}},
        {"ZelvanLabel", {"TITLE", "A title", "Title"}, {{"Tag", "TITLE"}, {"Text", "A title"}, {"Prompt", "Title"}}},
        {"ZelvanStatic", {"S", "fixed", "P"}, {{"Tag", "S"}, {"Text", "fixed"}, {"Prompt", "P"}}},
        {"ZelvanNotes", {"NOTES", "line 1", ""}, {{"Tag", "NOTES"}, {"Text", "line 1"}, {"Prompt", ""}}},
        {"ZelvanSelector", {"MODE", "3", "Mode"}, {{"Tag", "MODE"}, {"Value", 3}, {"Prompt", "Mode"}}},
        {"ZelvanToggle", {"IR", "T", "IR comp"}, {{"Tag", "IR"}, {"Check", true}, {"Prompt", "IR comp"}}},
        {"ZelvanOneParam", {"F", "T", "60", "Filter", "Hz"},
         {{"Tag", "F"}, {"Check", true}, {"Value", 60.0f}, {"Prompt", "Filter"}, {"ValuePrompt", "Hz"}}},
        {"ZelvanTwoParam", {"L", "F", "0.1", "2.5", "Limits", "mA", "mV"},
         {{"Tag", "L"}, {"Check", false}, {"Value1", 0.1f}, {"Value2", 2.5f}, {"Prompt", "Limits"},
          {"Value1Prompt", "mA"}, {"Value2Prompt", "mV"}}},
        {"ZelvanMltParam", {"D", "2", "12.5", "Delay", "Time", "s"},
         {{"Tag", "D"}, {"Selection", 2}, {"Value", 12.5f}, {"Prompt", "Delay"}, {"SelectorString", "Time"},
          {"SelectionString", "s"}}},
        {"ZelvanDropdown", {"P", "1", "Pstat", "REF600"},
         {{"Tag", "P"}, {"Value", 1}, {"Prompt", "Pstat"}, {"SelectorString", "REF600"}}},
        {"ZelvanVarUnits", {"SR", "0.001", "V", "1", "mV", "Scan"},
         {{"Tag", "SR"}, {"SIValue", 0.001f}, {"SIUnits", "V"}, {"Value", 1.0f}, {"ValueDescription", "mV"},
          {"Prompt", "Scan"}, {"Multiplier", 0.001f}}},
        {"ZelvanAeSelect", {"CH", "0x05", "NIL", "Sync", "Channels"},
         {{"Tag", "CH"}, {"Value", 5}, {"Toggle", false}, {"ShowToggle", false}, {"TogglePrompt", "Sync"},
          {"Prompt", "Channels"}}},
    };
    return cases;
}

// Takes the list by value, so the caller's fields stay as they were. Appending one more empty text
// makes the count exact. Applying it twice makes the count one too many.
QStringList withTrailingField(QStringList fields)
{
    fields << QString();
    return fields;
}

TEST(DataObject, InitializeReadsTheLineFieldsOfEveryKind)
{
    for (const InitCase& c : initCases()) {
        auto object = create(QString::fromLatin1(c.kind));
        ASSERT_TRUE(object) << c.kind;
        // The field count leaves out the trailing empty field, so it must match the case's list
        // before `withTrailingField` is applied.
        EXPECT_EQ(object->fieldCount(), c.fields.size()) << c.kind;
        object->Initialize(withTrailingField(c.fields));
        const QVariantMap values = snapshot(object.get());
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(values.value(it.key()), it.value()) << c.kind << " " << qPrintable(it.key());
        // Initializing from a line never sets a parent path.
        EXPECT_TRUE(object->parentPath().isEmpty()) << c.kind;
    }
}

TEST(DataObject, InitializeTakesAVariantListOfTexts)
{
    auto quant = create(QStringLiteral("ZelvanQuant"));
    // A variant list of texts is accepted too, and its trailing field may be a null QVariant
    // instead of an empty string.
    quant->Initialize(QVariantList{QStringLiteral("V"), QStringLiteral("2.5"), QStringLiteral("Volts"), QVariant()});
    EXPECT_FLOAT_EQ(quant->property("Value").toFloat(), 2.5f);
    EXPECT_EQ(quant->prompt(), QStringLiteral("Volts"));
}

TEST(DataObject, ScriptsCallInitializeByName)
{
    auto quant = create(QStringLiteral("ZelvanQuant"));
    const QVariantList line{QStringLiteral("V"), QStringLiteral("3"), QStringLiteral("Volts"), QString()};
    // Scripts reach `Initialize` through `MemberCall` with the whole line wrapped as one variant
    // argument.
    EXPECT_TRUE(MemberCall::call(quant.get(), QStringLiteral("Initialize"), {QVariant(line)}).ok());
    EXPECT_FLOAT_EQ(quant->property("Value").toFloat(), 3.0f);
    // The lower-case name still reaches `Initialize`, since the failure comes from its own
    // field-count check on a line one field short. The error names the class with a leading C and
    // uses the versioned ProgID as its source.
    const MemberCall::Result failed = MemberCall::call(quant.get(), QStringLiteral("initialize"), {QVariant(line.mid(1))});
    EXPECT_EQ(failed.status, MemberCall::Status::Failed);
    EXPECT_EQ(failed.error.description(), QStringLiteral("CZelvanQuant:Initialize - Incorrect number of arguments passed."));
    EXPECT_EQ(failed.error.source(), QStringLiteral("ZelvanQuilletObjects.ZelvanQuant.1"));
}

TEST(DataObject, EmptyValueFieldsReadAsZeroFalseAndEmpty)
{
    auto two = create(QStringLiteral("ZelvanTwoParam"));
    // Eight empty texts are ZelvanTwoParam's seven fields plus the trailing one. Each value then
    // reads as zero, false or empty.
    two->Initialize(QStringList(8, QString()));
    EXPECT_EQ(two->property("Check").toBool(), false);
    EXPECT_EQ(two->property("Value1").toFloat(), 0.0f);
    EXPECT_EQ(two->property("Value2Prompt").toString(), QString());
    EXPECT_EQ(two->prompt(), QString());
}

// Checks three things together: `Initialize` must throw, the error's description, source and
// number must follow the "C<class>:Initialize - <reason>" pattern, and the snapshot after the
// throw must equal the one taken before. If nothing is thrown the test records a failure but still
// compares the snapshots.
void expectInitializeFailure(ZelvanDataObject* object, const QVariant& data, const QString& reason)
{
    const QVariantMap before = snapshot(object);
    const QString cls = QString::fromLatin1(object->metaObject()->className());
    try {
        object->Initialize(data);
        ADD_FAILURE() << "no failure for " << qPrintable(cls);
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("C%1:Initialize - %2").arg(cls, reason));
        EXPECT_EQ(e.source(), object->progId());
        EXPECT_EQ(e.number(), HResult::Fail);
    }
    EXPECT_EQ(snapshot(object), before) << qPrintable(cls);
}

TEST(DataObject, InitializeRefusesAWrongFieldCountAndChangesNothing)
{
    for (const InitCase& c : initCases()) {
        auto object = create(QString::fromLatin1(c.kind));
        QSignalSpy prompts(object.get(), &IZelvanObjectImpl::OnChangePrompt);
        const QString reason = QStringLiteral("Incorrect number of arguments passed.");
        // The bare fields, with no trailing field, are one short, and the doubled trailing field
        // is one too many. Both must be refused.
        expectInitializeFailure(object.get(), c.fields, reason);
        expectInitializeFailure(object.get(), withTrailingField(withTrailingField(c.fields)), reason);
        // A refused line must not announce a prompt change, so the spy stays at zero across both
        // attempts.
        EXPECT_EQ(prompts.count(), 0);
    }
}

TEST(DataObject, InitializeRefusesWhatIsNotAnArrayOfTexts)
{
    auto poten = create(QStringLiteral("ZelvanPoten"));
    // A single text and an empty variant are not lists at all, so the count cannot be read. A list
    // holding a number (0.5) is refused with the other message.
    expectInitializeFailure(poten.get(), QStringLiteral("VINIT"), QStringLiteral("Unable to access number of arguments."));
    expectInitializeFailure(poten.get(), QVariant(), QStringLiteral("Unable to access number of arguments."));
    expectInitializeFailure(poten.get(), QVariantList{"VINIT", 0.5, "T", "E", ""},
                            QStringLiteral("Unable to access safearray."));
}

TEST(DataObject, PotenAnnouncesItsFieldsInLineOrder)
{
    auto object = create(QStringLiteral("ZelvanPoten"));
    auto* poten = qobject_cast<ZelvanPoten*>(object.get());
    QStringList events;
    // Records each signal as text so the order can be compared. The bool formats as 1, hence
    // "Reference 1". Tag has no listener here and is checked directly afterwards.
    QObject::connect(poten, &ZelvanPoten::OnChangeValue, [&](float v) { events << QStringLiteral("Value %1").arg(v); });
    QObject::connect(poten, &ZelvanPoten::OnChangeReference, [&](bool b) { events << QStringLiteral("Reference %1").arg(b); });
    QObject::connect(poten, &ZelvanPoten::OnChangePrompt, [&](const QString& p) { events << QStringLiteral("Prompt ") + p; });
    poten->Initialize(QStringList{"VINIT", "-0.5", "T", "Initial E", ""});
    EXPECT_EQ(events, (QStringList{"Value -0.5", "Reference 1", "Prompt Initial E"}));
    EXPECT_EQ(poten->tag(), QStringLiteral("VINIT"));
}

TEST(DataObject, BooleansAreTrueOnlyForCapitalT)
{
    auto toggle = create(QStringLiteral("ZelvanToggle"));
    // Lower case, whole words and the empty text all read as false; only "T" is true, as in the
    // ZelvanToggle case.
    for (const char* text : {"t", "TRUE", "True", ""}) {
        toggle->Initialize(QStringList{"X", QString::fromLatin1(text), "P", ""});
        EXPECT_FALSE(toggle->property("Check").toBool()) << text;
    }
}

TEST(DataObject, RealsFollowTheUsersLocaleAndAcceptThePoint)
{
    // Saves the default locale and restores it at the end. Only non-aborting EXPECT checks come in
    // between, so the restore always runs. Under German the comma decimal "1,5" and the point
    // "2.5" both parse.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto quant = create(QStringLiteral("ZelvanQuant"));
    quant->Initialize(QStringList{"V", "1,5", "P", ""});
    EXPECT_FLOAT_EQ(quant->property("Value").toFloat(), 1.5f);
    quant->Initialize(QStringList{"V", "2.5", "P", ""});
    EXPECT_FLOAT_EQ(quant->property("Value").toFloat(), 2.5f);
    QLocale::setDefault(saved);
}

TEST(DataObject, VarUnitsComputesItsMultiplierWithoutTestingForZero)
{
    auto units = create(QStringLiteral("ZelvanVarUnits"));
    // Dividing 0.001 by a Value of 0 gives infinity. Dividing 0 by 0 at the next call gives NaN.
    units->Initialize(QStringList{"SR", "0.001", "V", "0", "mV", "Scan", ""});
    EXPECT_TRUE(std::isinf(units->property("Multiplier").toFloat()));
    units->Initialize(QStringList{"SR", "0", "V", "0", "mV", "Scan", ""});
    EXPECT_TRUE(std::isnan(units->property("Multiplier").toFloat()));
}

TEST(DataObject, AeSelectReadsItsMaskAndToggleField)
{
    auto select = create(QStringLiteral("ZelvanAeSelect"));
    // A mask without the 0x prefix, "5", reads as 0. The toggle field "F" leaves Toggle false but
    // makes ShowToggle true, unlike "NIL" in the shared case.
    select->Initialize(QStringList{"CH", "5", "F", "Sync", "Channels", ""});
    EXPECT_EQ(select->property("Value").toInt(), 0);
    EXPECT_FALSE(select->property("Toggle").toBool());
    EXPECT_TRUE(select->property("ShowToggle").toBool());
    select->Initialize(QStringList{"CH", "0x1FF", "T", "Sync", "Channels", ""});
    EXPECT_EQ(select->property("Value").toInt(), 0x1FF);
    EXPECT_TRUE(select->property("Toggle").toBool());
}

TEST(DataObject, IntegerFieldsSaturate)
{
    auto count = create(QStringLiteral("ZelvanIQuant"));
    // Values beyond the int range clamp to its ends, 2147483647 and -2147483648, rather than
    // wrapping.
    count->Initialize(QStringList{"N", "123456789012345", "P", ""});
    EXPECT_EQ(count->property("Value").toInt(), 2147483647);
    count->Initialize(QStringList{"N", "-123456789012345", "P", ""});
    EXPECT_EQ(count->property("Value").toInt(), -2147483647 - 1);
}

TEST(DataObject, NewObjectsHaveTheirDefaults)
{
    // New objects use their class name as the prompt, except ZelvanAeSelect, whose prompt is "No
    // Description".
    const std::pair<const char*, const char*> prompts[] = {
        {"ZelvanPoten", "ZelvanPoten"}, {"ZelvanQuant", "ZelvanQuant"}, {"ZelvanOneParam", "ZelvanOneParam"},
        {"ZelvanAeSelect", "No Description"}, {"ZelvanVarUnits", "ZelvanVarUnits"}, {"ZelvanNotes", "ZelvanNotes"}};
    for (const auto& [kind, prompt] : prompts) {
        auto object = create(QString::fromLatin1(kind));
        EXPECT_EQ(object->prompt(), QString::fromLatin1(prompt));
        EXPECT_TRUE(object->tag().isEmpty());
        EXPECT_TRUE(object->parentPath().isEmpty());
    }
    auto units = create(QStringLiteral("ZelvanVarUnits"));
    EXPECT_EQ(units->property("ValueDescription").toString(), QStringLiteral("No Description"));
    EXPECT_EQ(units->property("SIUnits").toString(), QStringLiteral("No Units"));
    EXPECT_EQ(create(QStringLiteral("ZelvanAeSelect"))->property("TogglePrompt").toString(), QStringLiteral("DefaultPrompt"));
}

// Every settable property but Tag and Parent announces each put through its change signal, also when the
// value does not change.
TEST(DataObject, EveryPutAnnouncesItselfAlsoWhenUnchanged)
{
    // Puts each checked property's current value twice through `MemberCall::put`. Both puts must
    // emit the notify signal, and the second emission carries the same value, so an unchanged
    // value is still announced.
    for (const InitCase& c : initCases()) {
        auto object = create(QString::fromLatin1(c.kind));
        const QMetaObject* meta = object->metaObject();
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            const QString name = QString::fromLatin1(property.name());
            if (!property.isWritable() || name == QLatin1String("Tag") || name == QLatin1String("Parent"))
                continue;
            ASSERT_TRUE(property.hasNotifySignal()) << c.kind << " " << property.name();
            QSignalSpy spy(object.get(), property.notifySignal());
            const QVariant value = property.read(object.get());
            ASSERT_TRUE(MemberCall::put(object.get(), name, value).ok());
            ASSERT_TRUE(MemberCall::put(object.get(), name, value).ok());
            ASSERT_EQ(spy.count(), 2) << c.kind << " " << property.name();
            EXPECT_EQ(spy.at(1).at(0), value) << c.kind << " " << property.name();
        }
    }
}

TEST(DataObject, PlainObjectKeepsItsTextsQuietly)
{
    registerQuilletClasses();
    // Created by the ProgID without the ".1" suffix. The plain object has no `Initialize` and no
    // `ProgID` member, and `setPrompt` emits nothing.
    std::unique_ptr<QObject> plain(ClassRegistry::instance().create(QStringLiteral("ZelvanQuilletObjects.ZelvanObject")));
    auto* object = qobject_cast<Quillet::ZelvanObject*>(plain.get());
    ASSERT_TRUE(object);
    QSignalSpy spy(object, &IZelvanObjectImpl::OnChangePrompt);
    object->setPrompt(QStringLiteral("Hello"));
    EXPECT_EQ(object->prompt(), QStringLiteral("Hello"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(MemberCall::has(object, QStringLiteral("Initialize")));
    EXPECT_FALSE(MemberCall::has(object, QStringLiteral("ProgID")));
}

TEST(DataObject, EveryClassIsRegisteredByBothProgIdsAndItsClassId)
{
    registerQuilletClasses();
    // Registering a second time must leave the lookups below unchanged.
    registerQuilletClasses(); // a second registration changes nothing
    QStringList names{QStringLiteral("ZelvanObject")};
    for (const InitCase& c : initCases())
        names << QString::fromLatin1(c.kind) << QString::fromLatin1(c.kind) + QStringLiteral("View");
    // The plain object plus each of the fourteen kinds and its view gives 1 + 14 × 2 = 29.
    EXPECT_EQ(names.size(), 29);
    for (const QString& name : names) {
        const QString plain = QStringLiteral("ZelvanQuilletObjects.") + name;
        // The versioned ProgID, the plain ProgID and the class id must all lead to the same
        // registry entry, and creating by class id must yield the named class.
        const ClassInfo* versioned = ClassRegistry::instance().find(plain + QStringLiteral(".1"));
        ASSERT_TRUE(versioned) << qPrintable(name);
        EXPECT_EQ(ClassRegistry::instance().find(plain), versioned);
        EXPECT_EQ(ClassRegistry::instance().find(versioned->classId), versioned);
        std::unique_ptr<QObject> object(ClassRegistry::instance().create(versioned->classId));
        QString className = QString::fromLatin1(object->metaObject()->className());
        // Drops the "Quillet::" namespace prefix so the class name compares with the registered
        // name.
        className.remove(QStringLiteral("Quillet::"));
        EXPECT_EQ(className, name);
        // The plain ZelvanObject reports no ProgID; every other class reports its versioned one.
        EXPECT_EQ(object->property("ProgID").toString(), name == QLatin1String("ZelvanObject") ? QString() : versioned->progId);
    }
}

TEST(DataObject, ReportedProgIdsCreateTheSameKindAndNameItsView)
{
    for (const InitCase& c : initCases()) {
        auto object = create(QString::fromLatin1(c.kind));
        // The ProgID an object reports must create an object of the same class. It must also map
        // to its view's versioned ProgID by inserting "View" after the kind.
        std::unique_ptr<QObject> again(ClassRegistry::instance().create(object->progId()));
        EXPECT_EQ(again->metaObject(), object->metaObject());
        EXPECT_EQ(quilletViewProgId(object->progId()),
                  QStringLiteral("ZelvanQuilletObjects.%1View.1").arg(QString::fromLatin1(c.kind)));
    }
    // A view's own ProgID, the plain object's ProgID and an unknown name all map to an empty text.
    EXPECT_TRUE(quilletViewProgId(QStringLiteral("ZelvanQuilletObjects.ZelvanQuantView.1")).isEmpty());
    EXPECT_TRUE(quilletViewProgId(QStringLiteral("ZelvanQuilletObjects.ZelvanObject")).isEmpty());
    EXPECT_TRUE(quilletViewProgId(QStringLiteral("No.Such.1")).isEmpty());
}

TEST(DataObject, GoingAwayAnnouncesOnDeletedWithNull)
{
    auto quant = create(QStringLiteral("ZelvanQuant"));
    QList<QObject*> received;
    QObject receiver;
    // The receiver gives the connection a context that outlives the object. Resetting the pointer
    // destroys the data object, which must emit `OnDeleted` exactly once, with nullptr.
    QObject::connect(quant.get(), &ZelvanDataObject::OnDeleted, &receiver, [&](QObject* newVal) { received << newVal; });
    quant.reset();
    EXPECT_EQ(received, QList<QObject*>{nullptr});
}

} // namespace

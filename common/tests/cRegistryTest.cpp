/*
 * Tests cRegistry, which keeps registry-style data in settings files: a class key, a
 * backslash-separated section, a value name, a type and a default. The tests check type coercion
 * (text reads back as REG_SZ, integers as REG_DWORD), refused writes with their error numbers and
 * messages, and case-insensitive names. They also check that each application has its own file,
 * that the General section has two forms, and how enumeration and deletion behave. RegistryTest
 * builds handles with at(), writes through them with write(), and uses errorOf to turn a thrown
 * AutomationError into a value whose number, source and description can be compared.
 */
#include "AutomationError.h"
#include "TempStore.h"
#include "cRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

namespace {

// The main program's MRU section path, written with backslash separators as registry paths are.
const QString Mru = QStringLiteral("Software\\Zelvan Instruments\\Zelvan Orvalis\\MRU");

class RegistryTest : public TempStore
{
protected:
    // Builds a handle under the current-user root. The value name defaults to empty, which the
    // tests use for section-level calls and, in one test, as a value name of its own. The type
    // defaults to REG_SZ.
    cRegistry at(const QString& section, const QString& value = {}, qint32 type = cRegistry::REG_SZ)
    {
        cRegistry reg;
        reg.setClassKey(cRegistry::HKEY_CURRENT_USER);
        reg.setSectionKey(section);
        reg.setValueKey(value);
        reg.setValueType(type);
        return reg;
    }
    // The store is written only by setValue; a refused value comes out of it as a thrown
    // AutomationError, which is why the refusal tests wrap this call in errorOf.
    void write(const QString& section, const QString& value, const QVariant& data, qint32 type = cRegistry::REG_SZ)
    {
        cRegistry reg = at(section, value, type);
        reg.setValue(data);
    }
    // Runs the call and gives the error it throws (number -1 when it throws none).
    template <typename F>
    static AutomationError errorOf(F&& call)
    {
        try {
            call();
        } catch (const AutomationError& e) {
            return e;
        }
        return AutomationError(QStringLiteral("no error"), {}, -1);
    }
};

// Reading a missing value gives an invalid QVariant until a default is set. Writing another value
// into the section does not create Count, so the default still comes back. The requested type 7
// survives the failed read.
TEST_F(RegistryTest, MissingKeyOrValueGivesDefaultAndKeepsType)
{
    cRegistry reg = at(Mru, QStringLiteral("Count"), 7);
    EXPECT_FALSE(reg.Value().isValid());
    reg.setDefault(QStringLiteral("fallback"));
    EXPECT_EQ(reg.Value(), QVariant(QStringLiteral("fallback")));
    write(Mru, QStringLiteral("Other"), QStringLiteral("x"));
    EXPECT_EQ(reg.Value(), QVariant(QStringLiteral("fallback")));
    EXPECT_EQ(reg.ValueType(), 7);
}

TEST_F(RegistryTest, TextWithPercentReferencesStaysPlain)
{
    qputenv("ORVALIS_REG_TEST", "expanded");
    // The DWORD read in another test shows that DWORDs lie in the file as text such as
    // "dword:00000002". Strings of that look, percent references to a variable set just above, and
    // the empty string must all come back unchanged.
    const QStringList texts = {QStringLiteral("%ORVALIS_REG_TEST%\\file.dta"), QStringLiteral("rose 5% and fell 7% today"),
                               QStringLiteral("100%"), QStringLiteral("dword:00000001"), QStringLiteral("sz:x"),
                               QStringLiteral("a, b"), QStringLiteral("@weird"), QString()};
    for (const QString& text : texts) {
        write(Mru, QStringLiteral("Text"), text, cRegistry::REG_EXPAND_SZ);
        cRegistry reg = at(Mru, QStringLiteral("Text"), 0);
        EXPECT_EQ(reg.Value(), QVariant(text)) << text.toStdString();
        // Whatever type the text was written with, and even though this handle asks for type 0, a
        // read reports REG_SZ.
        EXPECT_EQ(reg.ValueType(), cRegistry::REG_SZ);
    }
}

TEST_F(RegistryTest, IntegersAreStoredAsDword)
{
    for (const QVariant& v : {QVariant(qint32(-5)), QVariant(qint32(0x01020304)), QVariant::fromValue<short>(-2),
                              QVariant(std::numeric_limits<qint32>::min())}) {
        // The requested big-endian type is not kept: every value reads back as an Int of type
        // REG_DWORD. A short is widened, and negatives and the 32-bit minimum survive.
        write(Mru, QStringLiteral("MaxCount"), v, cRegistry::REG_DWORD_BIG_ENDIAN);
        cRegistry reg = at(Mru, QStringLiteral("MaxCount"), cRegistry::REG_SZ);
        const QVariant back = reg.Value();
        EXPECT_EQ(back.typeId(), QMetaType::Int);
        EXPECT_EQ(back.toInt(), v.toInt());
        EXPECT_EQ(reg.ValueType(), cRegistry::REG_DWORD);
    }
}

TEST_F(RegistryTest, ValueOfWrongKindIsRefusedAndNothingWritten)
{
    // Each case pairs a requested type and value with the error number expected from the refused
    // write.
    struct Case
    {
        qint32 type;
        QVariant value;
        qint32 number;
    };
    // For DWORD, text, a value of 2^40 and 2.5 are refused with ErrSetValue. Text for REG_BINARY
    // gives ErrRegistry. Types 0, 6 and -1 are refused with ErrSetValue.
    const Case cases[] = {
        {cRegistry::REG_DWORD, QStringLiteral("12"), cRegistry::ErrSetValue},
        {cRegistry::REG_DWORD, QVariant(qlonglong(1) << 40), cRegistry::ErrSetValue},
        {cRegistry::REG_DWORD, QVariant(2.5), cRegistry::ErrSetValue},
        {cRegistry::REG_BINARY, QStringLiteral("ab"), cRegistry::ErrRegistry},
        {0, QStringLiteral("x"), cRegistry::ErrSetValue},
        {6, QStringLiteral("x"), cRegistry::ErrSetValue},
        {-1, QStringLiteral("x"), cRegistry::ErrSetValue},
    };
    for (const Case& c : cases) {
        const AutomationError e = errorOf([&] { write(Mru, QStringLiteral("V"), c.value, c.type); });
        EXPECT_EQ(e.number(), c.number) << c.type;
        EXPECT_EQ(e.source(), QStringLiteral("common_tests.cRegistry"));
    }
    // No refused write may leave anything behind in the store.
    EXPECT_TRUE(storeIsEmpty());
    const AutomationError e = errorOf([&] { write(Mru, QStringLiteral("V"), QStringLiteral("x"), 9); });
    // The message lists a number, the section, the value name and the text, joined exactly as
    // spelled, with a comma and no space before each "Key" or "Section".
    EXPECT_EQ(e.description(), QStringLiteral("Failed to set registry value Key: '-2147483647',Section: '") + Mru
                                   + QStringLiteral("',Key: 'V' to value: 'x'"));
    // The binary refusal throws with an empty description.
    EXPECT_TRUE(errorOf([&] { write(Mru, QStringLiteral("V"), QStringLiteral("x"), cRegistry::REG_BINARY); })
                    .description()
                    .isEmpty());
}

TEST_F(RegistryTest, BytesRoundTrip)
{
    // The bytes include a zero byte and 0xff, so the round trip also shows that the data is not
    // handled as a terminated string.
    const QByteArray bytes("\x00\x01\xff", 3);
    write(Mru, QStringLiteral("Blob"), bytes, cRegistry::REG_BINARY);
    cRegistry reg = at(Mru, QStringLiteral("Blob"));
    EXPECT_EQ(reg.Value(), QVariant(bytes));
    EXPECT_EQ(reg.ValueType(), cRegistry::REG_BINARY);
}

TEST_F(RegistryTest, NamesIgnoreLetterCaseAndMayHoldSlashes)
{
    write(Mru, QStringLiteral("File1"), QStringLiteral("a"));
    // Differs from the first write only in letter case, in both section and value name, so it
    // overwrites File1 rather than adding a value.
    write(QStringLiteral("software\\zelvan instruments\\Zelvan Orvalis\\mru"), QStringLiteral("FILE1"),
          QStringLiteral("b"));
    // Slashes and "%2F" in a value name are kept literally; they do not split the name into
    // groups.
    write(Mru, QStringLiteral("a/b\\c%2F"), QStringLiteral("slashes"));
    write(Mru, QString(), QStringLiteral("default value"));
    EXPECT_EQ(at(Mru, QStringLiteral("file1")).Value(), QVariant(QStringLiteral("b")));
    EXPECT_EQ(at(Mru, QStringLiteral("a/b\\c%2F")).Value(), QVariant(QStringLiteral("slashes")));
    QStringList names;
    qint32 count = -1;
    ASSERT_TRUE(at(Mru).EnumerateValues(names, count));
    // Three values: File1, the slash name and the empty name. The case-differing write added none,
    // and File1 is still listed with the spelling of its first write.
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(names.contains(QStringLiteral("File1")));
    EXPECT_TRUE(names.contains(QStringLiteral("a/b\\c%2F")));
    EXPECT_TRUE(names.contains(QString()));
    ASSERT_TRUE(at(QStringLiteral("Software\\Zelvan Instruments\\Zelvan Orvalis")).EnumerateSections(names, count));
    EXPECT_EQ(names, QStringList{QStringLiteral("MRU")});
}

TEST_F(RegistryTest, ApplicationsKeepSeparateFiles)
{
    // The application part of the section path picks the file: Count goes to the other
    // application's file, stored as "dword:00000002". The nested options path becomes
    // slash-separated groups in the main program's file.
    write(QStringLiteral("Software\\Zelvan Instruments\\Model Editor\\MRU"), QStringLiteral("Count"), 2,
          cRegistry::REG_DWORD);
    write(QStringLiteral("Software\\Zelvan Instruments\\Zelvan Orvalis\\Script Options\\Tafel\\Current"),
          QStringLiteral("Beta"), QStringLiteral("0.12"));
    EXPECT_EQ(rawValue(QStringLiteral("MRU/Count"), QStringLiteral("Model Editor")), QVariant(QStringLiteral("dword:00000002")));
    EXPECT_EQ(rawValue(QStringLiteral("Script Options/Tafel/Current/Beta")), QVariant(QStringLiteral("0.12")));
    // Nothing was written into the main program's MRU section, so it does not exist.
    EXPECT_FALSE(at(QStringLiteral("Software\\Zelvan Instruments\\Zelvan Orvalis\\MRU")).KeyExists());
    // An application part cannot leave the settings folder.
    write(QStringLiteral("Software\\Zelvan Instruments\\..\\..\\outside"), QStringLiteral("X"), QStringLiteral("1"));
    // ".." parts are not followed, so the only entry left in the temp root is the vendor folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Zelvan Instruments")});
}

TEST_F(RegistryTest, EnumeratingMissingKeyListsNothing)
{
    // Stale inputs are overwritten: a missing section counts as success, clears the list and sets
    // the count to 0.
    QStringList names{QStringLiteral("old")};
    qint32 count = 5;
    EXPECT_TRUE(at(Mru).EnumerateValues(names, count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(names.isEmpty());
    count = 5;
    EXPECT_TRUE(at(Mru).EnumerateSections(names, count));
    EXPECT_EQ(count, 0);
}

TEST_F(RegistryTest, CreatedKeyExistsWithoutValues)
{
    // CreateKey makes a section that exists with no values, which KeyExists then reports.
    cRegistry reg = at(Mru);
    EXPECT_FALSE(reg.KeyExists());
    EXPECT_TRUE(reg.CreateKey());
    EXPECT_TRUE(reg.KeyExists());
    QStringList names;
    qint32 count = -1;
    reg.EnumerateValues(names, count);
    EXPECT_EQ(count, 0);
}

TEST_F(RegistryTest, DeleteValueErrors)
{
    const QString section = QStringLiteral("-2147483647',Section: '") + Mru;
    // With no section at all, DeleteValue fails at opening the key for delete access.
    AutomationError e = errorOf([&] { at(Mru, QStringLiteral("File1")).DeleteValue(); });
    EXPECT_EQ(e.number(), cRegistry::ErrRegistry);
    EXPECT_EQ(e.description(), QStringLiteral("Failed to open key '") + section + QStringLiteral("' for delete access"));

    write(Mru, QStringLiteral("File2"), QStringLiteral("x"));
    // Once the section exists but File1 does not, the error changes to a failed delete, with the
    // same error number.
    e = errorOf([&] { at(Mru, QStringLiteral("File1")).DeleteValue(); });
    EXPECT_EQ(e.number(), cRegistry::ErrRegistry);
    EXPECT_EQ(e.description(), QStringLiteral("Failed to delete registry Key: '") + section + QStringLiteral("',Key: 'File1"));

    // Deletion matches the value name regardless of letter case, as reads do.
    EXPECT_TRUE(at(Mru, QStringLiteral("file2")).DeleteValue());
    EXPECT_FALSE(at(Mru, QStringLiteral("File2")).Value().isValid());
    EXPECT_TRUE(at(Mru).KeyExists()); // the key outlives its last value
}

TEST_F(RegistryTest, DeleteKeyLeavesKeysWithSubKeys)
{
    const QString options = QStringLiteral("Software\\Zelvan Instruments\\Zelvan Orvalis\\Script Options");
    write(options + QStringLiteral("\\Tafel"), QStringLiteral("A"), QStringLiteral("1"));
    // A section with a subsection under it is refused with ErrRegistry. The leaf section below it
    // can be deleted.
    const AutomationError e = errorOf([&] { at(options).DeleteKey(); });
    EXPECT_EQ(e.number(), cRegistry::ErrRegistry);
    EXPECT_EQ(e.description(), QStringLiteral("Failed to delete registry Key: '-2147483647',Section: '") + options);
    EXPECT_TRUE(at(options + QStringLiteral("\\Tafel")).DeleteKey());
    EXPECT_FALSE(at(options + QStringLiteral("\\Tafel")).KeyExists());
}

// An application's section "General" lies where a hand-edited file puts it ("[General]", the file's top level to
// QSettings) and where QSettings writes it ("[%General]"): its values are those of both, the top level's first;
// a value is written and deleted where it lies. No other section sees the top level's values.
TEST_F(RegistryTest, TheGeneralSectionIsReadFromBothOfItsForms)
{
    const QString general = QStringLiteral("Software\\Zelvan Instruments\\Zelvan Orvalis\\General");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(iniPath()).path()));
    QFile f(iniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "Both" at the top level and "both" in "[%General]" differ only in case. They are listed
    // once, with the top level first, and reads give the top level's text. The MRU group is there
    // to show that other sections don't see A.
    f.write("[General]\nA=top\nBoth=top\n[%General]\nB=group\nboth=group\n[MRU]\nC=mru\n");
    f.close();

    EXPECT_TRUE(at(general).KeyExists());
    QStringList names;
    qint32 count = -1;
    ASSERT_TRUE(at(general).EnumerateValues(names, count));
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("Both"), QStringLiteral("B")}));
    for (const auto& [name, text] : {std::pair{"a", "top"}, {"B", "group"}, {"BOTH", "top"}})
        EXPECT_EQ(at(general, QLatin1String(name)).Value(), QVariant(QLatin1String(text))) << name;
    ASSERT_TRUE(at(Mru).EnumerateValues(names, count));
    EXPECT_EQ(names, QStringList{QStringLiteral("C")});

    // "Both" already lies at the top level, so the write lands there unprefixed. A new name goes
    // under General/.
    write(general, QStringLiteral("Both"), QStringLiteral("saved"));
    EXPECT_EQ(rawValue(QStringLiteral("Both")), QVariant(QStringLiteral("saved")));
    EXPECT_EQ(at(general, QStringLiteral("Both")).Value(), QVariant(QStringLiteral("saved")));
    write(general, QStringLiteral("New"), QStringLiteral("n"));
    EXPECT_EQ(rawValue(QStringLiteral("General/New")), QVariant(QStringLiteral("n")));

    // Both copies go, so no stale group copy can be read back afterwards.
    EXPECT_TRUE(at(general, QStringLiteral("both")).DeleteValue());
    EXPECT_FALSE(at(general, QStringLiteral("Both")).Value().isValid()) << "no copy is left to read";
    EXPECT_EQ(allKeys(), (QStringList{QStringLiteral("A"), QStringLiteral("General/B"), QStringLiteral("General/New"),
                                      QStringLiteral("MRU/C")}));
}

TEST_F(RegistryTest, UnwritableStoreRaisesCreateError)
{
    // The storage root is a plain file, so no folder can be made below it.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Every file now has to live below a plain file, so writes fail with ErrRegistry. CreateKey's
    // message names only the section, with no number before it.
    cRegistry::setStorageRoot(blocker);
    AutomationError e = errorOf([&] { write(Mru, QStringLiteral("V"), QStringLiteral("x")); });
    EXPECT_EQ(e.number(), cRegistry::ErrRegistry);
    EXPECT_TRUE(e.description().startsWith(QStringLiteral("Failed to set registry value Key: '")));
    e = errorOf([&] { at(Mru).CreateKey(); });
    EXPECT_EQ(e.description(), QStringLiteral("Failed to create registry Key: '") + Mru);
}

TEST_F(RegistryTest, OtherRootsShareOneFile)
{
    cRegistry reg;
    // A machine-root value goes to a shared Registry.ini in the vendor folder, keyed by the root's
    // name followed by the section as slash groups. The per-user file is never created.
    reg.setClassKey(cRegistry::HKEY_LOCAL_MACHINE);
    reg.setSectionKey(QStringLiteral("Software\\Zelvan Instruments\\Zelvan Orvalis\\Paths"));
    reg.setValueKey(QStringLiteral("X"));
    reg.setValueType(cRegistry::REG_SZ);
    reg.setValue(QStringLiteral("machine"));
    EXPECT_FALSE(QFile::exists(iniPath()));
    QSettings s(m_dir.path() + QStringLiteral("/Zelvan Instruments/Registry.ini"), QSettings::IniFormat);
    EXPECT_EQ(s.value(QStringLiteral("HKEY_LOCAL_MACHINE/Software/Zelvan Instruments/Zelvan Orvalis/Paths/X")),
              QVariant(QStringLiteral("machine")));
}

} // namespace

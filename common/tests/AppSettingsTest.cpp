/*
 * Tests reading and writing settings through GetAppSetting and SaveAppSetting against the
 * temporary store that the TempStore fixture gives each test. It also inspects the store file, its
 * keys and its raw values.
 */
#include "AppSettings.h"
#include "TempStore.h"

namespace {

using AppSettingsTest = TempStore;

TEST_F(AppSettingsTest, MissingValuesGiveDefaultAndWriteNothing)
{
    // Reading a missing value must not create the store file; only the save that follows does.
    EXPECT_EQ(GetAppSetting(AppSettings::MainProgram, QStringLiteral("Paths"), QStringLiteral("RawDataDir"),
                            QStringLiteral("/data")),
              QStringLiteral("/data"));
    EXPECT_FALSE(QFile::exists(iniPath()));
    SaveAppSetting(AppSettings::MainProgram, QStringLiteral("Paths"), QStringLiteral("ScriptDir"), QStringLiteral("/s"));
    EXPECT_EQ(GetAppSetting(AppSettings::MainProgram, QStringLiteral("Paths"), QStringLiteral("RawDataDir"),
                            QStringLiteral("/data")),
              QStringLiteral("/data"));
    // Only the saved key exists afterwards, so reading with a default never writes that default.
    EXPECT_EQ(allKeys(), QStringList{QStringLiteral("Paths/ScriptDir")});
}

TEST_F(AppSettingsTest, SavedTextReadsBack)
{
    const QString section = QStringLiteral("Script Options\\Corrosion Tafel\\Current");
    SaveAppSetting(AppSettings::MainProgram, section, QStringLiteral("Beta A"), QStringLiteral("0,12 V/dec"));
    EXPECT_EQ(GetAppSetting(AppSettings::MainProgram, section, QStringLiteral("Beta A"), {}), QStringLiteral("0,12 V/dec"));
    // The backslashes of the section name become "/" levels in the stored key.
    EXPECT_EQ(rawValue(QStringLiteral("Script Options/Corrosion Tafel/Current/Beta A")), QVariant(QStringLiteral("0,12 V/dec")));
    // The model editor's branch is a store of its own.
    EXPECT_EQ(GetAppSetting(AppSettings::ModelEditor, section, QStringLiteral("Beta A"), QStringLiteral("none")),
              QStringLiteral("none"));
}

TEST_F(AppSettingsTest, DwordReadsAsDecimalText)
{
    // The value is written directly through cRegistry as a DWORD in the current user's branch.
    // GetAppSetting must still read it back as decimal text, sign included.
    cRegistry reg;
    reg.setClassKey(cRegistry::HKEY_CURRENT_USER);
    reg.setSectionKey(AppSettings::sectionKey(AppSettings::MainProgram, QStringLiteral("MRU")));
    reg.setValueKey(QStringLiteral("Count"));
    reg.setValueType(cRegistry::REG_DWORD);
    reg.setValue(-3);
    EXPECT_EQ(GetAppSetting(AppSettings::MainProgram, QStringLiteral("MRU"), QStringLiteral("Count"), {}), QStringLiteral("-3"));
}

} // namespace

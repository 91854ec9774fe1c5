/*
 * Checks the options object and its chart, general, printing, grid and units groups against a
 * settings store that TempStore empties before every test. The tests cover defaults from an empty
 * store, how stored text is read as booleans, integers and doubles, what saving writes, where the
 * General section may live, font size rules, and calls made by name. OptionsTest points
 * ShellFolders at fixed folders so the default paths can be compared exactly. It writes raw
 * entries through SaveAppSetting so a group's Load sees them. Most tests store or set values, call
 * Load or Save, then compare the group or the raw file.
 */
#include "AppSettings.h"
#include "AutomationError.h"
#include "ClassRegistry.h"
#include "MemberCall.h"
#include "OptionsChart.h"
#include "OptionsGeneral.h"
#include "OptionsGrid.h"
#include "OptionsPrinting.h"
#include "OptionsUnits.h"
#include "ShellFolders.h"
#include "TempStore.h"
#include "ZelvanOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <memory>

namespace {

class OptionsTest : public TempStore
{
protected:
    void SetUp() override
    {
        TempStore::SetUp();
        // Default paths are built from these folders, so fixing them makes the expected paths
        // below exact.
        ShellFolders::setProgramData(QStringLiteral("/srv/zelvan/Orvalis"));
        ShellFolders::setCommonDocuments(QStringLiteral("/home/shared/Documents"));
    }
    void TearDown() override
    {
        ShellFolders::setProgramData({});
        ShellFolders::setCommonDocuments({});
        // Restores the C locale because one test switches the default locale to German; leaving it
        // would change how later tests read and write doubles.
        QLocale::setDefault(QLocale::c());
        TempStore::TearDown();
    }
    static void store(const QString& section, const QString& key, const QString& text)
    {
        // Writes text under a section and key the way the program saves it, so a following Load
        // reads it like a real entry.
        SaveAppSetting(AppSettings::MainProgram, section, key, text);
    }
    // Takes the "Section/Key" form that QSettings uses for INI files.
    QString stored(const QString& sectionAndKey) const { return rawValue(sectionAndKey).toString(); }

    ZelvanOptions options;
};

TEST_F(OptionsTest, EmptyStoreGivesDefaultsAndStaysEmpty)
{
    options.LoadAll();
    const OptionsChart& c = *options.Chart();
    EXPECT_EQ(c.Palette(), QStringLiteral("Default"));
    EXPECT_FALSE(c.Annotation());
    EXPECT_TRUE(c.UseNiceNumbers());
    EXPECT_FALSE(c.ZeroLine());
    EXPECT_FALSE(c.AlternateIV());
    EXPECT_TRUE(c.VsEref());
    EXPECT_TRUE(c.AllowReversing());
    EXPECT_FALSE(c.DisplayPointInformation());
    EXPECT_TRUE(c.Legend());
    EXPECT_EQ(c.SelectRegionColor(), 12648447);
    EXPECT_EQ(c.MaxIntervals(), 5);
    EXPECT_EQ(c.SelectCurveColor(), 16711680);

    const OptionsGeneral& g = *options.General();
    // Both data paths default to a folder under the common documents folder, and the script path
    // to a folder under program data.
    EXPECT_EQ(g.PathRawData(), QStringLiteral("/home/shared/Documents/My Zelvan Data"));
    EXPECT_EQ(g.PathZdata(), QStringLiteral("/home/shared/Documents/My Zelvan Data"));
    EXPECT_EQ(g.PathZscript(), QStringLiteral("/srv/zelvan/Orvalis/Scripts"));
    EXPECT_FALSE(g.AllowUndo());

    EXPECT_EQ(options.Printing()->FontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(options.Grid()->FontName(), QStringLiteral("Arial"));
    // Both groups share OptionsFont's size, bold and italic defaults but differ in font name.
    for (const OptionsFont* f : {static_cast<const OptionsFont*>(options.Printing()), static_cast<const OptionsFont*>(options.Grid())}) {
        EXPECT_EQ(f->FontSize(), 8);
        EXPECT_FALSE(f->FontBold());
        EXPECT_FALSE(f->FontItalic());
    }
    EXPECT_FALSE(options.Grid()->DisplayDataGrid());

    const OptionsUnits& u = *options.Units();
    EXPECT_EQ(u.TimeListIndex(), 0);
    EXPECT_EQ(u.TimeUnits(), QStringLiteral("s"));
    EXPECT_EQ(u.TimeFactor(), 1.0);
    EXPECT_FALSE(u.UseTimeUnitsForOCVData());
    EXPECT_EQ(u.CRListIndex(), 0);
    EXPECT_EQ(u.CRUnits(), QStringLiteral("mpy"));
    EXPECT_EQ(u.CRFactor(), 128800.0);
    EXPECT_EQ(u.CurrentConvention(), 1);

    // Loading defaults into an empty store writes nothing back.
    EXPECT_TRUE(storeIsEmpty());
}

TEST_F(OptionsTest, BooleanTexts)
{
    // Any nonzero number counts as true, including "0.5" and "-1", while "0.0" and the word False
    // in either letter case read as false.
    const std::pair<const char*, bool> cases[] = {{"True", true}, {"-1", true}, {"2", true}, {"1", true}, {"0.5", true},
                                                  {"0", false}, {"False", false}, {"false", false}, {"0.0", false}};
    for (const auto& [text, expected] : cases) {
        store(QStringLiteral("Chart"), QStringLiteral("Legend"), QLatin1String(text));
        options.Chart()->Load();
        EXPECT_EQ(options.Chart()->Legend(), expected) << text;
    }
}

TEST_F(OptionsTest, IntegersRoundHalfToEven)
{
    // Stored fractions round half to even: 7.5 gives 8, 6.5 gives 6, and -2.5 gives -2, while 3.51
    // gives 4.
    const std::pair<const char*, int> cases[] = {{"7.5", 8}, {"6.5", 6}, {"6.49", 6}, {"-2.5", -2}, {"9", 9}, {"3.51", 4}};
    for (const auto& [text, expected] : cases) {
        store(QStringLiteral("Chart"), QStringLiteral("MaxIntervals"), QLatin1String(text));
        options.Chart()->Load();
        EXPECT_EQ(options.Chart()->MaxIntervals(), expected) << text;
    }
}

// Each unreadable entry falls back to its own default, while valid neighbours in the same section,
// such as ZeroLine "1" and CurrentConvention "0", still load.
TEST_F(OptionsTest, UnreadableValueFallsBackToItsDefaultOnly)
{
    store(QStringLiteral("Chart"), QStringLiteral("Annotation"), QStringLiteral("maybe"));
    store(QStringLiteral("Chart"), QStringLiteral("MaxIntervals"), QStringLiteral("40000")); // beyond 16 bits
    store(QStringLiteral("Chart"), QStringLiteral("SelectCurveColor"), QStringLiteral("blue"));
    store(QStringLiteral("Chart"), QStringLiteral("ZeroLine"), QStringLiteral("1"));
    store(QStringLiteral("Units"), QStringLiteral("CRFactor"), QStringLiteral("lots"));
    store(QStringLiteral("Units"), QStringLiteral("CurrentConvention"), QStringLiteral("0"));
    store(QStringLiteral("Printing"), QStringLiteral("ReportFontSize"), QStringLiteral("big"));

    static QStringList logged;
    logged.clear();
    // The lambda captures nothing so it converts to QtMessageHandler; that is why the list it
    // fills is a static.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& ctx, const QString& msg) {
        if (QLatin1String(ctx.category) == QLatin1String("orvalis.settings"))
            logged << msg;
    });
    options.LoadAll();
    // The previous handler is restored before the checks, so a failing assertion cannot leave this
    // handler installed.
    qInstallMessageHandler(previous);

    EXPECT_FALSE(options.Chart()->Annotation());
    EXPECT_EQ(options.Chart()->MaxIntervals(), 5);
    EXPECT_EQ(options.Chart()->SelectCurveColor(), 16711680);
    EXPECT_TRUE(options.Chart()->ZeroLine());
    EXPECT_EQ(options.Units()->CRFactor(), 128800.0);
    EXPECT_EQ(options.Units()->CurrentConvention(), 0);
    EXPECT_EQ(options.Printing()->FontSize(), 8);
    // Five entries are unreadable (Annotation, MaxIntervals, SelectCurveColor, CRFactor,
    // ReportFontSize), and each is logged once.
    EXPECT_EQ(logged.size(), 5);
    // The message names the section and key joined by a backslash, then the stored text in quotes.
    EXPECT_TRUE(logged.join(u'\n').contains(QStringLiteral("Chart\\MaxIntervals holds \"40000\"")));
}

TEST_F(OptionsTest, SaveWritesStoredForms)
{
    options.LoadAll();
    options.Units()->setCurrentConvention(-1);
    options.Units()->setTimeFactor(0.001);
    options.Chart()->setMaxIntervals(0); // only the dialog limits it
    options.Printing()->setFontSize(-9);
    ASSERT_TRUE(options.SaveAll());
    // A negative convention is saved as "1", booleans are saved as "1" or "0", and a font size set
    // to -9 is saved as 9.
    EXPECT_EQ(stored(QStringLiteral("Units/CurrentConvention")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("Units/TimeFactor")), QStringLiteral("0.001"));
    EXPECT_EQ(stored(QStringLiteral("Units/CRFactor")), QStringLiteral("128800"));
    EXPECT_EQ(stored(QStringLiteral("Chart/VsEref")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("Chart/MaxIntervals")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("Chart/SelectRegionColor")), QStringLiteral("12648447"));
    EXPECT_EQ(stored(QStringLiteral("Printing/ReportFontSize")), QStringLiteral("9"));
    EXPECT_EQ(stored(QStringLiteral("Grid/GridFontName")), QStringLiteral("Arial"));
    EXPECT_EQ(stored(QStringLiteral("Paths/ScriptDir")), QStringLiteral("/srv/zelvan/Orvalis/Scripts"));
    EXPECT_EQ(stored(QStringLiteral("General/AllowUndo")), QStringLiteral("0"));
    // The store then holds 33 keys, so any key that is added or dropped changes this count.
    EXPECT_EQ(allKeys().size(), 12 + 4 + 4 + 5 + 8);
}

// The settings of the section "General" are read where the documentation puts them, a section "[General]"
// written by hand (in any letter case), and from "[%General]", the form the program's settings library writes;
// when both hold a value the documented one counts. A value saved is read back.
TEST_F(OptionsTest, GeneralSettingsAreReadFromEitherFormOfTheirSection)
{
    const struct
    {
        const char* name;
        QByteArray file;
        bool allowUndo;
        int limit;
    } cases[] = {
        {"[General]", "[General]\nAllowUndo=1\nQCScriptTimeLimit=3\n", true, 3},
        {"[general]", "[general]\nallowundo=1\nqcscripttimelimit=4\n", true, 4},
        {"[%General]", "[%General]\nAllowUndo=1\nQCScriptTimeLimit=5\n", true, 5},
        {"both", "[Paths]\nScriptDir=/s\n[%General]\nAllowUndo=0\nQCScriptTimeLimit=9\n[General]\nAllowUndo=1\n", true, 9},
        {"neither", "[Paths]\nScriptDir=/s\n", false, 600},
    };
    // The file is written by hand before any save, so its folder must exist first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(iniPath()).path()));
    for (const auto& c : cases) {
        QFile f(iniPath());
        // Truncating on each case keeps every case's file limited to its own text.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.file);
        f.close();
        OptionsGeneral& g = *options.General();
        g.Load();
        EXPECT_EQ(g.AllowUndo(), c.allowUndo) << c.name;
        EXPECT_EQ(g.QCScriptTimeLimit(), c.limit) << c.name;
        // Flipping AllowUndo and saving must read back flipped, while the limit keeps its value,
        // including the 600 default when nothing holds it.
        g.setAllowUndo(!c.allowUndo);
        g.Save();
        g.Load();
        EXPECT_EQ(g.AllowUndo(), !c.allowUndo) << c.name;
        EXPECT_EQ(g.QCScriptTimeLimit(), c.limit) << c.name;
    }
}

TEST_F(OptionsTest, DoublesFollowTheUserLocaleAndAcceptAPoint)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    options.Units()->setCRFactor(3272.5);
    options.Units()->Save();
    // Saving uses the current default locale's decimal comma, and reading the comma form back
    // restores the value.
    EXPECT_EQ(stored(QStringLiteral("Units/CRFactor")), QStringLiteral("3272,5"));
    options.Units()->setCRFactor(0);
    options.Units()->Load();
    EXPECT_EQ(options.Units()->CRFactor(), 3272.5);
    // A point-form double is also accepted under that locale.
    store(QStringLiteral("Units"), QStringLiteral("TimeFactor"), QStringLiteral("0.25"));
    options.Units()->Load();
    EXPECT_EQ(options.Units()->TimeFactor(), 0.25);
}

TEST_F(OptionsTest, FontSizeRules)
{
    OptionsGrid& grid = *options.Grid();
    grid.setFontSize(12);
    try {
        // Zero is refused with an AutomationError, and the previous size of 12 stays.
        grid.setFontSize(0);
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), -1);
        EXPECT_EQ(e.source(), QStringLiteral("Property Let FontSize"));
        EXPECT_EQ(e.description(), QStringLiteral("Font Size must be greater than 0."));
    }
    EXPECT_EQ(grid.FontSize(), 12);
    // A negative size is stored as its magnitude, so -9 becomes 9.
    grid.setFontSize(-9);
    EXPECT_EQ(grid.FontSize(), 9);
    // A fresh group holds no size yet.
    OptionsPrinting fresh;
    // A group that has neither loaded nor set a size throws when its size is read.
    EXPECT_THROW(fresh.FontSize(), AutomationError);
}

TEST_F(OptionsTest, GroupsAreSharedAndScriptable)
{
    // Each call returns the same group object, so changes made through one pointer show through
    // any other.
    EXPECT_EQ(options.Chart(), options.Chart());
    const MemberCall::Result chart = MemberCall::call(&options, QStringLiteral("Chart"));
    ASSERT_TRUE(chart.ok());
    EXPECT_EQ(chart.value.value<OptionsChart*>(), options.Chart());
    // Property names match without regard to letter case, and 40000, which lies beyond the 16-bit
    // range, is refused.
    ASSERT_TRUE(MemberCall::put(options.Chart(), QStringLiteral("maxintervals"), 7).ok());
    EXPECT_EQ(options.Chart()->MaxIntervals(), 7);
    EXPECT_FALSE(MemberCall::put(options.Chart(), QStringLiteral("MaxIntervals"), 40000).ok());
    // Units were never loaded in this test, so CRUnits still reads as empty text.
    EXPECT_EQ(MemberCall::get(options.Units(), QStringLiteral("CRUnits")).value, QVariant(QStringLiteral("")));
    EXPECT_FALSE(MemberCall::put(options.Units(), QStringLiteral("CRListIndex"), 2).ok());
    EXPECT_FALSE(MemberCall::put(options.Grid(), QStringLiteral("FontSize"), 0).ok());
    EXPECT_TRUE(MemberCall::call(options.Grid(), QStringLiteral("Save")).ok());
    // Calling Save by name writes the grid group, with its boolean stored as "0".
    EXPECT_EQ(stored(QStringLiteral("Grid/DisplayDataGrid")), QStringLiteral("0"));

    registerOptionsClasses();
    // After registration a class can be created by its dotted name or by a braced identifier
    // string.
    std::unique_ptr<QObject> created(ClassRegistry::instance().create(QStringLiteral("ZelvanOrvalis.OptionsChart")));
    ASSERT_TRUE(qobject_cast<OptionsChart*>(created.get()));
    std::unique_ptr<QObject> byId(ClassRegistry::instance().create(QStringLiteral("{91C99F95-DF4D-4ECD-83CF-BCDC15697DCD}")));
    EXPECT_TRUE(qobject_cast<ZelvanOptions*>(byId.get()));
}

} // namespace

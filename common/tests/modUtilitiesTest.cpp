/*
 * Tests the path, data-source key, counter, multi-select and number-text helpers of modUtilities,
 * and the window capture of modCapture. Most tests walk a table of inputs and expected outputs and
 * stream the input into each failing check so the failing row is named. Tests that change
 * process-wide state, the counters and the default locale, set it back at their end so later tests
 * see the usual values.
 */
#include "AutomationError.h"
#include "TempStore.h"
#include "modCapture.h"
#include "modUtilities.h"

#include <QLocale>
#include <QPainter>
#include <QWidget>

namespace {

using namespace modUtilities;

TEST(SplitPathTest, Table)
{
    const struct
    {
        const char* path;
        const char* folder;
        const char* base;
        const char* extension;
    } cases[] = {
        {"C:\\Data\\Run 1.dta", "C:\\Data", "Run 1", "dta"},
        {"Run1.dta", "Run1.dta", "", ""},
        {"C:\\Data\\Run1", "C:\\Data", "Run1", ""},
        {"/home/lab/Run 1.dta", "/home/lab", "Run 1", "dta"},
        {"/home/lab/archive.tar.gz", "/home/lab", "archive.tar", "gz"},
        {"/home/lab.d/Run1", "/home/lab.d", "Run1", ""},
        {"/data/sub\\win.dta", "/data/sub", "win", "dta"},
        {"/", "", "", ""},
    };
    for (const auto& c : cases) {
        QString folder, base, extension;
        SplitPath(QLatin1String(c.path), folder, base, extension);
        EXPECT_EQ(folder, QLatin1String(c.folder)) << c.path;
        EXPECT_EQ(base, QLatin1String(c.base)) << c.path;
        EXPECT_EQ(extension, QLatin1String(c.extension)) << c.path;
    }
    // Preset outputs show that an empty path leaves all three untouched rather than clearing them.
    QString folder = QStringLiteral("f"), base = QStringLiteral("b"), extension = QStringLiteral("e");
    SplitPath(QString(), folder, base, extension);
    EXPECT_EQ(folder + base + extension, QStringLiteral("fbe"));
}

TEST(SplitAtLastTest, SplitsAtTheLastSeparator)
{
    QString before, after;
    SplitAtLast(QStringLiteral("a!b!c"), u'!', before, after);
    EXPECT_EQ(before, QStringLiteral("a!b"));
    EXPECT_EQ(after, QStringLiteral("c"));
    // With no separator the whole text goes to before and after is emptied.
    SplitAtLast(QStringLiteral("abc"), u'!', before, after);
    EXPECT_EQ(before, QStringLiteral("abc"));
    EXPECT_EQ(after, QString());
}

TEST(FileNameTest, Table)
{
    const std::pair<const char*, const char*> names[] = {
        {"C:\\Data\\Run1", "Run1"}, {"C:\\Data\\Run 1.dta", "Run 1.dta"}, {"/data/Run1", "Run1"},
        {"/data/.hidden", ".hidden"}, {"Run1.dta", "Run1.dta"}, {"/data/Run1.", "Run1."}, {"/data/", "/data"}};
    for (const auto& [path, name] : names)
        EXPECT_EQ(FileNameOfPath(QLatin1String(path)), QLatin1String(name)) << path;

    // A key splits at its last "!" into file and curve, shown as "curve (file name)"; a key with
    // no "!" is shown unchanged, and an empty curve leaves a leading space.
    const std::pair<const char*, const char*> displays[] = {
        {"C:\\Data\\cv.dta!CURVE", "CURVE (cv.dta)"}, {"O00012", "O00012"},   {"/data/run!CURVE", "CURVE (run)"},
        {"/data/cv.dta!A!CURVE", "CURVE (cv.dta!A)"},  {"/data/cv.dta!", " (cv.dta)"}};
    for (const auto& [key, display] : displays)
        EXPECT_EQ(DataSourceDisplayName(QLatin1String(key)), QLatin1String(display)) << key;

    const std::pair<const char*, const char*> files[] = {
        {"C:\\Data\\cv.dta!CURVE", "C:\\Data\\cv.dta"}, {"/data/cv.dta!A!CURVE", "/data/cv.dta!A"}, {"O00012", "O00012"}};
    for (const auto& [key, file] : files)
        EXPECT_EQ(FileFromDataSourceKey(QLatin1String(key)), QLatin1String(file)) << key;
}

TEST(TrailingSeparatorTest, AddsOneSeparatorOnlyWhenMissing)
{
    EXPECT_EQ(modUtilities::WithTrailingSeparator(QStringLiteral("/data")), QStringLiteral("/data/"));
    EXPECT_EQ(modUtilities::WithTrailingSeparator(QStringLiteral("/data/")), QStringLiteral("/data/"));
    EXPECT_EQ(modUtilities::WithTrailingSeparator(QStringLiteral("C:\\Data\\")), QStringLiteral("C:\\Data\\"));
    EXPECT_EQ(modUtilities::WithTrailingSeparator(QString()), QStringLiteral("/"));
}

TEST(CountersTest, StartAt100AndCountSeparately)
{
    // The menu and tool counters both restart from 100 but advance separately: one menu name, two
    // tool IDs, then the second menu name is still 102.
    SetCounters(100);
    EXPECT_EQ(NextMenuName(), QStringLiteral("Menu101"));
    EXPECT_EQ(NextToolID(), 101);
    EXPECT_EQ(NextToolID(), 102);
    EXPECT_EQ(NextMenuName(), QStringLiteral("Menu102"));
    // Well past the old 16-bit limit.
    SetCounters(40000);
    EXPECT_EQ(NextToolID(), 40001);
    // From max - 1 one more ID reaches the largest qint32, and the call after that throws
    // AutomationError 6 instead of wrapping.
    SetCounters(std::numeric_limits<qint32>::max() - 1);
    EXPECT_EQ(NextToolID(), std::numeric_limits<qint32>::max());
    try {
        NextToolID();
        FAIL() << "no overflow";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 6);
    }
    // The counters are shared state, so they are restored for other tests.
    SetCounters(100);
}

TEST(SplitMultiSelectTest, Table)
{
    const QChar nul(0);
    EXPECT_EQ(SplitMultiSelect(QStringLiteral("/data/a.dta")), QStringList{QStringLiteral("/data/a.dta")});
    // A multi-selection is the folder followed by NUL-separated names, each joined to the folder
    // with "/"; a single path comes back unchanged and an empty one as one empty string.
    EXPECT_EQ(SplitMultiSelect(QStringLiteral("/data") + nul + QStringLiteral("a.dta") + nul + QStringLiteral("b.dta")),
              (QStringList{QStringLiteral("/data/a.dta"), QStringLiteral("/data/b.dta")}));
    EXPECT_EQ(SplitMultiSelect(QString()), QStringList{QString()});
    // "/" is joined the same way, giving "//a.dta".
    EXPECT_EQ(SplitMultiSelect(QStringLiteral("/") + nul + QStringLiteral("a.dta")), QStringList{QStringLiteral("//a.dta")});
}

TEST(NumberToPointTextTest, ReplacesTheDecimalSymbol)
{
    // The German default locale writes 1234.5 as "1234,5"; the given symbol is replaced by ".",
    // and an empty symbol leaves the locale text as it is.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(NumberToPointText(1234.5, QStringLiteral(",")), QStringLiteral("1234.5"));
    EXPECT_EQ(NumberToPointText(-0.25, QStringLiteral(",")), QStringLiteral("-0.25"));
    EXPECT_EQ(NumberToPointText(42, QStringLiteral(",")), QStringLiteral("42"));
    EXPECT_EQ(NumberToPointText(1234.5, QString()), QStringLiteral("1234,5"));
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(NumberToPointText(1234.5, QStringLiteral(".")), QStringLiteral("1234.5"));
}

TEST(CaptureTest, CapturesTheClientArea)
{
    QWidget form;
    form.setFixedSize(60, 40);
    form.setAutoFillBackground(true);
    QPalette p = form.palette();
    p.setColor(QPalette::Window, Qt::red);
    form.setPalette(p);
    const QImage whole = modCapture::CaptureForm(&form).toImage();
    ASSERT_EQ(whole.size(), QSize(60, 40));
    EXPECT_EQ(QColor(whole.pixel(30, 20)), QColor(Qt::red));

    // An area reaching beyond the window keeps the outside blank.
    const QImage part = modCapture::CaptureWindowArea(&form, true, 50, 30, 20, 20).toImage();
    ASSERT_EQ(part.size(), QSize(20, 20));
    EXPECT_EQ(QColor(part.pixel(5, 5)), QColor(Qt::red));
    EXPECT_EQ(qAlpha(part.pixel(15, 15)), 0);
    // A zero width gives a null pixmap.
    EXPECT_TRUE(modCapture::CaptureWindowArea(&form, true, 0, 0, 0, 10).isNull());
}

} // namespace

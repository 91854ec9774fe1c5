// The plug-in scan, the element lookup and the editor exports.
#include "CircuitTestSupport.h"
#include "ComponentLibrary.h"
#include "ComponentRegistry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Receives one record from the export functions: UTF-16 buffers for the text fields, plus the
// parameter count and picture number.
struct Exported
{
    char16_t name[9], names[99], units[275], unitsNorm[275], upperFlags[20], lowerFlags[20], upperValues[120],
        lowerValues[120], path[260];
    // The -1 starting values show whether the export wrote these fields; an out-of-range index
    // must set both to 0.
    int32_t count = -1, bitmap = -1;
    // Reads up to the first NUL, so each buffer must be terminated by the export.
    QString text(const char16_t* s) const { return QString::fromUtf16(s); }
};

// Every argument, even the index, is passed by address, and each buffer is passed as a pointer to
// a pointer to its first element. The local pointers exist because an array cannot be passed as
// char16_t** directly.
Exported giveStandard(int32_t index)
{
    Exported e;
    char16_t *n = e.name, *pn = e.names, *u = e.units, *un = e.unitsNorm, *uf = e.upperFlags, *lf = e.lowerFlags,
             *uv = e.upperValues, *lv = e.lowerValues;
    GiveStandardCompLibtoVB(&index, &n, &e.count, &pn, &u, &un, &uf, &lf, &uv, &lv, &e.bitmap);
    return e;
}

// Same as giveStandard, plus the path of the library that supplies the element.
Exported giveUser(int32_t index)
{
    Exported e;
    char16_t *n = e.name, *pn = e.names, *u = e.units, *un = e.unitsNorm, *uf = e.upperFlags, *lf = e.lowerFlags,
             *uv = e.upperValues, *lv = e.lowerValues, *p = e.path;
    GiveUserCompLibtoVB(&index, &n, &e.count, &pn, &u, &un, &uf, &lf, &uv, &lv, &e.bitmap, &p);
    return e;
}

// Lists the user element names in registry order; Name is read as Latin-1.
QStringList userNames()
{
    QStringList names;
    for (int i = 0; i < ComponentRegistry::userComponentCount(); ++i)
        names << QString::fromLatin1(ComponentRegistry::userComponent(i).Name);
    return names;
}

// A folder holding copies of the given plug-ins (from the staged and the test folders) with a mode.
QString folderWith(QTemporaryDir& dir, const QStringList& files, QFile::Permissions mode)
{
    // Each file is taken from the staged folder when it is there, and otherwise from the test
    // plug-in folder.
    for (const QString& f : files) {
        QString source = QDir(CircuitTest::stagedPluginFolder()).filePath(f);
        if (!QFile::exists(source))
            source = QDir(CircuitTest::testPluginFolder()).filePath(f);
        const QString target = dir.filePath(f);
        // A failed copy is reported with its source path, but the loop goes on.
        EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
        // The mode is set explicitly, so each test alone decides whether group or others may write
        // the file.
        QFile::setPermissions(target, mode);
    }
    return dir.path();
}

// Owner may read, write and execute; group and others may read and execute only. Tests add
// WriteGroup or WriteOther to this to make a file unsafe.
const QFile::Permissions Safe = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

TEST(ComponentRegistry, StagedPluginsJoinInNameOrder)
{
    CircuitTest::useStagedPlugins();
    // Libraries join in file-name order and elements in each library's table order: the three line
    // elements come first, then the other library's three.
    EXPECT_EQ(userNames(), (QStringList{"BTO", "BTS", "UTL", "Resistor", "Voight", "Jonscher"}));
    EXPECT_TRUE(ComponentRegistry::userComponentPath(0).endsWith("/ZelvanTransmissionLines.so"));
    // Index 6 is one past the last of the six user elements, so the result is empty.
    const Exported end = giveUser(6);
    EXPECT_EQ(end.count, 0);
    EXPECT_EQ(end.text(end.name), "");
    const Exported utl = giveUser(2);
    EXPECT_EQ(utl.text(utl.name), "UTL");
    EXPECT_EQ(utl.count, 10);
    // Per-parameter fields come back as one comma-joined list, ten entries for the ten UTL
    // parameters.
    EXPECT_EQ(utl.text(utl.names), "L,r1,r2,r3,Yo3,a3,YoB,RB,aB,RA");
    EXPECT_EQ(utl.text(utl.upperFlags), "0,0,0,0,0,1,0,0,1,0");
    EXPECT_TRUE(utl.text(utl.path).endsWith("ZelvanTransmissionLines.so"));
    EXPECT_EQ(utl.bitmap, 103);
}

TEST(ComponentRegistry, StandardExportDescribesCpe)
{
    const Exported e = giveStandard(4);
    EXPECT_EQ(e.text(e.name), "Ccpe");
    EXPECT_EQ(e.count, 2);
    EXPECT_EQ(e.text(e.names), "Yo,a");
    // The unit list keeps one entry per parameter, so the unitless a leaves an empty entry after
    // the comma.
    EXPECT_EQ(e.text(e.units), "S*s^a,");
    EXPECT_EQ(e.text(e.unitsNorm), "S*s^a/cm^2,");
    EXPECT_EQ(e.text(e.upperFlags), "0,1");
    EXPECT_EQ(e.text(e.lowerFlags), "1,1");
    // Limit values are formatted with the system locale's decimal point, so the expected text is
    // built with it too.
    const QString dp = QLocale::system().decimalPoint();
    EXPECT_EQ(e.text(e.upperValues), QString("0%10000000,1%10000000").arg(dp));
    EXPECT_EQ(e.text(e.lowerValues), QString("0%10000000,0%10000000").arg(dp));
    EXPECT_EQ(e.bitmap, 212);
}

TEST(ComponentRegistry, ExportIndexOutOfRangeGivesEmptyResult)
{
    // There are eight standard elements (0 to 7), so 8 is the first index out of range.
    for (int32_t index : {-1, 8, 9, 1000000}) {
        const Exported e = giveStandard(index);
        EXPECT_EQ(e.count, 0);
        EXPECT_EQ(e.text(e.name), "");
        EXPECT_EQ(e.text(e.names), "");
        EXPECT_EQ(e.bitmap, 0);
    }
    CircuitTest::useStagedPlugins();
    const Exported e = giveUser(7);
    EXPECT_EQ(e.count, 0);
    EXPECT_EQ(e.text(e.path), "");
}

TEST(ComponentRegistry, TypedApiForTheEditor)
{
    CircuitTest::useStagedPlugins();
    const auto standard = ComponentLibrary::standardComponents();
    // The typed API reads the same tables: eight standard and six user elements, in the same order
    // as the export.
    ASSERT_EQ(standard.size(), 8);
    EXPECT_EQ(standard[7].name, "Cger");
    EXPECT_EQ(standard[7].parameters[1].name, "K");
    const auto user = ComponentLibrary::userComponents();
    ASSERT_EQ(user.size(), 6);
    EXPECT_EQ(user[5].name, "Jonscher");
    EXPECT_EQ(user[5].parameters.size(), 4);
    EXPECT_TRUE(user[5].parameters[1].upperLimitEnabled);
    EXPECT_DOUBLE_EQ(user[5].parameters[1].upperLimit, 1.0);
    // User element 2 is UTL, whose table does not claim derivative support.
    EXPECT_FALSE(user[2].lmCompatible);
    EXPECT_TRUE(user[0].libraryPath.endsWith("ZelvanTransmissionLines.so"));
}

TEST(ComponentRegistry, EveryElementHasItsPicture)
{
    CircuitTest::useStagedPlugins();
    for (const ComponentInfo& c : ComponentLibrary::standardComponents() + ComponentLibrary::userComponents()) {
        const QImage image = QImage::fromData(ComponentLibrary::componentBitmap(c), "BMP");
        ASSERT_FALSE(image.isNull()) << c.name.toStdString();
        EXPECT_EQ(image.size(), QSize(64, 32));
        // Each picture is a 64 by 32 BMP with a silver field and a black left terminal at
        // mid-height.
        EXPECT_EQ(image.pixel(10, 3), qRgb(192, 192, 192)) << c.name.toStdString(); // the silver field
        EXPECT_EQ(image.pixel(0, 16), qRgb(0, 0, 0));                               // the left terminal
    }
    // A default ComponentInfo has no picture and gives empty bytes.
    EXPECT_TRUE(ComponentLibrary::componentBitmap(ComponentInfo{}).isEmpty());
}

TEST(ComponentRegistry, FindComponentMatchesPrefixesBuiltInFirst)
{
    CircuitTest::useStagedPlugins();
    // A lookup matches an element whose name begins the query, so an instance name such as Ccpe2
    // resolves to Ccpe.
    EXPECT_STREQ(ComponentRegistry::FindComponent("Ccpe2")->Name, "Ccpe");
    EXPECT_STREQ(ComponentRegistry::FindComponent("Voight")->Name, "Voight");
    // Cser is not an element record, and an empty query matches nothing.
    EXPECT_EQ(ComponentRegistry::FindComponent("Cser"), nullptr);
    EXPECT_EQ(ComponentRegistry::FindComponent(""), nullptr);
}

TEST(ComponentRegistry, UnsafeFilesAreNotLoaded)
{
    QTemporaryDir writable, link;
    ComponentRegistry::setPluginFolder(
        folderWith(writable, {"ZelvanUserDefinedComponent.so"}, Safe | QFile::WriteGroup | QFile::WriteOther));
    ComponentRegistry::ScanPlugins();
    EXPECT_EQ(ComponentRegistry::userComponentCount(), 0);

    EXPECT_EQ(ComponentRegistry::refusedLibraries().size(), 1);
    EXPECT_TRUE(ComponentRegistry::refusedLibraries().value(0).endsWith("other users may change it"));

    // A symbolic link to a staged library is refused too.
    QFile::link(QDir(CircuitTest::stagedPluginFolder()).filePath("ZelvanUserDefinedComponent.so"),
                link.filePath("Linked.so"));
    ComponentRegistry::setPluginFolder(link.path());
    ComponentRegistry::ScanPlugins();
    EXPECT_EQ(ComponentRegistry::userComponentCount(), 0);
    // Still one entry after the second scan, so each scan replaces the refused list instead of
    // adding to it.
    EXPECT_EQ(ComponentRegistry::refusedLibraries().size(), 1);
}

// A FIFO named like a library is refused without the scan waiting for a writer, and a hard link to a library
// (the same device and inode) does not register its elements a second time.
TEST(ComponentRegistry, FifosAreRefusedAndHardLinkedLibrariesCountOnce)
{
    QTemporaryDir dir;
    ComponentRegistry::setPluginFolder(folderWith(dir, {"GoodSmall.so"}, Safe));
    // A hard link shares its device and inode with GoodSmall.so.
    ASSERT_EQ(::link(QFile::encodeName(dir.filePath("GoodSmall.so")).constData(),
                     QFile::encodeName(dir.filePath("HardLink.so")).constData()), 0);
    const QByteArray fifo = QFile::encodeName(dir.filePath("Pipe.so"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);

    // A scan of two small libraries takes milliseconds; a scan that opened the FIFO would wait there for a writer
    // for ever. The wait below only ends that one: it is far above any honest scan, also on a busy machine.
    auto scan = std::async(std::launch::async, [] { ComponentRegistry::ScanPlugins(); });
    // Runs the scan on its own thread, so a scan blocked in open() cannot hang the test itself.
    if (scan.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // Unblocks a reader stuck in open() so that the test fails instead of hanging.
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        scan.wait();
        if (writer >= 0)
            ::close(writer);
        FAIL() << "the scan waited on the FIFO";
    }
    EXPECT_EQ(userNames(), QStringList{"Zsmall"});
    ASSERT_EQ(ComponentRegistry::refusedLibraries().size(), 1);
    EXPECT_TRUE(ComponentRegistry::refusedLibraries()[0].endsWith("Pipe.so: it is not a regular file"))
        << ComponentRegistry::refusedLibraries()[0].toStdString();
    // Both paths give the same handle, so the library was loaded once.
    EXPECT_EQ(ComponentRegistry::libraryHandle(dir.filePath("HardLink.so")),
              ComponentRegistry::libraryHandle(dir.filePath("GoodSmall.so")));

    // A second scan of the same folder finds the same single set.
    ComponentRegistry::ScanPlugins();
    EXPECT_EQ(userNames(), QStringList{"Zsmall"});
}

// A folder others may write into is refused as a whole: another user could swap a checked library for
// their own. The same folder made private again loads the same file.
TEST(ComponentRegistry, AFolderOthersMayWriteIsRefusedAndReported)
{
    QTemporaryDir dir;
    ComponentRegistry::setPluginFolder(folderWith(dir, {"GoodSmall.so"}, Safe));
    // Others may write the folder itself, even though the file inside stays private.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther);
    ComponentRegistry::ScanPlugins();
    EXPECT_EQ(ComponentRegistry::userComponentCount(), 0);
    ASSERT_EQ(ComponentRegistry::refusedLibraries().size(), 1);
    EXPECT_TRUE(ComponentRegistry::refusedLibraries()[0].contains("no plug-in is loaded from this folder"));
    // The library layer reports the same refusals as the registry.
    EXPECT_EQ(ComponentLibrary::refusedLibraries(), ComponentRegistry::refusedLibraries());

    // Owner-only again, so the same file now loads and the refused list is cleared.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ComponentRegistry::ScanPlugins();
    EXPECT_EQ(userNames(), QStringList{"Zsmall"});
    EXPECT_TRUE(ComponentRegistry::refusedLibraries().isEmpty());
    EXPECT_NE(ComponentRegistry::libraryHandle(dir.filePath("GoodSmall.so")), nullptr);
}

TEST(ComponentRegistry, BrokenTablesAreRefusedAndDoNotStopTheScan)
{
    QTemporaryDir dir;
    ComponentRegistry::setPluginFolder(folderWith(dir,
                                                  {"BadLongName.so", "BadNoTable.so", "BadNoTerminator.so",
                                                   "BadParamCount.so", "BadVersion.so", "GoodSmall.so",
                                                   "ZelvanUserDefinedComponent.so"},
                                                  Safe));
    ComponentRegistry::ScanPlugins();
    // Each broken library is skipped, and the scan goes on in name order: GoodSmall's Zsmall
    // first, then the three elements of the last library.
    EXPECT_EQ(userNames(), (QStringList{"Zsmall", "Resistor", "Voight", "Jonscher"}));
}

// BadTooMany holds more than 41 records and is refused as a whole, while GoodSmall beside it still
// loads.
TEST(ComponentRegistry, MoreThan41RecordsAreRefusedNotOverflowed)
{
    QTemporaryDir dir;
    ComponentRegistry::setPluginFolder(folderWith(dir, {"BadTooMany.so", "GoodSmall.so"}, Safe));
    ComponentRegistry::ScanPlugins();
    EXPECT_EQ(userNames(), QStringList{"Zsmall"});
}

TEST(ComponentRegistry, MissingFolderGivesEmptyTable)
{
    ComponentRegistry::setPluginFolder(QStringLiteral("/nonexistent/Extended Components"));
    ComponentRegistry::ScanPlugins();
    EXPECT_EQ(ComponentRegistry::userComponentCount(), 0);
    // An out-of-range index on an empty table still returns a record, one with no parameters.
    EXPECT_EQ(ComponentRegistry::userComponent(0).ParamCount, 0u);
}

} // namespace

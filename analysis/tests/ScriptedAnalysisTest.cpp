// The analysis classes as real scripts use them, through the program's script host: result tables that scripts
// drop are freed, tables in variant-table cells live on, and tables reach scripts as arrays.
#include "AnalysisRegistration.h"
#include "TestSupport.h"
#include "ClassRegistry.h"
#include "ScriptHost.h"
#include "ScriptProject.h"
#include "ZelvanTable.h"

#include <QFile>
#include <QJSEngine>
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

// What scripts reach besides the analysis classes: a source table of the program's, the collector and the
// count of live script objects.
class Probe : public QObject
{
    Q_OBJECT
public:
    explicit Probe(ScriptHost& host) : m_host(host) {}
    Q_INVOKABLE void Collect()
    {
        m_host.engine()->collectGarbage();
        m_host.releaseDroppedObjects();
    }
    Q_INVOKABLE int Live() { return m_host.scriptObjectCount(); }
    Q_INVOKABLE double ResidentMiB() const
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }

private:
    ScriptHost& m_host;
};

// A table of the program's (never a script's): x = 0, 1, ..., y = 2x + 1 with a ripple.
std::unique_ptr<ZelvanTable> sourceTable(int rows)
{
    auto table = std::make_unique<ZelvanTable>();
    QJSEngine::setObjectOwnership(table.get(), QJSEngine::CppOwnership);
    table->Init(QStringLiteral("Src"), QStringLiteral("Source"), QStringList{QStringLiteral("x"), QStringLiteral("y")},
                QStringList{QStringLiteral("X"), QStringLiteral("Y")}, QStringList{QStringLiteral("s"), QStringLiteral("A")});
    FloatArray2D data(2, rows);
    for (int r = 0; r < rows; ++r) {
        data.at(0, r) = float(r);
        data.at(1, r) = float(2 * r + 1 + (r % 2 ? 0.25 : -0.25));
    }
    table->AddArray(data);
    return table;
}

class ScriptedAnalysis : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerAnalysisClasses();
        host.setRootObject(&probe);
    }

    ScriptProject* project(const QString& source, const std::unique_ptr<ZelvanTable>& table)
    {
        ScriptProject* p = host.addProject(QStringLiteral("P"));
        p->addModule(QStringLiteral("Main"), source);
        p->addHostItem(QStringLiteral("Source"), table.get());
        return p;
    }

    ScriptHost host;
    Probe probe{host};
};

TEST_F(ScriptedAnalysis, TwoHundredFitsLeaveNoResultTablesBehind)
{
    const auto source = sourceTable(1000);
    ScriptProject* p = project(QStringLiteral(
        "function Fits() {\n"
        "  var most = 0, sum = 0;\n"
        "  for (var i = 0; i < 200; ++i) {\n"
        "    var fit = CreateObject('ZelvanAnalysisUtilities.ZelvanLinFit'); Collect();\n"
        "    fit.SetDataSource(Source, 0, 1, false, false); Collect();\n"
        "    var line = fit.Fit(0, 999); Collect();\n"
        "    sum += line.Rows + fit.Slope; most = Math.max(most, Live());\n"
        "    fit = line = null; Collect();\n"
        "  }\n"
        "  return [most, Live(), sum];\n"
        "}"), source);
    const QVariantList r = p->run(QStringLiteral("Main"), QStringLiteral("Fits")).toList();
    ASSERT_EQ(r.size(), 3);
    // a fit and its line, and one the engine's registers may still hold while the run goes on: never hundreds
    EXPECT_LE(r[0].toInt(), 3);
    EXPECT_LE(r[1].toInt(), 1);
    EXPECT_NEAR(r[2].toDouble(), 200 * (2 + 2.0), 1e-3);
    probe.Collect();
    EXPECT_EQ(host.scriptObjectCount(), 0);
    EXPECT_EQ(source->Rows(), 1000); // the program's table is untouched
}

TEST_F(ScriptedAnalysis, TwoHundredSmoothingsKeepTheResidentMemoryFlat)
{
#if defined(ORVALIS_ADDRESS_SANITIZER)
    GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
#endif
    const auto source = sourceTable(100000); // each smoothed copy holds 800 kB of cells
    ScriptProject* p = project(QStringLiteral(
        "function Smooth(n) {\n"
        "  var filter = CreateObject('ZelvanAnalysisUtilities.ZelvanSGFilter');\n"
        "  for (var i = 0; i < n; ++i) { var t = filter.Smooth(Source, 1, 2, 5, 2, 2, 0); t = null; }\n"
        "  Collect();\n"
        "  return ResidentMiB();\n"
        "}"), source);
    const double warm = p->run(QStringLiteral("Main"), QStringLiteral("Smooth"), {20}).toDouble();
    const double after = p->run(QStringLiteral("Main"), QStringLiteral("Smooth"), {200}).toDouble();
    EXPECT_LT(after - warm, 60.0) << "kept, the 200 tables would take 160 MiB";
}

TEST_F(ScriptedAnalysis, ATableInAVariantCellLivesOnAndTablesReachScriptsAsArrays)
{
    const auto source = sourceTable(4);
    ScriptProject* p = project(QStringLiteral(
        "var keep;\n"
        "function Store() {\n"
        "  keep = CreateObject('ZelvanAnalysisObjects.ZelvanVariantTable');\n"
        "  keep.Init('V', 'Cells', 2, ['what', 'n'], ['What', 'N'], ['', '']);\n"
        "  var fit = CreateObject('ZelvanAnalysisUtilities.ZelvanLinFit');\n"
        "  fit.SetDataSource(Source, 0, 1, false, false);\n"
        "  keep.AddRow([fit.Fit(0, 3), 1]); fit = null; Collect();\n"
        "  return Live();\n"
        "}\n"
        "function Read() {\n"
        "  Collect();\n"
        "  var line = keep.Column(0)[0], a = line.Array(), g = Source.Grid(), c = Source.Column(1);\n"
        "  return [Array.isArray(a), a.length, a[0].length, a[0][1], Array.isArray(g), g[1][3], Array.isArray(c), c[0],\n"
        "          keep.Array()[1][0]];\n"
        "}\n"
        "function Drop() { keep.Clear(); keep = null; }"), source);
    EXPECT_EQ(p->run(QStringLiteral("Main"), QStringLiteral("Store")).toInt(), 2); // the table and its line
    host.engine()->collectGarbage();
    host.releaseDroppedObjects();
    const QVariantList r = p->run(QStringLiteral("Main"), QStringLiteral("Read")).toList();
    ASSERT_EQ(r.size(), 9);
    EXPECT_TRUE(r[0].toBool());
    EXPECT_EQ(r[1].toInt(), 2);       // columns
    EXPECT_EQ(r[2].toInt(), 2);       // the line's two ends
    EXPECT_EQ(r[3].toDouble(), 3.0);  // x of its upper end
    EXPECT_TRUE(r[4].toBool());
    EXPECT_EQ(r[5].toDouble(), 7.25); // y of row 3
    EXPECT_TRUE(r[6].toBool());
    EXPECT_EQ(r[7].toDouble(), 0.75);
    EXPECT_EQ(r[8].toInt(), 1);
    p->run(QStringLiteral("Main"), QStringLiteral("Drop"));
    probe.Collect();
    EXPECT_EQ(host.scriptObjectCount(), 0);
}

} // namespace

#include "ScriptedAnalysisTest.moc"

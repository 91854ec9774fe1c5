// A chart placed on a page of a document, filled through its automation objects, saved to ".ZData" and
// reopened by the program.
#include "QuarroDocFixture.h"

#include "ZelvanAxis.h"
#include "ZelvanChart.h"
#include "ZelvanFit.h"
#include "ZelvanFits.h"
#include "ZelvanLine.h"
#include "ZelvanLines.h"
#include "ZelvanObject.h"
#include "ZelvanPage.h"
#include "ZelvanPeak.h"
#include "ZelvanPeaks.h"
#include "ZelvanRegion.h"
#include "ZelvanRegions.h"
#include "ZelvanTable.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

#include <QBuffer>

namespace {

class ChartInDocumentTest : public QuarroDocTest
{
protected:
    void SetUp() override
    {
        registerChartClasses();
        QuarroDocTest::SetUp();
    }

    QString dataFolder()
    {
        const QString folder = frame().m_InitQuarroDir;
        QDir().mkpath(folder);
        return folder;
    }

    // The document's key and object of its first table of at least three columns.
    std::pair<QString, ZelvanTable*> documentTable(QuarroDoc* doc)
    {
        for (ZelvanObject* entry : objects(doc).entries())
            if (auto* table = qobject_cast<ZelvanTable*>(objects(doc).ItemObject(entry->key())))
                if (table->Columns() >= 3 && table->Rows() > 10)
                    return {entry->key(), table};
        return {};
    }

    static QStringList keys(ZelvanObjects& list)
    {
        QStringList k;
        for (ZelvanObject* entry : list.entries())
            k << entry->key();
        return k;
    }

    ZelvanChart* chartOf(QuarroDoc* doc)
    {
        for (ZelvanPage* page : pages(doc).pages())
            for (ZelvanObject* entry : page->Objects()->entries())
                if (auto* chart = qobject_cast<ZelvanChart*>(entry->TheObject()); chart && chart->tag() == QLatin1String("Chart1"))
                    return chart; // the test's own chart, beside those the shipped script places
        return nullptr;
    }

    static QByteArray block(ZelvanChart& chart)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        chart.WriteToStream(&buffer);
        return bytes;
    }

    QuarroDoc* saveAndReopen(QuarroDoc* doc, const QString& path)
    {
        doc->setDirty(true);
        if (!doc->InternalSaveAs(path)) {
            ADD_FAILURE() << (messages.empty() ? "" : messages.back().text.toStdString());
            return nullptr;
        }
        if (!frame().closeDocumentWindow(doc)) {
            ADD_FAILURE() << "the saved document did not close";
            return nullptr;
        }
        messages.clear();
        QuarroDoc* back = open(path);
        EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
        return back;
    }
};

TEST_F(ChartInDocumentTest, EveryCollectionOfAChartSurvivesASavedDocumentAndItsTracesFindTheTableAgain)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    const auto [key, table] = documentTable(doc);
    ASSERT_NE(table, nullptr);

    auto* chart = new ZelvanChart;
    chart->setProperty("Tag", QStringLiteral("Chart1"));
    ASSERT_NE(pages(doc).Item(1)->AddEx(chart, 2, true), nullptr);
    chart->setTitle(QStringLiteral("Polarization"));
    chart->axisObject(ZelvanAxis::X_AXIS)->setUnits(QStringLiteral("V"));
    chart->axisObject(ZelvanAxis::Y_AXIS)->setIsLog(true);
    chart->axisObject(ZelvanAxis::Y2_AXIS)->setMinWidth(0.25);
    ASSERT_NE(chart->traces()->Add(256, table, 1, 2), nullptr);
    ASSERT_NE(chart->traces()->Add(512, table, 1, 2, 0), nullptr);
    // The line's points are a table of the script's own, which the document does not list yet.
    auto* points = new ZelvanTable(chart);
    points->Init(QStringLiteral("LINEPTS"), QStringLiteral("Line"), QStringList{"X", "Y"}, QStringList{"X", "Y"},
                 QStringList{"V", "A"});
    points->AddRow(QVariantList{0.1, 1e-6});
    points->AddRow(QVariantList{0.2, 3e-6});
    chart->lines()->Add(points, 2.5, -1);
    chart->peaks()->Add(0.3, 1e-5, 2e-6)->setProperty("Label", QStringLiteral("Ep"));
    chart->fits()->Add(QStringLiteral("Tafel"), ZelvanFits::fcFull, QVariantList{"ba", "bc", "Icorr"},
                       QVariantList{0.12, 0.0, 1e-6}, QVariantList{"V", "V", "A"}, QVariantList{0.01, 0.02, 0.0},
                       table, 1, 2);
    chart->regions()->Add(1, 1, 3)->setProperty("Label", QStringLiteral("Q"));
    const QStringList listed = keys(objects(doc)) << QStringLiteral("LINEPTS");
    const int traces = chart->traces()->Count();
    ASSERT_EQ(traces, 4); // two of the table, the line's and the fit's
    const QString xUnits = chart->axisObject(ZelvanAxis::X_AXIS)->units(); // a refresh takes the column's units

    const QString saved = dataFolder() + QStringLiteral("/Charted.ZData");
    QuarroDoc* back = saveAndReopen(doc, saved);
    ASSERT_NE(back, nullptr);
    ZelvanChart* read = chartOf(back);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->tag(), QStringLiteral("Chart1"));
    EXPECT_EQ(read->Title(), QStringLiteral("Polarization"));
    EXPECT_EQ(read->axisObject(ZelvanAxis::X_AXIS)->units(), xUnits);
    EXPECT_TRUE(read->axisObject(ZelvanAxis::Y_AXIS)->isLog());
    EXPECT_DOUBLE_EQ(read->axisObject(ZelvanAxis::Y2_AXIS)->minWidth(), 0.25);
    ASSERT_EQ(read->traces()->Count(), traces);
    for (int i : {0, 1}) {
        EXPECT_EQ(read->traces()->at(i)->dataSourceKey(), key) << i;
        EXPECT_EQ(read->traces()->at(i)->YColumn(), 2);
    }
    EXPECT_EQ(read->traces()->at(1)->Y2Column(), 0);
    ASSERT_EQ(read->lines()->Count(), 1);
    EXPECT_DOUBLE_EQ(read->lines()->item(1)->slope(), 2.5);
    ASSERT_EQ(read->peaks()->Count(), 1);
    EXPECT_EQ(read->peaks()->item(1)->label(), QStringLiteral("Ep"));
    ASSERT_EQ(read->fits()->Count(), 1);
    EXPECT_EQ(read->fits()->item(1)->ParamValues().toList(), QVariantList({0.12, 0.0, 1e-6}));
    ASSERT_EQ(read->regions()->Count(), 1);
    EXPECT_EQ(read->regions()->item(1)->label(), QStringLiteral("Q"));
    // The save filed the line's table under its tag; the table of the data file was listed already.
    EXPECT_EQ(keys(objects(back)), listed);
    const QByteArray once = block(*read);

    // Saved again, the traces store the table's key only and find the document's own table by it.
    QuarroDoc* again = saveAndReopen(back, saved);
    ASSERT_NE(again, nullptr);
    ZelvanChart* twice = chartOf(again);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(keys(objects(again)), listed);
    QObject* documentCopy = objects(again).ItemObject(key);
    ASSERT_NE(documentCopy, nullptr);
    for (int i : {0, 1})
        EXPECT_EQ(twice->traces()->at(i)->DataSource(), documentCopy) << i;
    QObject* linePoints = objects(again).ItemObject(QStringLiteral("LINEPTS"));
    ASSERT_NE(linePoints, nullptr);
    EXPECT_EQ(twice->traces()->at(2)->DataSource(), linePoints);
    EXPECT_EQ(linePoints->property("Rows").toInt(), 2);
    EXPECT_EQ(block(*twice), once);
}

} // namespace

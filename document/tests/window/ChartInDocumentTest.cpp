// A chart placed on a page of a document, filled through its automation objects, saved to ".ZData" and
// reopened by the program.
#include "QuarroDocFixture.h"

#include "Band.h"
#include "BandHost.h"
#include "BandTool.h"
#include "ChartCommandIds.h"
#include "Application.h"
#include "ChartContainer.h"
#include "OptionsGeneral.h"
#include "ZelvanOptions.h"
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

#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QTextEdit>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "ChartControl.h"
#include "ChartControlLink.h"
#include "ChartControlListener.h"
#include "ChartEnvironment.h"
#include "OptionsChart.h"
#include "frmQuickGridView.h"
#include "frmQuickTextView.h"
#include <QTableWidget>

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
    // The peaks and regions asked for a refresh, which runs from the event loop; a refresh meanwhile does it.
    chart->Refresh();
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
    // (The shipped script's own chart shows a table of its own whose key the data file's table has: the save
    // files it under a numbered key of its own, so that its trace does not take the data file's table.)
    const QStringList filed = keys(objects(back));
    for (const QString& k : listed)
        EXPECT_TRUE(filed.contains(k)) << k.toStdString();
    EXPECT_LE(filed.size(), listed.size() + 1);
    const QByteArray once = block(*read);

    // Saved again, the traces store the table's key only and find the document's own table by it.
    QuarroDoc* again = saveAndReopen(back, saved);
    ASSERT_NE(again, nullptr);
    ZelvanChart* twice = chartOf(again);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(keys(objects(again)), filed);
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

TEST_F(ChartInDocumentTest, AChartLivesInItsContainerWhoseButtonsKeepTheirStatesAcrossASave)
{
    using namespace ChartCommandId;
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    const auto [key, table] = documentTable(doc);
    ASSERT_NE(table, nullptr);
    auto* chart = new ZelvanChart;
    chart->setProperty("Tag", QStringLiteral("Chart1"));
    ASSERT_NE(pages(doc).Item(1)->AddEx(chart, 2, true), nullptr);
    ASSERT_NE(chart->traces()->Add(256, table, 1, 2), nullptr);

    // The container stands on the page's panel with the chart control as its client.
    ChartContainer* container = chart->container();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(chart->Container(), container);
    EXPECT_EQ(container->client(), chart->ChartControl());
    EXPECT_GT(container->width(), 0);
    EXPECT_TRUE(chart->setUpComplete());

    QList<int> bar;
    for (BandTool* tool : container->selectionBar()->tools())
        bar << tool->id();
    EXPECT_EQ(bar, (QList<int>{101, Separator, 102, 103, 105, 110, 106, Separator, 107, Separator, 108, 109, Separator,
                               1010, 1011}));
    EXPECT_EQ(container->command(1003), nullptr);
    EXPECT_EQ(container->command(1007), nullptr);
    BandTool* peaks = container->command(MarkFoundPeaks);
    EXPECT_TRUE(!peaks->isEnabled() && peaks->isChecked());
    EXPECT_TRUE(container->command(ShowDisabledPoints)->isEnabled()); // points may be disabled
    EXPECT_FALSE(container->command(DisableAutoscaling)->isChecked());
    EXPECT_TRUE(chart->autoScale());
    EXPECT_FALSE(chart->EnableTool(SelectionBar, 4242)); // no such button: nothing changes
    EXPECT_TRUE(chart->DisableTool(SelectionBar, ApplyTemplate));
    EXPECT_FALSE(container->command(ApplyTemplate)->isEnabled());

    // The curve selector's button and band go together, whichever is used.
    container->addSidePanel(QStringLiteral("CurveSelector"), QStringLiteral("Curve Selector"), new QLabel(QStringLiteral("traces")));
    container->command(ShowCurveSelector)->action()->trigger();
    EXPECT_TRUE(container->bands().band(QStringLiteral("CurveSelector"))->isVisible());
    container->bands().band(QStringLiteral("CurveSelector"))->setVisible(false);
    EXPECT_FALSE(container->command(ShowCurveSelector)->isChecked());
    // The keyboard button shows the keyboard panel's band and hides it again.
    container->command(SelectPortionWithKeyboard)->action()->trigger();
    EXPECT_TRUE(container->command(SelectPortionWithKeyboard)->isChecked());
    EXPECT_TRUE(container->bands().band(QStringLiteral("KeyboardSelect"))->isVisible());
    container->command(SelectPortionWithKeyboard)->action()->trigger();
    EXPECT_FALSE(container->bands().band(QStringLiteral("KeyboardSelect"))->isVisible());

    // The Quick View band shows the text window with the text handed to the chart.
    chart->SetQuickText(QStringLiteral("E = 0.100 V"));
    chart->setQuickView(ZelvanChart::qvText);
    ASSERT_TRUE(container->quickViewShown());
    auto* text = qobject_cast<frmQuickTextView*>(container->bands().band(QStringLiteral("QuickView"))->tools().front()->hostedWidget());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->QuickViewText->toPlainText(), QStringLiteral("E = 0.100 V"));

    // Fixed axes and a zoom on a reversed X axis: saved and reopened, the chart is zoomed to its window
    // again with X from high to low.
    container->command(DisableAutoscaling)->action()->trigger();
    chart->axisObject(ZelvanAxis::X_AXIS)->setIsReversed(true);
    container->command(Zoom)->action()->trigger();
    auto* control = dynamic_cast<ChartControl*>(chart->ChartControl());
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->zoomTool());
    chart->setZoom({0.1, 1e-6, 0.4, 5e-6});

    QuarroDoc* back = saveAndReopen(doc, dataFolder() + QStringLiteral("/Zoomed.ZData"));
    ASSERT_NE(back, nullptr);
    ZelvanChart* read = chartOf(back);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->container(), nullptr);
    EXPECT_TRUE(read->setUpComplete());
    EXPECT_TRUE(read->container()->command(DisableAutoscaling)->isChecked());
    EXPECT_FALSE(read->autoScale());
    EXPECT_TRUE(read->container()->command(Zoom)->isChecked());
    const ZelvanChart::ZoomWindow zoom = read->zoom();
    EXPECT_DOUBLE_EQ(zoom.SPX, 0.4);
    EXPECT_DOUBLE_EQ(zoom.EPX, 0.1);
    EXPECT_DOUBLE_EQ(zoom.SPY, 1e-6);
    EXPECT_DOUBLE_EQ(zoom.EPY, 5e-6);
    EXPECT_TRUE(read->container()->quickViewShown());

    // With point information on, the tip of a point fills the Quick View grid with the row it came from.
    OptionsChart options;
    options.setDisplayPointInformation(true);
    ChartEnvironment::setOptionsProvider([&options] { return &options; });
    auto* listener = dynamic_cast<ChartControlListener*>(&read->link());
    ASSERT_NE(listener, nullptr);
    QString tip;
    EXPECT_TRUE(listener->tip(ChartHit{ChartHitClass::Point, 0, 3}, QPoint(10, 10), tip));
    ChartEnvironment::setOptionsProvider({});
    EXPECT_EQ(read->QuickView(), int(ZelvanChart::qvGrid));
    auto* window = qobject_cast<frmQuickGridView*>(read->container()->bands().band(QStringLiteral("QuickView"))->tools().front()->hostedWidget());
    ASSERT_NE(window, nullptr);
    const auto* readTable = qobject_cast<ZelvanTable*>(read->traces()->at(0)->DataSource());
    ASSERT_NE(readTable, nullptr);
    ASSERT_EQ(window->QuickGrid->columnCount(), readTable->Columns() + 1);
    EXPECT_EQ(window->QuickGrid->item(0, 0)->text(), QStringLiteral("Prompt"));
    EXPECT_EQ(window->QuickGrid->item(0, 3)->text(), readTable->ColumnPrompts().value(2));
    EXPECT_EQ(window->QuickGrid->item(1, 3)->text(), QLocale().toString(readTable->Row(3).value(2), 'g', 7));
}


TEST_F(ChartInDocumentTest, ItsButtonsTakeOneUndoSnapshotEachAndTheUserLinePopupAcceptsTheLine)
{
    using namespace ChartCommandId;
    ASSERT_TRUE(startWithDocuments());
    shell->application()->options().General()->setAllowUndo(true);
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    auto* chart = new ZelvanChart;
    chart->setProperty("Tag", QStringLiteral("Chart1"));
    ASSERT_NE(pages(doc).Item(1)->AddEx(chart, 9, true), nullptr);
    ASSERT_NE(chart->traces()->Add(256, documentTable(doc).second, 1, 2), nullptr);
    chart->Refresh();
    ChartContainer* container = chart->container();
    ASSERT_NE(container, nullptr);
    auto* control = dynamic_cast<ChartControl*>(chart->ChartControl());
    ASSERT_NE(control, nullptr);
    control->widget()->resize(640, 440);
    control->paintNow();
    QWidget* surface = control->widget()->childAt(control->widget()->rect().center());
    ASSERT_NE(surface, nullptr);
    const QRect plot = control->plotRect();

    // An X region: one snapshot for the button, none for the mouse.
    doc->setDirty(false);
    const int before = doc->undoCount();
    container->command(SelectXRegion)->action()->trigger();
    EXPECT_TRUE(doc->isDirty());
    EXPECT_EQ(doc->undoCount(), before + 1);
    const QPoint from = plot.center() - QPoint(plot.width() / 4, 0), to = plot.center() + QPoint(plot.width() / 4, 0);
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    QTest::mouseMove(surface, to);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    EXPECT_EQ(chart->selection().LASTSELECTED, 6);
    EXPECT_NEAR(chart->LowerSelect(2), control->pixelToValue(from).x(), 1e-9 * std::abs(control->pixelToValue(from).x()) + 1e-12);
    EXPECT_EQ(doc->undoCount(), std::min(4, before + 1));

    // A freehand line, right-clicked, opens its popup whose first entry makes it a line of the chart.
    container->command(DrawFreehandLine)->action()->trigger();
    ASSERT_TRUE(container->command(DrawFreehandLine)->isChecked());
    const QPoint a = plot.center() - QPoint(80, -40), b = plot.center() + QPoint(80, -40);
    QTest::mousePress(surface, Qt::LeftButton, {}, a);
    QTest::mouseMove(surface, b);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, b);
    ASSERT_NE(chart->lastLine(), nullptr);
    EXPECT_FALSE(container->command(DrawFreehandLine)->isEnabled());
    QTest::mousePress(surface, Qt::RightButton, {}, plot.center());
    QMenu* popup = container->bands().band(QStringLiteral("mnuAnnotation"))->menu();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    popup->actions().first()->trigger();
    popup->close();
    EXPECT_EQ(chart->lines()->Count(), 1);
    EXPECT_EQ(chart->lastLine(), nullptr);
    EXPECT_TRUE(container->command(DrawFreehandLine)->isEnabled());
    EXPECT_TRUE(chart->quickText().startsWith(QStringLiteral("Line 1\r\nSlope = ")));

    // A right click on a point offers the series commands from the container.
    const QPointF point = control->valueToPixel(control->pointX(0, 5), control->pointY(0, 5));
    QTest::mousePress(surface, Qt::RightButton, {}, point.toPoint());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QList<QAction*> expected = {container->command(ActivateTrace)->action(), container->command(HideTrace)->action(),
                                container->command(EnablePoint)->action()};
    EXPECT_EQ(menu->actions().mid(0, expected.size()), expected); // the control's own entries follow
    EXPECT_EQ(container->command(EnablePoint)->caption(), QStringLiteral("&Disable Point"));
    menu->close();
}

} // namespace

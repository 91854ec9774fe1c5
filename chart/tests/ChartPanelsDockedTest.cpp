/*
 * Tests a chart docked in its container. The fixture builds a document page that holds a
 * ZelvanChart on a ChartPlotControl with two cyclic-voltammetry tables. The tests then reach the
 * container's bands and commands. A click fires a command's QAction, and the tests check that band
 * visibility, the command's checked and enabled state and the chart's selection state follow each
 * other. One test drives the curve selector from a script, one detaches the container before
 * deleting the chart, and the last grabs the container as an image, saved when ORVALIS_PANELS_PNG
 * names a file.
 */
#include "ChartFixture.h"
#include "Band.h"
#include "BandHost.h"
#include "BandTool.h"
#include "ChartCommandIds.h"
#include "ChartContainer.h"
#include "ChartPlotControl.h"
#include "MessageService.h"
#include "ScriptHost.h"
#include "ScriptProject.h"
#include "ZelvanCurveSelector.h"
#include "ZelvanPage.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"
#include "frmCurveSelector.h"
#include "frmKeyboardSelect.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <cmath>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

using namespace ChartCommandId;

// A chart placed on a page of a document: its container with tool bars and side bands, the chart control on
// QCustomPlot, the rendering of the program. A cyclic voltammogram of two cycles and its second cycle shifted.
class DockedPanelsTest : public ChartTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before the link factory and the message responder are
        // installed on top of it.
        ChartTest::SetUp();
        ZelvanChart::setLinkFactory(ChartRendering::factory());
        // Every message is answered with Ok, so code that asks a question gets that answer at
        // once; TearDown puts back an empty responder so later tests start without it.
        MessageService::setResponder([](const MessageService::Message&) { return int(MessageService::Ok); });
        scan = cyclicScan("CV", 0);
        // The same scan raised by the offset term: 0.2 * 1e-5 adds 2e-6 A to every current.
        shifted = cyclicScan("CV2", 0.2);
        // The page gets its owner and index before PreInitialize receives it.
        page.SetOwner(&document);
        page.setIndex(1);
        chart = new ZelvanChart;
        chart->SetTheForm(&document);
        chart->setTitle("Cyclic voltammogram");
        chart->PreInitialize(&page);
        auto* plot = new ChartPlotControl;
        chart->Initialize(plot);
        // Both traces take column 0 (potential) as X and column 1 (current) as Y; they are added
        // between Initialize and PostInitialize, and the first test expects the selector to list
        // both.
        chart->traces()->Add(ZelvanTrace::scNormal, scan.get(), 0, 1);
        chart->traces()->Add(ZelvanTrace::scNormal, shifted.get(), 0, 1);
        chart->PostInitialize(plot, false);
        // The container is read once, after PostInitialize, and every test reaches bands and
        // commands through it.
        container = chart->container();
    }
    void TearDown() override
    {
        MessageService::setResponder({});
        ChartTest::TearDown();
    }

    // Two cycles of a triangle scan from -0.5 V to 0.5 V in 0.05 V steps; the current of a reversible couple
    // drawn as two Gaussian peaks.
    static std::unique_ptr<ZelvanTable> cyclicScan(const QString& tag, double offset)
    {
        auto t = std::make_unique<ZelvanTable>();
        t->Init(tag, "Curve", {"Vf", "Im"}, {"Potential", "Current"}, {"V", "A"});
        for (int cycle = 0; cycle < 2; ++cycle)
            for (int k = 0; k < 40; ++k) {
                // Rows 0 to 19 climb from -0.5 to 0.45 and rows 20 to 39 fall from 0.5 to -0.45,
                // so each cycle has 40 rows and the table 80.
                const double e = k < 20 ? -0.5 + 0.05 * k : 0.5 - 0.05 * (k - 20);
                const double sign = k < 20 ? 1 : -1;
                // Forward rows peak at +0.03 V and reverse rows dip at -0.03 V; at e = 0.03 on the
                // forward arm the exponent is 0, giving 1e-5 + 6e-8 A plus the offset term.
                const double i = sign * 1e-5 * std::exp(-std::pow((e - sign * 0.03) / 0.08, 2)) + 2e-6 * e + offset * 1e-5;
                t->AddRow({e, i});
            }
        return t;
    }
    Band* band(const QString& name) const { return container->bands().band(name); }
    // Fires the command's QAction with trigger(), which also flips the checked state of a
    // checkable action.
    void click(int id) const { container->command(id)->action()->trigger(); }

    ChartDocument document;
    ZelvanPage page;
    std::unique_ptr<ZelvanTable> scan, shifted;
    ZelvanChart* chart = nullptr; // a child of the document
    ChartContainer* container = nullptr;
};

TEST_F(DockedPanelsTest, TheCurveSelectorDocksHiddenAndButton101ShowsAndHidesIt)
{
    ASSERT_NE(container, nullptr);
    Band* selectorBand = band("CurveSelector");
    ASSERT_NE(selectorBand, nullptr);
    EXPECT_EQ(selectorBand->caption(), "Curve Selector");
    EXPECT_EQ(selectorBand->tools().front()->hostedWidget(), chart->curveSelector()->SelectorForm());
    EXPECT_FALSE(selectorBand->isVisible());
    EXPECT_EQ(chart->curveSelector()->SelectorForm()->lstTraces->topLevelItemCount(), 2);

    // Each click toggles the band, and the selector's own Visible follows it.
    click(ShowCurveSelector);
    EXPECT_TRUE(selectorBand->isVisible());
    EXPECT_TRUE(chart->curveSelector()->Visible());
    click(ShowCurveSelector);
    EXPECT_FALSE(selectorBand->isVisible());
    EXPECT_FALSE(chart->curveSelector()->Visible());

    // The reverse direction: making the selector visible checks the command, and disabling it
    // hides its band and disables the command.
    chart->curveSelector()->setVisible(true);
    EXPECT_TRUE(container->command(ShowCurveSelector)->isChecked());
    chart->curveSelector()->setEnabled(false);
    EXPECT_FALSE(selectorBand->isVisible());
    EXPECT_FALSE(container->command(ShowCurveSelector)->isEnabled());
}

TEST_F(DockedPanelsTest, AScriptShowsTheCurveSelectorAndChangesItsStyle)
{
    QObject root;
    ScriptHost host;
    host.setRootObject(&root);
    ScriptProject* project = host.addProject("Analysis");
    project->addHostItem("TheChart", chart);
    // The script takes two bits away from 2047, setting Style to 1019, then shows the selector and
    // returns four of its properties.
    project->addModule("Main", R"(
function Show() {
    var selector = TheChart.CurveSelector();
    selector.Style = 2047 - 1024 - 4;
    selector.Visible = true;
    return [selector.Visible, selector.Style, selector.Enabled, selector.AEstyle];
}
)");
    const QVariantList answer = project->run("Main", "Show").toList();
    // The engine collects garbage as soon as the run returns, before the checks read the chart.
    host.engine()->collectGarbage();
    ASSERT_EQ(answer.size(), 4);
    EXPECT_TRUE(answer[0].toBool());
    EXPECT_EQ(answer[1].toInt(), 1019);
    EXPECT_TRUE(band("CurveSelector")->isVisible());
    EXPECT_TRUE(container->command(ShowCurveSelector)->isChecked());
    // With style 1019 the trace list of the selector's form is hidden.
    EXPECT_TRUE(chart->curveSelector()->SelectorForm()->lstTraces->isHidden());
}

TEST_F(DockedPanelsTest, Button110ShowsTheKeyboardPanelWhichSelectsAPortionOfTheCurve)
{
    Band* keyboardBand = band("KeyboardSelect");
    ASSERT_NE(keyboardBand, nullptr);
    EXPECT_EQ(keyboardBand->caption(), "Select Portion of Curve");
    // A portion is set beforehand; switching to keyboard selection clears it, as the LPP1 check
    // shows.
    chart->SetCurveSelectRegion(3, 4);

    click(SelectPortionWithKeyboard);
    EXPECT_TRUE(keyboardBand->isVisible());
    EXPECT_EQ(chart->selection().CURRENTACTION, 11);
    EXPECT_EQ(chart->selection().LPP1, -1); // the earlier selection is cleared

    frmKeyboardSelect& panel = *chart->keyboardSelect();
    panel.txtBoundary1->setText("-0.2");
    panel.txtBoundary2->setText("0.3");
    panel.cmdLocate->click();
    // -0.2 V is first reached at row 6 (-0.5 + 6 * 0.05), 0.3 V at row 16.
    EXPECT_EQ(chart->selection().LPP1, 6);
    EXPECT_EQ(chart->selection().LPP2, 16);

    // A second click hides the band and resets CURRENTACTION to 0.
    click(SelectPortionWithKeyboard);
    EXPECT_FALSE(keyboardBand->isVisible());
    EXPECT_EQ(chart->selection().CURRENTACTION, 0);
}

TEST_F(DockedPanelsTest, AContainerThatOutlivesItsChartKeepsNoPanelOfIt)
{
    // The unique_ptr takes over the container and its Qt parent is removed, so deleting the chart
    // does not delete the container through parent-child ownership.
    std::unique_ptr<ChartContainer> kept(container);
    container->setParent(nullptr);
    delete chart;
    EXPECT_EQ(band("CurveSelector")->tools().front()->hostedWidget(), nullptr);
    EXPECT_EQ(band("KeyboardSelect")->tools().front()->hostedWidget(), nullptr);
    // Showing a band and laying out again with no hosted widget must complete; the test passes
    // when these calls return.
    band("CurveSelector")->setVisible(true);
    container->bands().recalcLayout();
}

// The picture for review: ORVALIS_PANELS_PNG=<file> writes the chart with both panels docked.
TEST_F(DockedPanelsTest, TheChartWithItsPanelsDockedDrawsAPicture)
{
    click(ShowCurveSelector);
    click(SelectPortionWithKeyboard);
    frmKeyboardSelect& panel = *chart->keyboardSelect();
    // With multiple matches looked for, locating over the two-cycle scans fills three result rows.
    panel.chkLookForMultiples->setChecked(true);
    panel.txtBoundary1->setText("-0.2");
    panel.txtBoundary2->setText("0.3");
    panel.cmdLocate->click();
    EXPECT_EQ(panel.lstResults1->topLevelItemCount(), 3);
    // Without a parent the container is a top-level window that can be sized, shown and grabbed;
    // nothing else owns it now, so it is deleted by hand at the end.
    container->setParent(nullptr);
    container->resize(1000, 720);
    container->show();
    // Pending layout and paint events run before the grab, so the image shows the laid-out panels.
    QCoreApplication::processEvents();
    const QImage picture = container->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 900);
    const QByteArray path = qgetenv("ORVALIS_PANELS_PNG");
    if (!path.isEmpty()) {
        EXPECT_TRUE(picture.save(QString::fromLocal8Bit(path)));
    }
    delete container;
}

} // namespace

/*
 * Tests for the curve selector, driven through its frmCurveSelector form. The fixture builds a
 * chart bound to a document and a recording link, answers every message box by logging "title:
 * text", and creates tables whose column units decide which traces are compatible. setUpChart runs
 * PostInitialize, which binds the selector and fills the trace list, the primary box and the X, Y
 * and Y2 column lists. User actions are simulated by setting current items, check states, list
 * rows and popup commands. Results are read from trace columns and visibility, chart collections
 * and the link's records. AuxChannelSelectorTest switches to auxiliary-channel layouts chosen by
 * the document's analysis tag.
 */
#include "ChartFixture.h"
#include "ByteStream.h"
#include "MessageService.h"
#include "PropertyBag.h"
#include "TraceLines.h"
#include "TraceMarkers.h"
#include "ZelvanAxis.h"
#include "ZelvanCurveSelector.h"
#include "ZelvanLines.h"
#include "ZelvanPeaks.h"
#include "ZelvanRegions.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"
#include "frmCurveSelector.h"

#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

constexpr int Normal = ZelvanTrace::scNormal;

// A curve selector on a chart of the object model, its chart control link recording, its messages answered.
class CurveSelectorTest : public ChartTest
{
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        // Each message is logged and answered Ok, so nothing waits on a dialog and tests can
        // assert the exact text.
        MessageService::setResponder([this](const MessageService::Message& m) {
            messages << m.title + QStringLiteral(": ") + m.text;
            return int(MessageService::Ok);
        });
        chart = std::make_unique<ZelvanChart>();
        chart->SetTheForm(&document);
        // Clears any parent set by SetTheForm, so the unique_ptr alone owns the chart.
        chart->setParent(nullptr);
        link = &bind(*chart);
    }
    void TearDown() override
    {
        // The chart goes first, while the responder and fixture it was bound to still exist.
        chart.reset();
        MessageService::setResponder({});
        ChartTest::TearDown();
    }

    // A table whose columns carry these units (prompts "P0", "P1" ...; cell = column * 100 + row).
    ZelvanTable* unitsTable(const QString& tag, const QStringList& units, int rows = 4)
    {
        // The fixture keeps the tables, so the returned raw pointer stays valid for the whole
        // test. For example, units {"s", "V"} gives cell 103 at column 1, row 3.
        auto t = std::make_unique<ZelvanTable>();
        QStringList tags, prompts;
        for (int c = 0; c < units.size(); ++c) {
            tags << QStringLiteral("C%1").arg(c);
            prompts << QStringLiteral("P%1").arg(c);
        }
        t->Init(tag, QStringLiteral("Curve"), tags, prompts, units);
        for (int r = 0; r < rows; ++r) {
            QVariantList row;
            for (int c = 0; c < units.size(); ++c)
                row << c * 100 + r;
            t->AddRow(row);
        }
        tables.push_back(std::move(t));
        return tables.back().get();
    }
    // Returns null if the collection's Add result is not a ZelvanTrace.
    ZelvanTrace* add(ZelvanTable* table, int x, int y, int y2 = -1, int category = Normal)
    {
        return qobject_cast<ZelvanTrace*>(chart->traces()->Add(category, table, x, y, y2));
    }
    // Trace numbers are 1-based: trace(1) is the first trace.
    ZelvanTrace* trace(int n) const { return chart->traces()->item(n); }
    ZelvanCurveSelector& selector() const { return *chart->curveSelector(); }
    frmCurveSelector& form() const { return *selector().SelectorForm(); }
    // The chart's set-up: the selector binds and the panel is built from the chart.
    void setUpChart() { chart->PostInitialize(&control, true); }
    // One entry per list item, true where column 0 is checked, in list order.
    QList<bool> checks() const
    {
        QList<bool> result;
        for (int i = 0; i < form().lstTraces->topLevelItemCount(); ++i)
            result << (form().lstTraces->topLevelItem(i)->checkState(0) == Qt::Checked);
        return result;
    }
    // The primary box stores each entry's trace number as item data.
    QList<int> primaryEntries() const
    {
        QList<int> result;
        for (int i = 0; i < form().cmbPrimary->count(); ++i)
            result << form().cmbPrimary->itemData(i).toInt();
        return result;
    }
    // The user clicks the check box of list item n (1-based).
    void userChecks(int n, bool checked)
    {
        // The item is made current before its check state changes, as a user's click would do.
        QTreeWidgetItem* item = form().lstTraces->topLevelItem(n - 1);
        form().lstTraces->setCurrentItem(item);
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    void userSelects(int n) { form().lstTraces->setCurrentItem(form().lstTraces->topLevelItem(n - 1)); }

    std::vector<std::unique_ptr<ZelvanTable>> tables;
    ChartDocument document;
    std::unique_ptr<ZelvanChart> chart;
    RecordingLink* link = nullptr;
    QStringList messages;
};

// The stored form ------------------------------------------------------------------------------------------

TEST_F(CurveSelectorTest, StoredFormKeepsItsValuesAndAChartStoredWithAnEmptySelectorKeepsTheFullStyle)
{
    selector().setStyle(0);
    selector().setVisible(true);
    selector().setAEstyle(true);
    selector().setAEStartCol(2);
    PropertyBag bag;
    selector().writeBag(bag);
    // The writer spells the key "AeStyle". Only four keys appear because Enabled keeps its
    // default.
    EXPECT_EQ(bag.names(), (QStringList{"AEStartCol", "AeStyle", "Style", "Visible"}));

    ZelvanCurveSelector read;
    read.readBag(bag);
    EXPECT_EQ(read.Style(), 0);
    EXPECT_TRUE(read.Visible());
    EXPECT_TRUE(read.Enabled());
    EXPECT_TRUE(read.AEstyle()); // written "AeStyle", read "AEStyle"
    EXPECT_EQ(read.AEStartCol(), 2);

    // An empty bag gives the default style, a hidden selector and no auxiliary style.
    ZelvanCurveSelector old;
    old.readBag(PropertyBag());
    EXPECT_EQ(old.Style(), ZelvanCurveSelector::cssDefault);
    EXPECT_FALSE(old.Visible());
    EXPECT_FALSE(old.AEstyle());
}

TEST_F(CurveSelectorTest, AChartReadBackUsesTheStoredSelectorForNewTraces)
{
    ZelvanTable* table = unitsTable("T", {"V", "V", "V"});
    add(table, 0, 1);
    // One style bit is cleared, yet after restore the copy's selector reports 1023.
    selector().setStyle(ZelvanCurveSelector::cssDefault & ~ZelvanCurveSelector::cssUpdateAxisTitles);
    ZelvanChart copy;
    copy.restore(chart->toBag());
    EXPECT_EQ(copy.curveSelector()->Style(), 1023);
    copy.Initialize(&control);
    copy.PostInitialize(&control, true);
    ASSERT_TRUE(copy.curveSelector()->SelectorForm());
    EXPECT_EQ(copy.curveSelector()->SelectorForm()->lstTraces->topLevelItemCount(), 1);
}

// Refresh ------------------------------------------------------------------------------------------------------

TEST_F(CurveSelectorTest, RefreshDoesNothingBeforeInitThenFollowsStyleAndEnabled)
{
    selector().setEnabled(false);
    // Before the chart is set up, changing Enabled sends nothing to the link.
    EXPECT_TRUE(link->tools.isEmpty());
    setUpChart();
    EXPECT_FALSE(selector().Visible());
    selector().setVisible(true); // a disabled selector stays hidden and greys button 101
    EXPECT_FALSE(selector().Visible());
    // The link records tool and check states as "id/id on" or "id/id off".
    EXPECT_EQ(link->tools.last(), "101/101 off");
    EXPECT_EQ(link->checks.last(), "101/101 off");

    selector().setEnabled(true);
    selector().setVisible(true);
    EXPECT_EQ(link->tools.last(), "101/101 on");
    EXPECT_EQ(link->checks.last(), "101/101 on");

    // With only the primary and X-axis bits set, the primary box is shown but disabled, the trace
    // list and its caption are hidden, the X caption stays shown and the Y2 list is hidden.
    selector().setStyle(ZelvanCurveSelector::cssPrimaryVisible | ZelvanCurveSelector::cssXAxisVisible);
    EXPECT_FALSE(form().cmbPrimary->isHidden());
    EXPECT_FALSE(form().cmbPrimary->isEnabled());
    EXPECT_TRUE(form().lstTraces->isHidden());
    EXPECT_TRUE(form().lblTraces->isHidden());
    EXPECT_FALSE(form().lblXAxis->isHidden());
    EXPECT_TRUE(form().lstY2Axis->isHidden());
}

// Rebuilding from the chart -----------------------------------------------------------------------------------

TEST_F(CurveSelectorTest, RebuildHidesTracesWhoseUnitsDifferFromTheActiveTrace)
{
    // Trace 1 is active with Y units V. Trace 2's Y column is in A, so it is unchecked. Trace 3
    // has a Y2 curve the active trace lacks, so it is unchecked. Trace 4 is a line trace.
    ZelvanTable* volts = unitsTable("Volts", {"s", "V", "A"});
    ZelvanTable* amps = unitsTable("Amps", {"s", "A", "A"});
    add(volts, 0, 1);
    add(amps, 0, 1);
    add(volts, 0, 1, 2)->setLegendText("with Y2");
    add(amps, 0, 2, -1, ZelvanTrace::scLine);
    chart->setCurrentTrace(1);
    setUpChart();

    EXPECT_EQ(checks(), (QList<bool>{true, false, false, false}));
    EXPECT_FALSE(trace(2)->Visible());
    EXPECT_FALSE(trace(3)->Visible()); // the active trace has no Y2 curve; its own Y2 units are "A"
    // Line traces carry their number among line traces as user data. Normal traces carry none.
    EXPECT_EQ(form().lstTraces->topLevelItem(3)->data(0, Qt::UserRole).toInt(), 1); // first line trace
    EXPECT_FALSE(form().lstTraces->topLevelItem(0)->data(0, Qt::UserRole).isValid());
    EXPECT_EQ(form().lstTraces->topLevelItem(2)->text(0), "with Y2");
    EXPECT_TRUE(form().isReady());
    EXPECT_EQ(primaryEntries(), QList<int>{1});
    EXPECT_EQ(form().lstXAxis->count(), 3);
    EXPECT_EQ(form().lstY2Axis->item(0)->text(), "None");
    // Row 0 of the Y2 list is "None", so the Y2 row is the column plus one. The Y list has no such
    // row: row 1 is column 1.
    EXPECT_EQ(form().lstY2Axis->currentRow(), 0);
    EXPECT_EQ(form().lstYAxis->currentRow(), 1);
}

TEST_F(CurveSelectorTest, WithoutVisibleTraceTheBoxIsEmptyAndDisplayAllFirstShowsTheSelectedTrace)
{
    ZelvanTable* table = unitsTable("T", {"s", "V"});
    add(table, 0, 1)->setVisible(false);
    add(table, 0, 1)->setVisible(false);
    setUpChart();
    // With no visible trace, the primary box is empty and the X list is hidden, while its caption
    // keeps its state.
    EXPECT_EQ(form().cmbPrimary->count(), 0);
    EXPECT_EQ(form().cmbPrimary->toolTip(), "");
    EXPECT_TRUE(form().lstXAxis->isHidden());
    EXPECT_FALSE(form().lblXAxis->isHidden()); // the captions keep their state

    userSelects(2);
    // "Display all" checks every trace and makes the trace selected in the list (here 2) the
    // active one.
    form().popupCommand("miDisplayAll");
    EXPECT_EQ(checks(), (QList<bool>{true, true}));
    EXPECT_EQ(primaryEntries(), (QList<int>{1, 2}));
    EXPECT_EQ(chart->CurrentTrace(), 2); // the trace shown first became the active one

    form().popupCommand("miHideAll");
    EXPECT_EQ(checks(), (QList<bool>{false, false}));
    EXPECT_FALSE(trace(1)->Visible() || trace(2)->Visible());
}

// Showing and hiding traces -------------------------------------------------------------------------------------

TEST_F(CurveSelectorTest, CheckingATraceWhoseUnitsDoNotFitTheChartIsRefusedAndReverted)
{
    ZelvanTable* volts = unitsTable("Volts", {"s", "V"});
    ZelvanTable* amps = unitsTable("Amps", {"s", "A"});
    add(volts, 0, 1);
    add(volts, 0, 1);
    add(amps, 0, 1)->setVisible(false);
    setUpChart();
    chart->axisObject(ZelvanAxis::X_AXIS)->setUnits("s");
    chart->axisObject(ZelvanAxis::Y_AXIS)->setUnits("V");

    // Trace 3's Y column is in A while the chart's Y axis is in V, so the check is refused with a
    // message and reverted.
    userChecks(3, true);
    EXPECT_EQ(messages, QStringList{"Unable to change visible traces...: The units for the selected trace(s) are not the "
                                    "same as the units displayed on the chart."});
    EXPECT_EQ(checks(), (QList<bool>{true, true, false}));
    EXPECT_FALSE(trace(3)->Visible());

    // Hiding a compatible trace is accepted, drops it from the primary box and refreshes the
    // chart.
    const int refreshes = link->refreshes;
    userChecks(2, false);
    EXPECT_FALSE(trace(2)->Visible());
    EXPECT_EQ(primaryEntries(), QList<int>{1});
    EXPECT_GT(link->refreshes, refreshes);

    // Hiding the active trace leaves the box without a selection.
    userChecks(1, false);
    EXPECT_FALSE(trace(1)->Visible());
    EXPECT_EQ(form().cmbPrimary->count(), 0);
}

TEST_F(CurveSelectorTest, ALineTraceIsNotTestedOnItsY2Column)
{
    ZelvanTable* volts = unitsTable("Volts", {"s", "V", "Ohm"});
    add(volts, 0, 1);
    add(volts, 0, 1, 2, ZelvanTrace::scLine)->setVisible(false);
    // An overlay keeps its Y2 column when the active trace's lists are filled again.
    add(volts, 0, 1, 2, ZelvanTrace::scOverlay)->setVisible(false);
    setUpChart();
    chart->axisObject(ZelvanAxis::X_AXIS)->setUnits("s");
    chart->axisObject(ZelvanAxis::Y_AXIS)->setUnits("V");
    chart->axisObject(ZelvanAxis::Y2_AXIS)->setUnits("");
    // The line trace's Y2 column is in Ohm while the Y2 axis has no units, yet it is accepted. The
    // overlay with the same columns is refused, and only that one message is logged.
    userChecks(2, true);
    EXPECT_TRUE(trace(2)->Visible());
    userChecks(3, true);
    EXPECT_FALSE(trace(3)->Visible());
    EXPECT_EQ(messages.size(), 1);
}

// Columns --------------------------------------------------------------------------------------------------------

TEST_F(CurveSelectorTest, AnXColumnBeyondATraceHidesItAndClearsLinesPeaksRegionsAndZoom)
{
    ZelvanTable* wide = unitsTable("Wide", {"V", "V", "V", "V"});
    ZelvanTable* narrow = unitsTable("Narrow", {"V", "V"});
    add(wide, 0, 1);
    add(narrow, 0, 1);
    chart->lines()->Add(wide, 1, 0);
    chart->peaks()->Add(1, 2, 0);
    chart->regions()->Add(1, 0, 2);
    setUpChart();
    ASSERT_EQ(form().lstXAxis->count(), 4);

    // Row 3 is X column 3. The two-column table has none, so trace 2 gets -1 and is hidden. Lines,
    // peaks and regions are cleared, zoom is switched off once and the title trace is reset to -1.
    form().lstXAxis->setCurrentRow(3);
    EXPECT_EQ(trace(1)->XColumn(), 3);
    EXPECT_EQ(trace(2)->XColumn(), -1);
    EXPECT_FALSE(trace(2)->Visible());
    EXPECT_EQ(chart->lines()->Count(), 0);
    EXPECT_EQ(chart->peaks()->Count(), 0);
    EXPECT_EQ(chart->regions()->Count(), 0);
    EXPECT_EQ(link->zoomOffs, 1);
    EXPECT_EQ(form().lastXIndex(), 3);
    EXPECT_EQ(chart->titleTrace(), -1);

    // The next rebuild finds the hidden trace incompatible.
    chart->Refresh();
    EXPECT_EQ(checks(), (QList<bool>{true, false}));
}

TEST_F(CurveSelectorTest, Y2ChoiceMovesOnlyY2AndNoneRemovesEveryY2Curve)
{
    ZelvanTable* table = unitsTable("T", {"V", "V", "V"});
    add(table, 0, 1, 2);
    add(table, 0, 1, 2);
    chart->peaks()->Add(1, 2, 0);
    setUpChart();
    EXPECT_EQ(form().lstY2Axis->currentRow(), 3);

    // Choosing "None" sets every trace's Y2 column to -1. Unlike an X change, it keeps peaks and
    // leaves zoom alone.
    form().lstY2Axis->setCurrentRow(0);
    EXPECT_EQ(trace(1)->Y2Column(), -1);
    EXPECT_EQ(trace(2)->Y2Column(), -1);
    EXPECT_EQ(chart->peaks()->Count(), 1);
    EXPECT_EQ(link->zoomOffs, 0);

    // Row 2 is Y2 column 1.
    form().lstY2Axis->setCurrentRow(2);
    EXPECT_EQ(trace(1)->Y2Column(), 1);
}

TEST_F(CurveSelectorTest, ChoosingAnotherActiveTraceAppliesItsColumnsToEveryNormalTrace)
{
    ZelvanTable* table = unitsTable("T", {"V", "V", "V"});
    add(table, 0, 1);
    add(table, 2, 1);
    add(table, 0, 2, -1, ZelvanTrace::scOverlay);
    setUpChart();
    EXPECT_EQ(form().lastXIndex(), 0);

    // Index 1 is trace 2, whose X column 2 is applied to normal trace 1. Overlay trace 3 keeps
    // column 0. The box's tooltip becomes the new active trace's legend.
    form().cmbPrimary->setCurrentIndex(1);
    EXPECT_EQ(chart->CurrentTrace(), 2);
    EXPECT_EQ(trace(1)->XColumn(), 2);
    EXPECT_EQ(trace(3)->XColumn(), 0); // not a normal trace
    EXPECT_EQ(form().cmbPrimary->toolTip(), trace(2)->LegendText());

    // An active trace that is not normal hides the lists.
    form().cmbPrimary->setCurrentIndex(2);
    EXPECT_TRUE(form().lstXAxis->isHidden());
}

TEST_F(CurveSelectorTest, ANewTraceTakesTheChosenColumnsAsTheStyleAllows)
{
    ZelvanTable* table = unitsTable("T", {"V", "V", "V", "V"});
    add(table, 1, 2, 3);
    setUpChart();
    ZelvanTable* other = unitsTable("U", {"V", "V", "V", "V"});
    // Asked for columns 0, 0 and -1, the new trace takes the lists' current columns 1, 2 and 3
    // instead.
    ZelvanTrace* added = add(other, 0, 0, -1);
    EXPECT_EQ(added->XColumn(), 1);
    EXPECT_EQ(added->YColumn(), 2);
    EXPECT_EQ(added->Y2Column(), 3);

    // With the X list's bit cleared, a new trace keeps its own X column but still takes Y column
    // 2.
    selector().setStyle(ZelvanCurveSelector::cssDefault & ~ZelvanCurveSelector::cssXAxisVisible);
    ZelvanTrace* own = add(other, 0, 0, -1);
    EXPECT_EQ(own->XColumn(), 0);
    EXPECT_EQ(own->YColumn(), 2);

    // An overlay keeps the Y column it was given.
    ZelvanTrace* overlay = add(other, 0, 0, -1, ZelvanTrace::scOverlay);
    EXPECT_EQ(overlay->YColumn(), 0);
}

TEST_F(CurveSelectorTest, ANewTraceKeepsItsColumnsWhenTheListsHaveNoSelection)
{
    ZelvanTable* table = unitsTable("T", {"V", "V", "V"});
    add(table, 0, 1, -1, ZelvanTrace::scOverlay); // an active trace that is not normal leaves the lists unselected
    setUpChart();
    ASSERT_EQ(form().lstXAxis->currentRow(), -1);
    // Nothing is selected in the lists, so the trace keeps columns 1, 2 and 0.
    ZelvanTrace* added = add(table, 1, 2, 0);
    EXPECT_EQ(added->XColumn(), 1);
    EXPECT_EQ(added->YColumn(), 2);
    EXPECT_EQ(added->Y2Column(), 0);
}

TEST_F(CurveSelectorTest, ActivateAndRemoveTraceFromThePopup)
{
    ZelvanTable* volts = unitsTable("Volts", {"s", "V"});
    ZelvanTable* amps = unitsTable("Amps", {"s", "A"});
    add(volts, 0, 1);
    add(amps, 0, 1);
    chart->lines()->Add(volts, 2, 0);
    setUpChart();
    // The third entry is the trace added by Lines.Add. The Amps trace starts unchecked because its
    // units differ.
    EXPECT_EQ(checks(), (QList<bool>{true, false, true}));

    userSelects(2);
    EXPECT_EQ(form().popupBandName(), "mnuPopupNormal");
    // Activating the incompatible trace hides every other trace and makes it current.
    form().popupCommand("miActivate"); // incompatible: the others are hidden and it becomes active
    EXPECT_EQ(checks(), (QList<bool>{false, true, false}));
    EXPECT_EQ(chart->CurrentTrace(), 2);

    userSelects(3);
    EXPECT_EQ(form().popupBandName(), "mnuPopupFit");
    // The line's entry uses the fit popup. Removing it deletes the line and its list entry.
    form().popupCommand("miRemoveTrace");
    EXPECT_EQ(chart->lines()->Count(), 0);
    EXPECT_EQ(form().lstTraces->topLevelItemCount(), 2);
}

// Auxiliary-channel layouts ----------------------------------------------------------------------------------------

class AuxChannelSelectorTest : public CurveSelectorTest
{
protected:
    void SetUp() override
    {
        CurveSelectorTest::SetUp();
        // Auxiliary layouts are chosen by the analysis tag. Test 1037 shows that a tag without a
        // layout leaves the lists empty.
        document.analysisTag = "QMT450_READVOLTAGE";
        // The auxiliary table has 40 columns in V and the main table has 12, enough for every
        // layout column used below.
        aux = unitsTable("CELL1 AECURVE", QStringList(40, "V"));
        main = unitsTable("CURVE", QStringList(12, "V"));
    }
    // The leading-column count and auxiliary style are set before PostInitialize builds the lists
    // from them.
    void setUpAux(int leading)
    {
        selector().setAEStartCol(leading);
        selector().setAEstyle(true);
        setUpChart();
    }
    ZelvanTable* aux = nullptr;
    ZelvanTable* main = nullptr;
};

TEST_F(AuxChannelSelectorTest, QuantitiesMoveEightColumnsFromTheBaseColumn)
{
    // X column 1 is a leading column. Y column 3 serves as the base column.
    add(aux, 1, 3); // base column 3
    setUpAux(2);
    EXPECT_EQ(form().lstXAxis->count(), 4);
    EXPECT_EQ(form().lstY2Axis->item(0)->text(), "None");
    ASSERT_EQ(form().lastXIndex(), 1);

    // Rows past the leading ones step 8 columns from the base: row 3 gives 3 + (3 - 2) * 8 = 11,
    // row 2 gives 3.
    form().lstXAxis->setCurrentRow(3); // "Pwr"
    EXPECT_EQ(trace(1)->XColumn(), 3 + (3 - 2) * 8);
    form().lstXAxis->setCurrentRow(2); // "Vf"
    EXPECT_EQ(trace(1)->XColumn(), 11 + (2 - 3) * 8);
    // A leading row maps straight to its column and leaves lastXIndex at 1.
    form().lstXAxis->setCurrentRow(1); // "Time", a leading column
    EXPECT_EQ(trace(1)->XColumn(), 1);
    EXPECT_EQ(form().lastXIndex(), 1);
}

TEST_F(AuxChannelSelectorTest, ANegativeOffsetCountsFromTheLeadingColumnsForEveryTrace)
{
    // With offset -1, both traces get X column 10 from row 3, although their base columns are 3
    // and 5: 2 leading columns plus (3 - 2) * 8.
    ChartEnvironment::setScriptOptionProvider([](const QString& key) { return key == "AE_XaxisOffset" ? "-1" : ""; });
    add(aux, 1, 3);
    add(aux, 1, 5);
    setUpAux(2);
    form().lstXAxis->setCurrentRow(3);
    EXPECT_EQ(trace(1)->XColumn(), 10);
    EXPECT_EQ(trace(2)->XColumn(), 10);
    // Resetting the provider keeps this offset from reaching later tests.
    ChartEnvironment::setScriptOptionProvider({});
}

TEST_F(AuxChannelSelectorTest, MainAndAuxiliaryTracesTakeTheirColumnsByTheirOwnRules)
{
    add(aux, 1, 3);
    add(main, 1, 2);
    setUpAux(2);
    form().lstYAxis->setCurrentRow(3);
    // The auxiliary trace steps 8 from base 3 to 11. The main trace takes column 5 from its own
    // layout.
    EXPECT_EQ(trace(1)->YColumn(), 3 + 8);
    EXPECT_EQ(trace(2)->YColumn(), 5); // index 3 of the voltage layouts
}

TEST_F(AuxChannelSelectorTest, Y2NoneRemovesEveryY2CurveAndCopiesTheYStyles)
{
    ZelvanTrace* t = add(aux, 1, 3, 4);
    t->markers()->setShape(5);
    t->lines()->setWidth(3);
    t->lines()->setStyle(2);
    setUpAux(2);
    // "None" removes the Y2 curve and copies the Y marker shape and line width and style to the Y2
    // styles.
    form().lstY2Axis->setCurrentRow(0);
    EXPECT_EQ(t->Y2Column(), -1);
    EXPECT_EQ(t->markersY2()->Shape(), 5);
    EXPECT_EQ(t->linesY2()->Width(), 3);
    EXPECT_EQ(t->linesY2()->Style(), 2);

    form().lstY2Axis->setCurrentRow(4); // "Pwr": empty offset, from the base column
    // The Y2 list's "None" row shifts the rows by one: row 4 gives 3 + (4 - 1 - 2) * 8 = 11.
    EXPECT_EQ(t->Y2Column(), 3 + (4 - 1 - 2) * 8);
}

TEST_F(AuxChannelSelectorTest, ATagWithoutALayoutSaysSoAndLeavesTheListsEmpty)
{
    // "EIS" has no layout here: a message is logged and the lists stay empty.
    document.analysisTag = "EIS";
    add(aux, 1, 3);
    setUpAux(2);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().endsWith(": No curve selector setup yet"));
    EXPECT_EQ(form().lstXAxis->count(), 0);
    EXPECT_EQ(form().lstY2Axis->count(), 0);
}

} // namespace

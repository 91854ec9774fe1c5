#include "ChartFixture.h"
#include "MessageService.h"
#include "ZelvanAxis.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"
#include "frmKeyboardSelect.h"
#include "modZelvanChart.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The keyboard panel of a chart with one trace: X is 0.1 * row, Y a triangle scan of two cycles.
class KeyboardSelectTest : public ChartTest
{
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        MessageService::setResponder([this](const MessageService::Message& m) {
            messages << m.title + QStringLiteral(": ") + m.text;
            return int(MessageService::Ok);
        });
        data = std::make_unique<ZelvanTable>();
        data->Init("SCAN", "Scan", {"T", "Vf"}, {"Time", "Potential"}, {"s", "V"});
        const float y[] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1};
        for (int r = 0; r < 12; ++r)
            data->AddRow({0.1 * r, y[r]});
        chart = std::make_unique<ZelvanChart>();
        link = &bind(*chart);
        chart->traces()->Add(ZelvanTrace::scNormal, data.get(), 0, 1);
        chart->axisObject(ZelvanAxis::X_AXIS)->setUnits("s");
        chart->axisObject(ZelvanAxis::Y_AXIS)->setUnits("V");
    }
    void TearDown() override
    {
        chart.reset();
        MessageService::setResponder({});
        ChartTest::TearDown();
    }
    frmKeyboardSelect& panel() const { return *chart->keyboardSelect(); }
    QStringList rows(QTreeWidget* list) const
    {
        QStringList result;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            result << list->topLevelItem(i)->text(0) + QLatin1Char(' ') + list->topLevelItem(i)->text(1);
        return result;
    }
    void locate(const QString& first, const QString& second)
    {
        panel().txtBoundary1->setText(first);
        panel().txtBoundary2->setText(second);
        panel().cmdLocate->click();
    }

    std::unique_ptr<ZelvanTable> data;
    std::unique_ptr<ZelvanChart> chart;
    RecordingLink* link = nullptr;
    QStringList messages;
};

TEST_F(KeyboardSelectTest, AChartWithoutCurrentTraceRefusesThePanel)
{
    chart->setCurrentTrace(-1);
    chart->PostInitialize(&control, false);
    EXPECT_EQ(messages, QStringList{"Unable to select curve region: There are no visible traces.  Please make at least one "
                                    "trace visible."});
    EXPECT_FALSE(panel().initialised());
    EXPECT_EQ(link->refreshes, 1); // the set-up went on
}

TEST_F(KeyboardSelectTest, LocateSelectsTheCurvePortionBetweenTheNearestPoints)
{
    chart->PostInitialize(&control, false);
    ASSERT_TRUE(panel().initialised());
    EXPECT_TRUE(panel().optXAxis->isChecked());
    panel().InternalShow();
    EXPECT_EQ(panel().txtUnits1->text(), "s");
    EXPECT_EQ(panel().lblValue2->text(), "Value (s)");
    ASSERT_EQ(panel().values().size(), 12);

    locate("0.31", "0.86");
    EXPECT_EQ(rows(panel().lstResults1), QStringList{"3 " + modZelvanChart::FormatEngineering(0.3f)});
    EXPECT_EQ(rows(panel().lstResults2), QStringList{"9 " + modZelvanChart::FormatEngineering(0.9f)});
    EXPECT_EQ(chart->selection().LPP1, 3);
    EXPECT_EQ(chart->selection().LPP2, 9);
    EXPECT_EQ(chart->selection().LASTSELECTED, 9); // a curve portion, shown at the next repaint
}

TEST_F(KeyboardSelectTest, ReturnInABoundaryBoxLocates)
{
    chart->PostInitialize(&control, false);
    ASSERT_TRUE(panel().initialised());
    panel().InternalShow();
    panel().txtBoundary1->setText("0.31");
    panel().txtBoundary2->setText("0.86");
    QTest::keyClick(panel().txtBoundary2, Qt::Key_Return);
    EXPECT_EQ(rows(panel().lstResults1), QStringList{"3 " + modZelvanChart::FormatEngineering(0.3f)});
    EXPECT_EQ(chart->selection().LPP2, 9);
}

TEST_F(KeyboardSelectTest, MultipleMatchesOnTheYColumnGiveOnePointPerCrossing)
{
    chart->PostInitialize(&control, false);
    panel().InternalShow();
    panel().optYAxis->setChecked(true);
    EXPECT_EQ(panel().txtUnits1->text(), "V");
    panel().chkLookForMultiples->setChecked(true);
    locate("3", "0");
    // Y = 3 at rows 3 and 9 only; the third slot takes the nearest remaining point (2 V at row 2).
    EXPECT_EQ(rows(panel().lstResults1).size(), 3);
    EXPECT_EQ(panel().lstResults1->topLevelItem(0)->text(0), "3");
    EXPECT_EQ(panel().lstResults1->topLevelItem(1)->text(0), "9");
    EXPECT_EQ(panel().lstResults1->topLevelItem(2)->text(0), "2");
    EXPECT_EQ(panel().lstResults2->topLevelItem(0)->text(0), "0");
    EXPECT_EQ(panel().lstResults2->topLevelItem(1)->text(0), "6");
    EXPECT_EQ(chart->selection().LPP1, 3);
    EXPECT_EQ(chart->selection().LPP2, 0);

    // Choosing other matches moves the selection.
    panel().lstResults1->setCurrentItem(panel().lstResults1->topLevelItem(1));
    panel().lstResults2->setCurrentItem(panel().lstResults2->topLevelItem(1));
    EXPECT_EQ(chart->selection().LPP1, 9);
    EXPECT_EQ(chart->selection().LPP2, 6);
}

TEST_F(KeyboardSelectTest, BadOrEmptyBoundariesLeaveTheListsEmptyAndTheSelectionAlone)
{
    chart->PostInitialize(&control, false);
    panel().InternalShow();
    chart->SetCurveSelectRegion(1, 2);
    locate("", "0.5");
    EXPECT_EQ(panel().lstResults1->topLevelItemCount(), 0);
    EXPECT_EQ(panel().lstResults2->topLevelItemCount(), 0);
    locate("abc", "0.5");
    EXPECT_EQ(panel().lstResults2->topLevelItemCount(), 0);
    EXPECT_EQ(chart->selection().LPP1, 1);
    EXPECT_EQ(chart->selection().LPP2, 2);

    // Leaving a box: a text that is not a number becomes the formatted 0, a number is formatted, empty stays.
    panel().txtBoundary1->setText("abc");
    emit panel().txtBoundary1->editingFinished();
    EXPECT_EQ(panel().txtBoundary1->text(), modZelvanChart::FormatEngineering(0));
    panel().txtBoundary2->setText("0.0025");
    emit panel().txtBoundary2->editingFinished();
    EXPECT_EQ(panel().txtBoundary2->text(), modZelvanChart::FormatEngineering(0.0025));
    panel().txtBoundary2->clear();
    emit panel().txtBoundary2->editingFinished();
    EXPECT_EQ(panel().txtBoundary2->text(), "");
}

TEST_F(KeyboardSelectTest, ATraceColumnOutsideItsTableLeavesNothingToSearch)
{
    chart->PostInitialize(&control, false);
    chart->traces()->item(1)->setXColumn(7);
    panel().InternalShow();
    EXPECT_TRUE(panel().values().isEmpty());
    locate("0.1", "0.2");
    EXPECT_EQ(panel().lstResults1->topLevelItemCount(), 0);
}

} // namespace

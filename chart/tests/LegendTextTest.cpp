#include "ChartFixture.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"
#include "dlgLegendText.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The legend-text dialog on a chart of two traces, the first with a Y2 curve.
class LegendTextTest : public ChartTest
{
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        data = table("DATA", 3);
        link = &bind(chart);
        first = qobject_cast<ZelvanTrace*>(chart.traces()->Add(ZelvanTrace::scNormal, data.get(), 0, 1, 2));
        second = qobject_cast<ZelvanTrace*>(chart.traces()->Add(ZelvanTrace::scNormal, data.get(), 0, 2));
        first->setLegendText("first");
        first->setLegendTextY2("first Y2");
        second->setLegendText("second");
        dialog.setTheChart(&chart);
        dialog.show();
    }
    QStringList rows() const
    {
        QStringList result;
        for (int i = 0; i < dialog.lstTraces->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = dialog.lstTraces->topLevelItem(i);
            result << item->text(0) + "|" + item->text(1) + "|" + item->text(2);
        }
        return result;
    }
    void edit(int row, const QString& text)
    {
        dialog.lstTraces->setCurrentItem(dialog.lstTraces->topLevelItem(row));
        dialog.txtLegendText->setText(text);
    }

    std::unique_ptr<ZelvanTable> data;
    ZelvanChart chart;
    RecordingLink* link = nullptr;
    ZelvanTrace* first = nullptr;
    ZelvanTrace* second = nullptr;
    dlgLegendText dialog;
};

TEST_F(LegendTextTest, OneRowPerCurveAndTheSelectedRowInTheTextBox)
{
    EXPECT_EQ(dialog.windowTitle(), "Edit Trace Labels");
    EXPECT_EQ(rows(), (QStringList{"1|Y|first", "1|Y2|first Y2", "2|Y|second"}));
    EXPECT_EQ(dialog.txtLegendText->text(), "first");
    dialog.lstTraces->setCurrentItem(dialog.lstTraces->topLevelItem(1));
    EXPECT_EQ(dialog.txtLegendText->text(), "first Y2");
}

TEST_F(LegendTextTest, CancelLeavesTheTracesButKeepsWhatWasApplied)
{
    edit(1, "charge");
    dialog.cmdCancel->click();
    EXPECT_TRUE(dialog.WasCanceled());
    EXPECT_EQ(first->LegendTextY2(), "first Y2");

    dialog.show();
    edit(2, "");
    const int refreshes = link->refreshes;
    dialog.cmdApply->click();
    EXPECT_EQ(second->LegendText(), ""); // an emptied text is applied
    EXPECT_EQ(link->refreshes, refreshes + 1);
    edit(0, "not applied");
    dialog.cmdCancel->click();
    EXPECT_EQ(second->LegendText(), "");
    EXPECT_EQ(first->LegendText(), "first");
}

TEST_F(LegendTextTest, OkAppliesEveryRowAndCloses)
{
    edit(0, "potential");
    edit(1, "charge");
    dialog.cmdOk->click();
    EXPECT_FALSE(dialog.WasCanceled());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(first->LegendText(), "potential");
    EXPECT_EQ(first->LegendTextY2(), "charge");
    EXPECT_EQ(second->LegendText(), "second");
}

TEST_F(LegendTextTest, AChartWithoutTracesOpensEmptyAndOkOnlyRefreshes)
{
    ZelvanChart empty;
    RecordingLink& emptyLink = bind(empty);
    dlgLegendText other;
    other.setTheChart(&empty);
    other.show();
    EXPECT_EQ(other.lstTraces->topLevelItemCount(), 0);
    other.cmdOk->click();
    EXPECT_EQ(emptyLink.refreshes, 1);
}

} // namespace

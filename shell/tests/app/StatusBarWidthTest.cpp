#include "AppTestFixture.h"
#include "BandHost.h"
#include "StatusPanel.h"

#include <QLabel>
#include <QStatusBar>

namespace {

// The main window's status bar at the widths a user can drag the window to. No panel is drawn over another or past
// the bar's end; every panel but the status text shows its text whole; the status text shows whole or cut short with
// "…" (whole in its tool tip and in the box a click opens), never run under the panels beside it. Where the bar is too
// narrow for every panel at its width, the panels with nothing to show give way first, then the column and row
// together (half a cell's address would mislead), then the progress of a loading file; the status text keeps its
// panel's width, and alone in a bar narrower still it cuts its text short.
struct WidthCase
{
    int width;
    bool loading;  // a file loading: the progress panel shows and the status panel is narrower
    bool position; // the column and row show
};

class StatusBarWidthTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(start());
    }

    StatusPanel* panel(const char* name) { return frame().bands()->statusPanel(QLatin1String(name)); }
    static QLabel* label(StatusPanel* p) { return p->widget()->findChild<QLabel*>(); }

    // Lets the window lay itself out: the status's lines at the new width set the bar's height, which takes a few
    // rounds of posted layout requests.
    void settle()
    {
        for (int same = 0, rounds = 0, height = -1; same < 3 && rounds < 50; ++rounds) {
            QCoreApplication::processEvents();
            same = frame().statusBar()->height() == height ? same + 1 : 0;
            height = frame().statusBar()->height();
        }
    }

    // What is wrong with the bar as laid out, a line for each fault.
    QStringList faults()
    {
        struct Shown
        {
            QString name;
            QRect box; // in the bar's coordinates
        };
        const QStatusBar* bar = frame().statusBar();
        std::vector<Shown> shown;
        QStringList found;
        for (const char* name : {"sbStatus", "sbProgress", "sbSpacer", "sbPos1", "sbPos2", "sbPos3", "sbPos4"}) {
            StatusPanel* p = panel(name);
            QWidget* w = p->widget();
            if (!w->isVisible())
                continue;
            const QRect box(w->mapTo(bar, QPoint(0, 0)), w->size());
            if (!bar->rect().contains(box))
                found << QStringLiteral("%1 past the bar's end").arg(name);
            for (const Shown& other : shown)
                if (box.intersects(other.box))
                    found << QStringLiteral("%1 over %2").arg(name, other.name);
            shown.push_back({QLatin1String(name), box});
            QLabel* text = label(p);
            if (!text->isVisible())
                continue;
            if (!w->rect().contains(text->geometry()))
                found << QStringLiteral("%1's text outside its panel").arg(name);
            if (text->height() < text->sizeHint().height())
                found << QStringLiteral("%1 lower than its lines").arg(name);
            const bool fits = text->fontMetrics().horizontalAdvance(p->caption()) <= text->contentsRect().width();
            if (p != frame().m_ToolStatus && !fits)
                found << QStringLiteral("%1 \"%2\" not whole").arg(name, p->caption());
            if (p == frame().m_ToolStatus && p->isCaptionElided() && text->toolTip() != p->caption())
                found << QStringLiteral("the status cut short without its whole text");
        }
        return found;
    }
};

TEST_F(StatusBarWidthTest, PanelsNeverOverlapAndKeepTheirTextWholeOrCutShort)
{
    const QString summary = QStringLiteral(
        "Tafel Fit: Ecorr = -0.6200 V, Icorr = 8.477e-6 A, Beta A = 0.06195 V/decade, Beta C = 0.1179 V/decade, "
        "Corrosion Rate = 3.873 mpy; fitted over 50 to 250 mV from Ecorr (202 points)");
    const WidthCase cases[] = {
        {1100, false, true}, {800, false, true}, {560, false, true}, {420, false, false}, {200, false, false},
        {1100, true, true},  {560, true, true},  {420, true, false},
    };
    frame().show();
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 px%2").arg(c.width).arg(c.loading ? ", loading" : "").toStdString());
        frame().SetStatus(c.loading, summary);
        panel("sbPos1")->setCaption(QStringLiteral("Col: 0"));
        panel("sbPos2")->setCaption(QStringLiteral("Row: 0"));
        frame().resize(c.width, 600);
        settle();
        ASSERT_EQ(frame().width(), c.width) << "a width the user can choose";

        const QStringList found = faults();
        EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(panel("sbPos1")->widget()->isVisible(), c.position);
        EXPECT_EQ(panel("sbPos2")->widget()->isVisible(), c.position);
        EXPECT_EQ(frame().m_ToolProgress->widget()->isVisible(), c.loading);
        const QWidget* status = frame().m_ToolStatus->widget();
        EXPECT_TRUE(status->isVisible());
        if (c.width > 200)
            EXPECT_GE(status->width(), frame().m_ToolStatus->width()) << "the status keeps its panel's width";
        // the panels' own settings stay as the program set them
        EXPECT_TRUE(panel("sbPos1")->isVisible());
        EXPECT_EQ(frame().m_ToolProgress->isVisible(), c.loading);
    }
}

} // namespace

#include "BandHost.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

using Kind = Band::Kind;

// A small window laid out the way the programs lay out theirs: a menu bar with a drop-down, that drop-down's
// popup, a tool bar sharing tools with the menu, and a popup menu of its own.
class BandHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = new BandHost(&window);
        host->build({
            {"MainMenu", "MainMenu", Kind::MenuBar, {{"mnuFile", "&File", {}, 0, "mnuFile"}, {"cmdAbout", "&About"}}},
            {"mnuFile", "FileMenu", Kind::Popup,
             {{"NewCmd", "&New"}, {"OpenCmd", "&Open"}, {}, {"miSep", {}, {}, 0, {}, BandTool::Kind::Separator},
              {"ExitCmd", "&Exit"}}},
            {"MainToolBar", "Toolbar", Kind::ToolBar, {{"NewCmd", {}, "New Model"}, {"OpenCmd", {}, "Open a Model"}}},
            {"mnuWire", "Wire Functions", Kind::Popup, {{"cmdWireDelete", "&Delete"}}},
        });
    }

    QStringList actionNames(const QString& band) const
    {
        QStringList names;
        for (QAction* a : host->band(band)->widget()->actions())
            names << (a->isSeparator() && a->objectName().isEmpty() ? QStringLiteral("-") : a->objectName());
        return names;
    }

    QMainWindow window;
    BandHost* host = nullptr;
};

TEST_F(BandHostTest, LayoutGivesBandsAndToolsByName)
{
    EXPECT_EQ(host->bandCount(), 4);
    EXPECT_EQ(actionNames("mnuFile"), (QStringList{"NewCmd", "OpenCmd", "-", "miSep", "ExitCmd"}));
    EXPECT_EQ(actionNames("MainToolBar"), (QStringList{"NewCmd", "OpenCmd"}));
    EXPECT_EQ(host->band("mnuFile")->caption(), QStringLiteral("FileMenu"));
    EXPECT_EQ(host->band("mnuWire")->menu()->title(), QStringLiteral("Wire Functions"));
    EXPECT_EQ(host->band("MainToolBar")->widget()->windowTitle(), QStringLiteral("Toolbar"));

    // A tool named twice is one tool; a tip given in a later band is kept.
    BandTool* open = host->tool("OpenCmd");
    EXPECT_EQ(open, host->band("MainToolBar")->tool("OpenCmd"));
    EXPECT_EQ(open->caption(), QStringLiteral("&Open"));
    EXPECT_EQ(open->toolTip(), QStringLiteral("Open a Model"));
    EXPECT_TRUE(host->tool("cmdAbout")->toolTip().isEmpty());

    // The drop-down opens its popup band.
    BandTool* file = host->tool("mnuFile");
    EXPECT_EQ(file->subBand(), host->band("mnuFile"));
    EXPECT_EQ(file->action()->menu(), host->band("mnuFile")->menu());
    EXPECT_EQ(host->band("MainMenu")->widget()->actions().first()->menu(), host->band("mnuFile")->menu());

    EXPECT_EQ(host->addBand("mnuFile", Kind::Popup), nullptr);
    EXPECT_EQ(host->band("mnufile"), nullptr); // names are exact
}

TEST_F(BandHostTest, EveryClickReachesOneSignalWithTheToolName)
{
    QSignalSpy clicks(host, &BandHost::toolClicked);
    host->tool("OpenCmd")->action()->trigger(); // from the menu or the tool bar: one action
    host->band("mnuWire")->popup(QPoint(10, 10));
    host->band("mnuWire")->menu()->actions().first()->trigger();
    host->band("mnuWire")->menu()->close();
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[0][0].toString(), QStringLiteral("OpenCmd"));
    EXPECT_EQ(clicks[0][1].value<BandTool*>(), host->tool("OpenCmd"));
    EXPECT_EQ(clicks[1][0].toString(), QStringLiteral("cmdWireDelete"));
}

TEST_F(BandHostTest, ToolStateIsSharedWhereverTheToolStands)
{
    BandTool* save = host->addTool(7, "SaveCmd", "&Save");
    host->band("mnuFile")->insertTool(save, 2);
    host->band("MainToolBar")->insertTool(save);
    EXPECT_EQ(actionNames("mnuFile").mid(0, 3), (QStringList{"NewCmd", "OpenCmd", "SaveCmd"}));

    save->setEnabled(false);
    save->setVisible(false);
    save->setChecked(true);
    save->setCategory("Files");
    save->setTag(3);
    for (QAction* a : host->band("MainToolBar")->widget()->actions())
        if (a->objectName() == "SaveCmd") {
            EXPECT_FALSE(a->isEnabled());
            EXPECT_FALSE(a->isVisible());
            EXPECT_TRUE(a->isChecked());
        }
    EXPECT_EQ(save->category(), QStringLiteral("Files"));
    EXPECT_EQ(save->tag().toInt(), 3);
}

TEST_F(BandHostTest, LookupsGiveTheFirstToolAdded)
{
    BandTool* a = host->addTool(1, "Cres", "Cres");
    BandTool* b = host->addTool(1, "Ufoo", "Ufoo"); // plug-in tools number from 1 in their own band
    host->addSeparator(200);
    host->addSeparator(201);
    EXPECT_EQ(host->toolById(1), a);
    EXPECT_EQ(host->tool("Ufoo"), b);
    EXPECT_EQ(host->tool("Separator")->id(), 200);
    EXPECT_EQ(host->tool("Separator")->kind(), BandTool::Kind::Separator);
    EXPECT_EQ(host->tool("nothing"), nullptr);
    EXPECT_EQ(host->toolById(9999), nullptr);
}

TEST_F(BandHostTest, ResetBandEmptiesItAndTakesTheMainMenuAgain)
{
    // A document's menu bar: a copy of the main menu, extended, then reset to the copy.
    Band* script = host->addBand("Menu100", Kind::MenuBar, "Script Menu");
    auto fill = [&] {
        for (BandTool* t : host->band("MainMenu")->tools())
            script->insertTool(t);
        script->insertTool(host->addSeparator(300));
    };
    fill();
    script->insertTool(host->addTool(301, "mnuAnalysis", "&Analysis"));
    EXPECT_EQ(script->toolCount(), 4);
    script->clearTools();
    EXPECT_EQ(script->toolCount(), 0);
    EXPECT_TRUE(script->widget()->actions().isEmpty());
    fill();
    EXPECT_EQ(actionNames("Menu100"), (QStringList{"mnuFile", "cmdAbout", "Separator"}));

    script->removeToolAt(0);
    script->removeToolAt(99); // out of range: ignored
    EXPECT_EQ(actionNames("Menu100"), (QStringList{"cmdAbout", "Separator"}));
}

TEST_F(BandHostTest, MenuBarsStandInForEachOther)
{
    Band* main = host->band("MainMenu");
    Band* script = host->addBand("Menu100", Kind::MenuBar);
    script->setVisible(false);
    window.show();
    QSignalSpy changes(host, &BandHost::bandVisibilityChanged);

    main->setVisible(false);
    script->setVisible(true);
    script->setVisible(true); // no change, no signal
    EXPECT_FALSE(main->widget()->isVisible());
    EXPECT_TRUE(script->widget()->isVisible());
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[1][0].toString(), QStringLiteral("Menu100"));
    EXPECT_TRUE(changes[1][1].toBool());
    EXPECT_FALSE(host->band("mnuWire")->isVisible()); // a popup is shown only when asked
}

TEST_F(BandHostTest, DockBandShowsTheWidgetItsToolHosts)
{
    Band* side = host->addBand("CurveSelector", Kind::Dock, "Curves");
    auto* panel = new QLabel("panel");
    BandTool* form = host->addTool(110, "CurveSelectorForm");
    side->insertTool(form);
    EXPECT_EQ(static_cast<QDockWidget*>(side->widget())->widget(), nullptr);
    form->setHostedWidget(panel);
    EXPECT_EQ(form->kind(), BandTool::Kind::HostsWidget);
    EXPECT_EQ(static_cast<QDockWidget*>(side->widget())->widget(), panel);

    QSignalSpy resized(host, &BandHost::bandResized);
    window.show();
    side->widget()->resize(150, 200);
    ASSERT_FALSE(resized.isEmpty());
    EXPECT_EQ(resized.last()[0].toString(), QStringLiteral("CurveSelector"));
    EXPECT_EQ(resized.last()[1].toInt(), 150);
    side->setVisible(false);
    EXPECT_FALSE(side->widget()->isVisible());
}

TEST_F(BandHostTest, StatusPanelsByNameWithWidths)
{
    StatusPanel* status = host->addStatusPanel("sbStatus", 233, "Ready ");
    StatusPanel* progress = host->addStatusPanel("sbProgress", 139);
    host->addStatusPanel("sbSpacer");
    EXPECT_EQ(host->addStatusPanel("sbStatus"), nullptr);
    auto* bar = new QProgressBar;
    progress->hostWidget(bar);
    progress->setVisible(false);
    window.resize(640, 400); // room for every panel
    window.show();

    EXPECT_EQ(host->statusPanel("sbStatus"), status);
    EXPECT_EQ(status->caption(), QStringLiteral("Ready "));
    EXPECT_EQ(status->widget()->width(), 233);
    status->setWidth(93);
    status->setCaption("Loading Data File");
    EXPECT_EQ(status->width(), 93);
    EXPECT_EQ(status->widget()->width(), 93);
    EXPECT_FALSE(progress->widget()->isVisible());
    progress->setVisible(true);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->parentWidget(), progress->widget());
    EXPECT_TRUE(window.statusBar()->isAncestorOf(status->widget()));
}

// The main window's status bar at its first-run width: the status text is a spring between the start of the bar
// and the progress, spacer and four position panels.
class StatusBarTest : public BandHostTest
{
protected:
    void SetUp() override
    {
        BandHostTest::SetUp();
        status = host->addStatusPanel("sbStatus", 290, "Ready ");
        status->setSpring(true);
        progress = host->addStatusPanel("sbProgress", 174, "Progress");
        progress->hostWidget(new QProgressBar);
        progress->setVisible(false);
        host->addStatusPanel("sbSpacer");
        for (int i = 1; i <= 4; ++i)
            host->addStatusPanel(QStringLiteral("sbPos%1").arg(i), 83);
        host->statusPanel("sbPos1")->setCaption("Col: 0");
        host->statusPanel("sbPos2")->setCaption("Row: 0");
        window.resize(1088, 500);
        window.show();
        settle();
    }

    void settle()
    {
        window.statusBar()->layout()->activate();
        QCoreApplication::processEvents();
    }

    // Pixels of the bar that no panel covers between the status text and the first position panel.
    int gapBeforePositions() const
    {
        const QWidget* pos1 = host->statusPanel("sbPos1")->widget();
        const QWidget* text = status->widget();
        return pos1->geometry().left() - text->geometry().right();
    }

    QLabel* captionLabel() const { return status->widget()->findChild<QLabel*>(); }

    StatusPanel* status = nullptr;
    StatusPanel* progress = nullptr;
};

TEST_F(StatusBarTest, StatusTextTakesTheRoomTheOtherPanelsLeave)
{
    const QString summary = "Cycle Capacity: cycle 3 charge 0.0900 Ah, discharge 0.0850 Ah, efficiency 94.4 %";
    status->setCaption(summary);
    settle();

    EXPECT_GT(status->widget()->width(), 600);
    EXPECT_LT(gapBeforePositions(), 32) << "no empty stretch between the text and the position panels";
    EXPECT_EQ(host->statusPanel("sbPos4")->widget()->width(), 83);
    EXPECT_LE(host->statusPanel("sbPos4")->widget()->mapTo(&window, QPoint(83, 0)).x(), window.width());
    EXPECT_EQ(status->width(), 290) << "the panel's own width stays its least width";
    EXPECT_FALSE(status->isCaptionElided());
    EXPECT_TRUE(captionLabel()->toolTip().isEmpty());
    EXPECT_GE(captionLabel()->contentsRect().width(), captionLabel()->fontMetrics().horizontalAdvance(summary));

    // The progress panel takes its share from the status text, not from the position panels.
    const int alone = status->widget()->width();
    status->setWidth(116);
    progress->setVisible(true);
    settle();
    EXPECT_EQ(progress->widget()->width(), 174);
    EXPECT_LT(status->widget()->width(), alone - 150);
    EXPECT_GT(status->widget()->width(), 400);
    EXPECT_LT(gapBeforePositions(), 174 + 32);
}

TEST_F(StatusBarTest, TextTooLongIsCutShortWithTheWholeTextAsToolTip)
{
    QString summary = "RandlesCpeWarburg.MDL (Simplex, then Levenberg-Marquardt)";
    for (int i = 0; i < 30; ++i)
        summary += QStringLiteral(", R%1 = %2 ohm").arg(i).arg(1000 + i * 37);
    ASSERT_GT(captionLabel()->fontMetrics().horizontalAdvance(summary), 2 * window.width());
    status->setCaption(summary);
    settle();

    EXPECT_EQ(window.width(), 1088) << "a long text never widens the window";
    EXPECT_EQ(host->statusPanel("sbPos4")->widget()->width(), 83);
    EXPECT_LT(gapBeforePositions(), 32);
    EXPECT_TRUE(status->isCaptionElided());
    EXPECT_EQ(status->caption(), summary) << "the caption is kept whole";
    EXPECT_EQ(captionLabel()->toolTip(), summary);

    // What is drawn is the start of the text followed by the ellipsis.
    const int room = captionLabel()->contentsRect().width();
    const QString shown = captionLabel()->fontMetrics().elidedText(summary, Qt::ElideRight, room);
    EXPECT_TRUE(shown.startsWith(summary.left(20)));
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));

    // A text that fits again drops the tool tip.
    status->setCaption("Ready");
    settle();
    EXPECT_FALSE(status->isCaptionElided());
    EXPECT_TRUE(captionLabel()->toolTip().isEmpty());

    // Fixed panels cut short the same way.
    StatusPanel* col = host->statusPanel("sbPos1");
    col->setCaption("Col: 123456789012345678901234567890");
    settle();
    EXPECT_EQ(col->widget()->width(), 83);
    EXPECT_TRUE(col->isCaptionElided());
    EXPECT_EQ(col->widget()->findChild<QLabel*>()->toolTip(), col->caption());
}

TEST_F(BandHostTest, PictureMaskColourBecomesTransparent)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(QColor(0xC0, 0xC0, 0xC0));
    image.setPixel(1, 1, qRgb(0, 0, 0));
    BandTool* res = host->addTool(1, "Cres", "Cres");
    res->setPicture(0, QPixmap::fromImage(image), QColor(0xC0, 0xC0, 0xC0));
    res->setPicture(2, QPixmap::fromImage(image), QColor(0xFF, 0xFF, 0xFF));

    const QImage masked = res->picture(0).toImage();
    EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(masked.pixel(1, 1)), 255);
    EXPECT_EQ(qAlpha(res->picture(2).toImage().pixel(0, 0)), 255);
    EXPECT_FALSE(res->action()->icon().isNull());
    EXPECT_TRUE(res->picture(5).isNull());
}

} // namespace

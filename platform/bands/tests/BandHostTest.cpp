#include "BandHost.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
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
    EXPECT_EQ(status->widget()->parentWidget(), window.statusBar());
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

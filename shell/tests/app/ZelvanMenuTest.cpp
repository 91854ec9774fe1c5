#include "AppTestFixture.h"
#include "BandHost.h"
#include "Document.h"
#include "ScriptHost.h"
#include "StandInDocument.h"
#include "ZelvanMenu.h"
#include "modUtilities.h"

#include <QAction>

namespace {

class ZelvanMenuTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(start());
        // The open must yield a StandInDocument; the cast gives null otherwise, which the next
        // assertion catches.
        doc = qobject_cast<StandInDocument*>(frame().InternalOpen(dataFile(QStringLiteral("menu.dta")), true));
        ASSERT_NE(doc, nullptr);
        menu = doc->Menu();
    }

    // A project for the document's own script, with Main.MenuHandler recording its arguments.
    ScriptProject* documentScript()
    {
        // The calls are written into the document's analysis tag.
        return giveScript(doc, QStringLiteral("function MenuHandler(name, files = null) {\n"
                                              "  ThisDocument.AnalysisTag = ThisDocument.AnalysisTag + name + ';';\n"
                                              "}\n"));
    }

    QStringList toolNames(Band* band) const
    {
        QStringList names;
        for (BandTool* t : band->tools())
            names << t->name();
        return names;
    }

    StandInDocument* doc = nullptr;
    ZelvanMenu* menu = nullptr;
};

TEST_F(ZelvanMenuTest, BandStartsAsTheMainMenuAndStandsInItsPlace)
{
    Band* band = menu->band();
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->caption(), QStringLiteral("Script Menu"));
    EXPECT_EQ(band->tag().toInt(), ZelvanMenu::ScriptMenuMark);
    // A new band starts with the four main-menu tools and a separator, and that last separator
    // carries the "ScriptMenu" category.
    EXPECT_EQ(toolNames(band), (QStringList{QStringLiteral("mnuFile"), QStringLiteral("mnuTools"), QStringLiteral("mnuWindow"),
                                            QStringLiteral("mnuHelp"), QStringLiteral("Separator")}));
    EXPECT_EQ(band->tools().last()->category(), QStringLiteral("ScriptMenu"));
    // The open document is active: its band shows, the main menu does not.
    EXPECT_TRUE(band->isVisible());
    EXPECT_FALSE(frame().bands()->band(QStringLiteral("mnuMain"))->isVisible());
    // Closing the only document brings the main menu back.
    frame().closeDocumentWindow(doc);
    EXPECT_TRUE(frame().bands()->band(QStringLiteral("mnuMain"))->isVisible());
}

TEST_F(ZelvanMenuTest, ScriptMenusAppearWithoutShortcutsAndTakeToolIds)
{
    // Each NextToolID call itself takes an id. The difference of 3 is therefore the probe's own id
    // plus AddParent's two, and the later 4 is three adds plus the probe.
    const qint32 before = modUtilities::NextToolID();
    menu->AddParent(QStringLiteral("&Analysis"), QStringLiteral("mnuAnalysis"), 7);
    const qint32 afterParent = modUtilities::NextToolID();
    EXPECT_EQ(afterParent - before, 3) << "AddParent takes two ids, the tool's and its band's";
    menu->AddChild(QStringLiteral("mnuAnalysis"), QStringLiteral("&Fit"), QStringLiteral("miFit"), 8);
    menu->AddSeparator(QStringLiteral("mnuAnalysis"));
    menu->AddButton(QStringLiteral("Go"), QStringLiteral("btnGo"));
    EXPECT_EQ(modUtilities::NextToolID() - afterParent, 4) << "AddChild, AddSeparator and AddButton take one each";
    // The count is 2 although four tools were added: the child and the separator go into the
    // parent's sub-band.
    EXPECT_EQ(menu->entryCount(), 2);

    BandTool* parent = menu->band()->tool(QStringLiteral("mnuAnalysis"));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->category(), QStringLiteral("Menus"));
    EXPECT_EQ(parent->helpId(), 7);
    // The '&' in the caption marks a letter but gives no shortcut.
    EXPECT_TRUE(parent->action()->shortcut().isEmpty());
    ASSERT_NE(parent->subBand(), nullptr);
    EXPECT_EQ(parent->subBand()->tag().toInt(), ZelvanMenu::ScriptMenuMark);
    EXPECT_EQ(toolNames(parent->subBand()), (QStringList{QStringLiteral("miFit"), QStringLiteral("Separator")}));
    EXPECT_EQ(parent->subBand()->tools().first()->category(), QStringLiteral("mnuAnalysis"));
    EXPECT_EQ(menu->band()->tool(QStringLiteral("btnGo"))->category(), QStringLiteral("Buttons"));
    EXPECT_TRUE(shell->host().isRunEnabled());
}

TEST_F(ZelvanMenuTest, AClosedDocumentTakesItsBandsWithIt)
{
    menu->AddParent(QStringLiteral("&Analysis"), QStringLiteral("mnuAnalysis"));
    const QString bandName = menu->band()->name();
    const QString dropDownName = menu->band()->tool(QStringLiteral("mnuAnalysis"))->subBand()->name();
    BandHost& bands = *frame().bands();
    // The count is taken with the document open, so exactly two bands, the document's own and the
    // drop-down, must disappear on close.
    const int withDocument = bands.bandCount();
    frame().closeDocumentWindow(doc);
    EXPECT_EQ(bands.band(bandName), nullptr);
    EXPECT_EQ(bands.band(dropDownName), nullptr);
    EXPECT_EQ(bands.bandCount(), withDocument - 2);
    EXPECT_TRUE(bands.band(QStringLiteral("mnuMain"))->isVisible());
    // The tool the script made stays in the host but opens nothing.
    ASSERT_NE(bands.tool(QStringLiteral("mnuAnalysis")), nullptr);
    EXPECT_EQ(bands.tool(QStringLiteral("mnuAnalysis"))->subBand(), nullptr);
}

TEST_F(ZelvanMenuTest, ChildrenGoToTheFirstMenuAndNeverToAButton)
{
    // A child added before any parent exists is dropped without an error.
    menu->AddChild(QStringLiteral("mnuA"), QStringLiteral("x"), QStringLiteral("miEarly"));
    EXPECT_EQ(frame().bands()->tool(QStringLiteral("miEarly")), nullptr) << "before any menu nothing is added";
    menu->AddParent(QStringLiteral("A"), QStringLiteral("mnuA"));
    // A second parent reuses the name; the child added next goes to the first parent with that
    // name.
    menu->AddParent(QStringLiteral("A2"), QStringLiteral("mnuA"));
    menu->AddChild(QStringLiteral("mnuA"), QStringLiteral("x"), QStringLiteral("miX"));
    // The last two tools of the band are the two parents, in the order they were added.
    const QList<BandTool*> parents{menu->band()->tools().end()[-2], menu->band()->tools().end()[-1]};
    EXPECT_EQ(parents[0]->subBand()->toolCount(), 1);
    EXPECT_EQ(parents[1]->subBand()->toolCount(), 0);

    menu->AddButton(QStringLiteral("B"), QStringLiteral("btnB"));
    // A button as the target throws instead of being ignored, and the run switch is on again
    // afterwards.
    EXPECT_THROW(menu->AddChild(QStringLiteral("btnB"), QStringLiteral("y"), QStringLiteral("miY")), AutomationError);
    EXPECT_TRUE(shell->host().isRunEnabled()) << "the run switch comes back after a failure";
    // An unknown parent name is dropped without an error.
    menu->AddChild(QStringLiteral("mnuNone"), QStringLiteral("z"), QStringLiteral("miZ"));
    EXPECT_EQ(frame().bands()->tool(QStringLiteral("miZ")), nullptr);
}

TEST_F(ZelvanMenuTest, ResetBandClearsTheScriptsMenus)
{
    menu->AddParent(QStringLiteral("A"), QStringLiteral("mnuA"));
    menu->AddButton(QStringLiteral("B"), QStringLiteral("btnB"));
    menu->ResetBand();
    EXPECT_EQ(menu->entryCount(), 0);
    // After the reset the band holds only its 5 starting tools, and children of the removed
    // parents are dropped.
    EXPECT_EQ(toolNames(menu->band()).size(), 5);
    menu->AddChild(QStringLiteral("mnuA"), QStringLiteral("x"), QStringLiteral("miAfterReset"));
    EXPECT_EQ(frame().bands()->tool(QStringLiteral("miAfterReset")), nullptr);
    menu->AddParent(QStringLiteral("C"), QStringLiteral("mnuC"));
    menu->AddChild(QStringLiteral("mnuC"), QStringLiteral("y"), QStringLiteral("miC"));
    EXPECT_EQ(menu->band()->tool(QStringLiteral("mnuC"))->subBand()->toolCount(), 1);
}

TEST_F(ZelvanMenuTest, ScriptBuildsItsMenuAndItsToolsDispatchToIt)
{
    ScriptProject* script = documentScript();
    script->addModule(QStringLiteral("Build"), QStringLiteral("function Run() {\n"
                                                              "  var m = ThisDocument.Menu();\n"
                                                              "  m.AddParent('&Analysis', 'mnuAnalysis');\n"
                                                              "  m.AddChild('mnuAnalysis', '&Fit', 'miFit');\n"
                                                              "}\n"));
    script->run(QStringLiteral("Build"), QStringLiteral("Run"));
    BandTool* fit = frame().bands()->tool(QStringLiteral("miFit"));
    ASSERT_NE(fit, nullptr);

    // The standard project does not handle the tool: the document takes a snapshot and its script gets it.
    setStandardModule(QStringLiteral("ZelvanStandardCommands"), QStringLiteral("function StandardMenuHandler(n) { return false; }"));
    // The standard handler returns false, so the document takes one undo snapshot and its
    // MenuHandler appends "miFit;".
    fit->action()->trigger();
    EXPECT_EQ(doc->undoSnapshots(), 1);
    EXPECT_EQ(doc->AnalysisTag(), QStringLiteral("miFit;"));

    // Only True stops it.
    setStandardModule(QStringLiteral("ZelvanStandardCommands"), QStringLiteral("function StandardMenuHandler(n) { return true; }"));
    fit->action()->trigger();
    // With the standard handler returning true, no snapshot is taken and the document's script is
    // not called, so the tag stays as it was.
    EXPECT_EQ(doc->AnalysisTag(), QStringLiteral("miFit;"));
    EXPECT_EQ(doc->undoSnapshots(), 1);
}

} // namespace

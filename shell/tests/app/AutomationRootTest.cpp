#include "AppTestFixture.h"
#include "Application.h"
#include "Document.h"
#include "Documents.h"
#include "ScriptHost.h"
#include "StandInDocument.h"
#include "ZelvanMenu.h"
#include "frmAskSaveChanges.h"

#include <QLabel>
#include <QMdiArea>
#include <QPushButton>

namespace {

class AutomationRootTest : public AppTest
{
protected:
    // The base SetUp must run first: it makes the folders, the settings store and the message
    // responders that startup uses; a failed ASSERT here keeps gtest from running the test body.
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(start());
        // The shell exists only after start(), so the root object is taken here and kept for the
        // tests to compare against.
        app = shell->application();
    }

    StandInDocument* open(const QString& name)
    {
        // dataFile writes a one-line tab-separated file into the test's own folder; qobject_cast
        // gives nullptr if the window made is not a StandInDocument.
        return qobject_cast<StandInDocument*>(frame().InternalOpen(dataFile(name), true));
    }

    // Runs a line of script in the standard global project and gives its value.
    QVariant eval(const QString& expression)
    {
        // The expression is pasted unescaped into a function body, so it must be a complete script
        // expression: eval("Name") makes the module "function Value() { return Name; }".
        setStandardModule(QStringLiteral("Probe"), QStringLiteral("function Value() { return ") + expression +
                                                       QStringLiteral("; }"));
        return standardProject().run(QStringLiteral("Probe"), QStringLiteral("Value"));
    }

    // Null until SetUp has started the program.
    Application* app = nullptr;
};

TEST_F(AutomationRootTest, ScriptsSeeTheRealApplication)
{
    // Bare names such as Name and ApplicationDataPath resolve because the host's root object is
    // this same Application.
    EXPECT_EQ(shell->host().rootObject(), app);
    EXPECT_EQ(eval(QStringLiteral("Application.Name")).toString(), QStringLiteral("ZelvanOrvalis"));
    EXPECT_EQ(eval(QStringLiteral("Name")).toString(), QStringLiteral("ZelvanOrvalis"));
    EXPECT_EQ(eval(QStringLiteral("ApplicationDataPath")).toString(), appData);
    EXPECT_EQ(eval(QStringLiteral("QCMode")), QVariant(false)); // started without a QC command line
    EXPECT_EQ(eval(QStringLiteral("Application.Documents().Count")).toInt(), 0);
    // The tag's part from '!' on is cut away: "/d/a.dta!Table1" gives "/d/a.dta".
    EXPECT_EQ(eval(QStringLiteral("FileNameFromTag('/d/a.dta!Table1')")).toString(), QStringLiteral("/d/a.dta"));
    // With no document open, ActiveDocument gives null while ActiveDoc() throws to the script.
    EXPECT_FALSE(eval(QStringLiteral("ActiveDocument")).value<QObject*>());
    EXPECT_THROW(eval(QStringLiteral("ActiveDoc()")), AutomationError);
}

// CreateObject of the Application's ProgID gives the running program's root object, which stays the
// program's after the script let go of it.
TEST_F(AutomationRootTest, CreatingTheApplicationGivesTheRunningOne)
{
    EXPECT_TRUE(eval(QStringLiteral("CreateObject('ZelvanOrvalis.Application') === Application")).toBool());
    EXPECT_TRUE(eval(QStringLiteral("CreateObject('ZelvanOrvalis.Application.1').Name === 'ZelvanOrvalis'")).toBool());
    // Collecting garbage and then delivering deferred deletes flushes any deleteLater the release
    // queued, so a root object that was wrongly deleted would already be gone at the next check.
    shell->host().engine()->collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(Application::current(), app);
    EXPECT_EQ(eval(QStringLiteral("Application.Name")).toString(), QStringLiteral("ZelvanOrvalis"));
}

TEST_F(AutomationRootTest, DocumentsListEachDocumentOnce)
{
    StandInDocument* a = open(QStringLiteral("a.dta"));
    StandInDocument* b = open(QStringLiteral("b.dta"));
    Documents& docs = shell->documents();
    ASSERT_EQ(docs.size(), 2);
    // A reload appends the document again in the window; it stays listed once.
    a->InternalReload();
    EXPECT_EQ(docs.size(), 2);
    // Item by number counts from 1, so 0 and 3 are out of range for two documents and throw, while
    // an unknown caption gives null.
    EXPECT_EQ(docs.Item(1), a->QuarroDoc());
    EXPECT_EQ(docs.Item(QStringLiteral("b.dta")), b->QuarroDoc());
    EXPECT_EQ(docs.Item(QStringLiteral("B.dta")), nullptr) << "captions compare exactly";
    EXPECT_EQ(docs.Item(QStringLiteral("none")), nullptr);
    EXPECT_THROW(docs.Item(3), AutomationError);
    EXPECT_THROW(docs.Item(0), AutomationError);
    // Closing a window drops its document from the list and moves the next one up to number 1.
    frame().closeDocumentWindow(a);
    EXPECT_EQ(docs.size(), 1);
    EXPECT_EQ(docs.Item(1), b->QuarroDoc());
}

TEST_F(AutomationRootTest, DocumentHandsItsMembersToTheWindow)
{
    StandInDocument* a = open(QStringLiteral("a.dta"));
    Document* d = a->QuarroDoc();
    EXPECT_EQ(d->Name(), QStringLiteral("a.dta"));
    EXPECT_EQ(d->Path(), d->Name());
    d->setCaption(QStringLiteral("Run A"));
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Run A"));
    d->setAnalysisTag(QStringLiteral("CV"));
    EXPECT_EQ(a->AnalysisTag(), QStringLiteral("CV"));
    d->setNotify(QStringLiteral("Fitting"));
    EXPECT_EQ(d->Notify(), QStringLiteral("Fitting"));
    EXPECT_EQ(d->Menu(), static_cast<QObject*>(a->Menu()));
    EXPECT_THROW(d->Objects(), AutomationError) << "a member the window lacks reaches the script as an error";
    // ActiveDocument.Name gives the caption set above, so the name a script sees follows the
    // caption.
    EXPECT_EQ(eval(QStringLiteral("ActiveDocument.Name")).toString(), QStringLiteral("Run A"));
}

TEST_F(AutomationRootTest, FileOpenAndFileNewGiveDocuments)
{
    // A missing file yields null without any message, so a script can test the result itself.
    EXPECT_EQ(app->FileOpen(dir.filePath(QStringLiteral("missing.dta"))), nullptr);
    EXPECT_TRUE(messages.empty()) << "errors are not shown";
    const QString a = dataFile(QStringLiteral("a.dta"));
    QObject* doc = app->FileOpen(a);
    ASSERT_NE(doc, nullptr);
    // Opening a file that is already open gives back its existing document rather than a second
    // one.
    EXPECT_EQ(app->FileOpen(a), doc);
    QObject* fresh = app->FileNew();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(shell->documents().size(), 2);
    EXPECT_EQ(app->ActiveDocument(), fresh);
    app->FileClose(doc);
    EXPECT_EQ(frame().documentWindows().size(), 1);
}

TEST_F(AutomationRootTest, FileOverlayRunsTheTargetDocumentsOwnScript)
{
    StandInDocument* target = open(QStringLiteral("target.dta"));
    StandInDocument* other = open(QStringLiteral("other.dta"));
    for (StandInDocument* doc : {target, other})
        giveScript(doc, QStringLiteral("function MenuHandler(name, files = null) {\n"
                                       "  ThisDocument.AnalysisTag = name + ':' + files.join(',');\n"
                                       "}\n"));
    // Both documents carry the same MenuHandler and other is in front, so a tag on target alone
    // shows the call went to the target's own script, with the name "miFileOverlay" and the paths
    // joined by commas.
    ASSERT_EQ(frame().activeDocumentWindow(), other);
    EXPECT_TRUE(app->FileOverlay(target->QuarroDoc(), {QStringLiteral("/d/x.dta"), QStringLiteral("/d/y.dta")}));
    EXPECT_EQ(target->AnalysisTag(), QStringLiteral("miFileOverlay:/d/x.dta,/d/y.dta"));
    EXPECT_EQ(other->AnalysisTag(), QString());
    EXPECT_EQ(frame().activeDocumentWindow(), target) << "the target comes to the front";
}

TEST_F(AutomationRootTest, FileOverlayOfAnUnknownOrScriptlessDocumentFails)
{
    // A Document that belongs to no window fails without a message; a listed document without a
    // script fails with one message.
    Document stranger;
    EXPECT_FALSE(app->FileOverlay(&stranger, {}));
    EXPECT_TRUE(messages.empty());
    StandInDocument* doc = open(QStringLiteral("a.dta"));
    EXPECT_FALSE(app->FileOverlay(doc->QuarroDoc(), {}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("This script does not handle overlaid files."));
    EXPECT_EQ(messages[0].title, QStringLiteral("Overlay routine unavailable..."));
}

TEST_F(AutomationRootTest, ArrangeWithoutAnArgumentTilesHorizontally)
{
    open(QStringLiteral("a.dta"));
    open(QStringLiteral("b.dta"));
    // With two windows in an 800 by 600 frame, horizontal tiling gives each the viewport's full
    // width, stacked one above the other.
    frame().resize(800, 600);
    app->Arrange();
    const auto subs = frame().mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 2);
    EXPECT_EQ(subs[0]->width(), frame().mdiArea()->viewport()->width());
    EXPECT_EQ(subs[1]->width(), subs[0]->width());
    EXPECT_LT(subs[0]->y(), subs[1]->y());
    // Only that the call returns is checked; no layout is asserted.
    app->Arrange(7); // anything else does nothing
}

TEST_F(AutomationRootTest, SaveQuestionDialogAnswersCancelUntilAButtonIsChosen)
{
    frmAskSaveChanges form;
    EXPECT_EQ(form.Answer, frmAskSaveChanges::Cancel);
    form.reject();
    EXPECT_EQ(form.Answer, frmAskSaveChanges::Cancel);
    EXPECT_EQ(frmAskSaveChanges::question(QStringLiteral("run.ZData")), QStringLiteral("Save changes to \"run.ZData\"?"));
    EXPECT_EQ(frmAskSaveChanges::question({}), QStringLiteral("Save changes to untitled document?"));
    const QList<QPushButton*> buttons = form.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 4);
    // Of the four buttons the third sets NoToAll; before any click, and after reject, the answer
    // stays Cancel.
    buttons[2]->click();
    EXPECT_EQ(form.Answer, frmAskSaveChanges::NoToAll);
}

} // namespace

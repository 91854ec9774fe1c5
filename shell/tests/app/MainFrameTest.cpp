/*
 * Tests the shell's main window through the AppTest fixture: each test starts the application,
 * then drives the window by tool clicks, command-line opens, status calls and simulated key
 * presses and mouse clicks. Dialogs are answered in advance through chosenFiles, saveAnswer and
 * the frmMultiSelect responder. What the window did is read back from messages, questions,
 * requests, the open document windows, recent files and widget geometry. Script behaviour is set
 * per test by replacing the ZelvanStandardCommands module of the global project or by giving a
 * document its own script. A closing test without the fixture checks WindowPlacement::place
 * against two screens.
 */
#include "AppTestFixture.h"
#include "Application.h"
#include "BandHost.h"
#include "DocumentWindow.h"
#include "HelpWindow.h"
#include "OptionsGeneral.h"
#include "StandInDocument.h"
#include "StatusPanel.h"
#include "WholeTextBox.h"
#include "WindowPlacement.h"
#include "ZelvanMenu.h"
#include "ZelvanOptions.h"
#include "cMRUFileList.h"

#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QApplication>
#include <QPushButton>
#include <QLineEdit>
#include <QTimer>
#include <QSet>
#include <QPrinterInfo>
#include <QTest>
#include <QProgressBar>
#include <QLabel>
#include "Document.h"
#include "ScriptHost.h"

namespace {

// Every test here starts the application in SetUp; the ASSERT there ends the test at once if the
// start fails.
class MainFrameTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(start());
    }

    // qobject_cast yields null both when the open fails and when the window is not a
    // StandInDocument, so callers check for null where it matters.
    StandInDocument* open(const QString& path)
    {
        return qobject_cast<StandInDocument*>(frame().InternalOpen(path, true));
    }

    // A script project for a document: Main.MenuHandler writes its arguments into the analysis tag.
    ScriptProject* scriptFor(StandInDocument* doc, bool withHandler = true)
    {
        // The handler writes the command name, then ':' and the comma-joined files if any were
        // passed. For example, "miFileOverlay" with [a, c] gives "miFileOverlay:a,c", and a call
        // without files gives just the name. With withHandler false the source is empty, so the
        // document has a script but no MenuHandler.
        return giveScript(doc, withHandler ? QStringLiteral("function MenuHandler(name, files = null) {\n"
                                                            "  ThisDocument.AnalysisTag = name + (files ? ':' + files.join(',') : '');\n"
                                                            "}\n")
                                           : QString());
    }

    bool enabled(const QString& tool) { return frame().bands()->tool(tool)->isEnabled(); }

    // A key pressed as a user presses it: to the window that has the keyboard (or the open popup's, which has
    // taken it), whence the application hands it on.
    static void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWindow* window = QGuiApplication::focusWindow();
        if (!window && QApplication::activePopupWidget())
            window = QApplication::activePopupWidget()->windowHandle();
        // Neither a focus window nor a popup means the key would reach no one, so the test stops
        // here instead of passing silently.
        ASSERT_NE(window, nullptr);
        QTest::keyClick(window, key, modifiers);
    }

    // A click of the left button at this point of a widget, given to its window as the window system gives it.
    static void click(QWidget* widget, QPoint at)
    {
        // The event goes to the top-level window's handle, which takes window coordinates, so the
        // widget point is mapped to that window first.
        QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, widget->mapTo(widget->window(), at));
    }
};

struct OfferCase
{
    // Also the suffix of each generated test name, so each must be unique and made only of
    // letters.
    const char* name;
    const char* source; // the module ZelvanStandardCommands
    // True when the global project takes the command over and no open dialog may be requested.
    bool handled;
};

class FileOpenOffer : public MainFrameTest, public ::testing::WithParamInterface<OfferCase>
{
};

TEST_P(FileOpenOffer, TakesOverOnlyWhenAValueComesBack)
{
    // The whole module is replaced by the case's source before File Open is clicked; an empty
    // requests list means the open dialog was never asked for.
    setStandardModule(QStringLiteral("ZelvanStandardCommands"), QString::fromUtf8(GetParam().source));
    frame().ToolClick(QStringLiteral("miFileOpen"));
    EXPECT_EQ(requests.empty(), GetParam().handled) << "the open dialog is shown only when not handled";
}

// Zero, false and text all count as handled, so it is the presence of a returned value that
// matters, not its truth. No value, a missing FileOpen, an exception or a FileOpen that takes a
// parameter each leave the command to the window.
const OfferCase offerCases[] = {
    {"ReturnsZero", "function FileOpen() { return 0; }", true},
    {"ReturnsFalse", "function FileOpen() { return false; }", true},
    {"ReturnsText", "function FileOpen() { return 'mine'; }", true},
    {"ReturnsNothing", "function FileOpen() { }", false},
    {"Missing", "function FileSave() { return 1; }", false},
    {"Fails", "function FileOpen() { throw new Error('no'); }", false},
    {"NeedsArguments", "function FileOpen(a) { return 1; }", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, FileOpenOffer, ::testing::ValuesIn(offerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainFrameTest, AFileCommandOfferedToTheGlobalProjectRunsWithTheRunSwitchOff)
{
    setStandardModule(QStringLiteral("ZelvanStandardCommands"), QStringLiteral("function FileOpen() { return 1; }"));
    std::vector<bool> switched;
    // Records each change of the script host's run switch in order; the expected {false, true}
    // means it goes off for the call and comes back on after it.
    QObject::connect(&shell->host(), &ScriptHost::runEnabledChanged, [&switched](bool on) { switched.push_back(on); });
    frame().ToolClick(QStringLiteral("miFileOpen"));
    EXPECT_EQ(switched, (std::vector<bool>{false, true}));
    EXPECT_TRUE(requests.empty()); // handled by the global project
}

TEST_F(MainFrameTest, DocumentToolsFollowTheOpenDocuments)
{
    // With no document open, every document tool starts disabled.
    for (const QString& t : MainFrame::documentTools())
        EXPECT_FALSE(enabled(t)) << t.toStdString();
    // Undo is enabled before the document opens, so the last check shows that closing the last
    // document leaves it as it was.
    frame().bands()->tool(QStringLiteral("miFileUndo"))->setEnabled(true);
    StandInDocument* doc = open(dataFile(QStringLiteral("a.dta")));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(frame().NumChildren, 1);
    // The tool bar is refreshed explicitly after the open, before the tools are read.
    frame().UpdateToolBar();
    for (const QString& t : MainFrame::documentTools())
        EXPECT_TRUE(enabled(t)) << t.toStdString();
    frame().closeDocumentWindow(doc);
    EXPECT_EQ(frame().NumChildren, 0);
    for (const QString& t : MainFrame::documentTools())
        EXPECT_FALSE(enabled(t)) << t.toStdString();
    EXPECT_TRUE(enabled(QStringLiteral("miFileUndo"))) << "undo stays as the document left it";
}

TEST_F(MainFrameTest, FileOpenOfAnOpenFileFocusesItsWindow)
{
    const QString a = dataFile(QStringLiteral("a.dta"));
    const QString b = dataFile(QStringLiteral("b.dta"));
    // One list per open dialog, in order: a, then b, then a again. The third open finds a already
    // open and only activates it, so two windows remain. Recent files hold a first, as the newest,
    // and b second.
    chosenFiles = {{a}, {b}, {a}};
    frame().ToolClick(QStringLiteral("miFileOpen"));
    frame().ToolClick(QStringLiteral("miFileOpen"));
    frame().ToolClick(QStringLiteral("miFileOpen"));
    EXPECT_EQ(frame().documentWindows().size(), 2);
    EXPECT_EQ(frame().activeDocumentWindow()->TheFileName(), a);
    EXPECT_EQ(frame().recentFiles().file(1), a);
    EXPECT_EQ(frame().recentFiles().file(2), b);
    // The first recent-file entry holds its position as text; with two files the third entry is
    // hidden and the separator shown.
    EXPECT_EQ(frame().bands()->tool(QStringLiteral("miFMRU1"))->tag().toString(), QStringLiteral("1"));
    EXPECT_TRUE(frame().bands()->tool(QStringLiteral("miFMRU2"))->isVisible());
    EXPECT_FALSE(frame().bands()->tool(QStringLiteral("miFMRU3"))->isVisible());
    EXPECT_TRUE(frame().bands()->tool(QStringLiteral("miFMRUSep"))->isVisible());
}

TEST_F(MainFrameTest, OverlayOfSeveralFilesHandsTheOthersToTheScriptInOrder)
{
    const QString a = dataFile(QStringLiteral("a.dta"));
    const QString b = dataFile(QStringLiteral("b.dta"));
    const QString c = dataFile(QStringLiteral("c.dta"));
    chosenFiles = {{a, b, c}};
    QStringList shownNames;
    // The dialog receives bare file names. The choice is overlay with primary 1, which is b, the
    // second of a, b, c, so the index counts from zero.
    frmMultiSelect::setResponder([&](const QStringList& names) {
        shownNames = names;
        frmMultiSelect::Choice choice;
        choice.WasCanceled = false;
        choice.overlay = true;
        choice.primary = 1;
        return choice;
    });
    // The document's script is there as soon as it opens.
    frame().setDocumentFactory([this](MainFrame& f) -> DocumentWindow* {
        auto* doc = new StandInDocument(f, *shell);
        scriptFor(doc);
        return doc;
    });
    frame().ToolClick(QStringLiteral("miFileOpen"));
    EXPECT_EQ(shownNames, (QStringList{QStringLiteral("a.dta"), QStringLiteral("b.dta"), QStringLiteral("c.dta")}));
    ASSERT_EQ(frame().documentWindows().size(), 1);
    auto* doc = qobject_cast<StandInDocument*>(frame().documentWindows().first());
    EXPECT_EQ(doc->TheFileName(), b);
    EXPECT_EQ(doc->AnalysisTag(), QStringLiteral("miFileOverlay:") + a + QLatin1Char(',') + c);
    EXPECT_EQ(frame().recentFiles().file(1), b);
}

TEST_F(MainFrameTest, OverlayWhosePrimaryFailsStops)
{
    const QString a = dataFile(QStringLiteral("a.dta"));
    chosenFiles = {{a, dir.filePath(QStringLiteral("missing.dta"))}};
    // Overlay with the second, missing file as primary: no window opens, not even the readable a,
    // and the failure is reported.
    frmMultiSelect::setResponder([](const QStringList&) {
        return frmMultiSelect::Choice{false, true, 1};
    });
    frame().ToolClick(QStringLiteral("miFileOpen"));
    EXPECT_TRUE(frame().documentWindows().isEmpty());
    EXPECT_TRUE(messageShown(QStringLiteral("Cannot continue with operation because primary file was unable to be opened.")));
}

TEST_F(MainFrameTest, SeveralFilesOpenSeparately)
{
    chosenFiles = {{dataFile(QStringLiteral("a.dta")), dataFile(QStringLiteral("b.dta"))}};
    // Overlay off: each chosen file gets a window of its own.
    frmMultiSelect::setResponder([](const QStringList&) { return frmMultiSelect::Choice{false, false, 0}; });
    frame().ToolClick(QStringLiteral("miFileOpen"));
    EXPECT_EQ(frame().documentWindows().size(), 2);
}

TEST_F(MainFrameTest, FileOverlaySnapshotsThenRunsTheDocumentScript)
{
    StandInDocument* doc = open(dataFile(QStringLiteral("a.dta")));
    scriptFor(doc);
    // Phase one: the global project handles FileOverlay, yet the document still takes its undo
    // snapshot first, and its own script is not called, so the tag stays empty.
    setStandardModule(QStringLiteral("ZelvanStandardCommands"), QStringLiteral("function FileOverlay() { return 1; }"));
    frame().ToolClick(QStringLiteral("miFileOverlay"));
    EXPECT_EQ(doc->undoSnapshots(), 1) << "the snapshot comes first, also when the global project handles it";
    EXPECT_EQ(doc->AnalysisTag(), QString());

    // With the module emptied no global FileOverlay exists, so the document's MenuHandler runs,
    // with the command name alone.
    setStandardModule(QStringLiteral("ZelvanStandardCommands"), QString());
    frame().ToolClick(QStringLiteral("miFileOverlay"));
    EXPECT_EQ(doc->AnalysisTag(), QStringLiteral("miFileOverlay"));

    // A script without MenuHandler cannot take the overlay and the window says so.
    scriptFor(doc, false);
    frame().ToolClick(QStringLiteral("miFileOverlay"));
    EXPECT_TRUE(messageShown(QStringLiteral("This script does not handle overlaid files.")));
}

TEST_F(MainFrameTest, PrintingWithoutAPrinterShowsOnlyThePrinterMessage)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this system has a printer";
    // If FilePrintTabs ran it would change PathZdata. The last check shows it did not, so the
    // printer check comes before the command is offered to the global project. Each of the two
    // print commands gives exactly one message.
    setStandardModule(QStringLiteral("ZelvanStandardCommands"),
                      QStringLiteral("function FilePrintTabs() { Application.Options().General().PathZdata = 'asked'; return 1; }"));
    open(dataFile(QStringLiteral("a.dta")));
    frame().ToolClick(QStringLiteral("miFilePrint"));
    frame().ToolClick(QStringLiteral("miFilePrintTabs"));
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages) {
        EXPECT_EQ(m.text, QStringLiteral("There are no printers installed on your system."));
        EXPECT_EQ(m.title, QStringLiteral("Unable to print..."));
    }
    EXPECT_NE(shell->application()->options().General()->PathZdata(), QStringLiteral("asked"));
}

TEST_F(MainFrameTest, CommandLinePathsAreTriedWhereTheyBelong)
{
    const QString raw = dir.filePath(QStringLiteral("raw"));
    const QString optionsRaw = dir.filePath(QStringLiteral("optionsraw"));
    QDir().mkpath(raw);
    QDir().mkpath(optionsRaw);
    // Two candidate folders: the window's current raw-data folder and the options' raw-data path.
    frame().m_InitRawDir = raw;
    shell->application()->options().General()->setPathRawData(optionsRaw);

    // A bare name: the current raw-data folder first, then the options' folder.
    dataFile(QStringLiteral("bare.dta"), optionsRaw);
    frame().OpenFromCommandLine(QStringLiteral("bare.dta"));
    ASSERT_EQ(frame().documentWindows().size(), 1);
    EXPECT_EQ(frame().documentWindows().first()->TheFileName(), optionsRaw + QStringLiteral("/bare.dta"));
    EXPECT_TRUE(messages.empty()) << "the name is opened once, from the folder that holds it";

    // A bare name found in neither folder is reported once.
    messages.clear();
    // Missing from both folders, so one message and no new window, not one per folder tried.
    frame().OpenFromCommandLine(QStringLiteral("absent.dta"));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(frame().documentWindows().size(), 1);

    // A full path that does not exist is tried once, not glued to a folder.
    messages.clear();
    // A full path is used as given; its one failure gives one message.
    frame().OpenFromCommandLine(dir.filePath(QStringLiteral("nowhere/x.dta")));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(frame().documentWindows().size(), 1);
}

// Linux file names differ in letter case: two such files are two documents; the same file is found again.
TEST_F(MainFrameTest, AnOpenDocumentIsFoundByItsExactName)
{
    // Two files whose names differ only in letter case; on this file system they are distinct, so
    // they get two windows, and opening the lower-case name again returns its existing window.
    const QString lower = dataFile(QStringLiteral("run.dta"));
    const QString upper = dataFile(QStringLiteral("RUN.dta"));
    DocumentWindow* first = frame().InternalOpen(lower, true);
    ASSERT_NE(first, nullptr);
    DocumentWindow* second = frame().InternalOpen(upper, true);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(frame().InternalOpen(lower, true), first);
    EXPECT_EQ(frame().documentWindows().size(), 2);
}

TEST_F(MainFrameTest, AScriptPathOpensInTheEditorAndLeavesRecentFiles)
{
    // The extension in mixed letter case still marks the path as a script, so no document window
    // opens and recent files stay empty even though the file is missing.
    frame().OpenFromCommandLine(dir.filePath(QStringLiteral("missing.zScRiPt")));
    EXPECT_TRUE(frame().documentWindows().isEmpty());
    EXPECT_EQ(frame().recentFiles().FileCount(), 0);
}

TEST_F(MainFrameTest, StatusShowsAndHidesTheProgressPanel)
{
    // While loading, the status is 1400 / 12 = 116 pixels wide and the progress panel 2090 / 12 =
    // 174. Without progress the status takes their sum, 3490 / 12 = 290. Ending the status also
    // resets the bar from 40 to 0.
    frame().SetStatus(true, QStringLiteral("Loading Data File"));
    EXPECT_EQ(frame().m_ToolStatus->caption(), QStringLiteral("Loading Data File"));
    EXPECT_TRUE(frame().m_ToolProgress->isVisible());
    EXPECT_EQ(frame().m_ToolStatus->width(), 1400 / 12);
    EXPECT_EQ(frame().m_ToolProgress->width(), 2090 / 12);
    frame().progressBar()->setValue(40);
    frame().SetStatus(false, QStringLiteral("Ready"));
    EXPECT_FALSE(frame().m_ToolProgress->isVisible());
    EXPECT_EQ(frame().m_ToolStatus->width(), 3490 / 12);
    EXPECT_EQ(frame().progressBar()->value(), 0);
}

TEST_F(MainFrameTest, AnalysisSummaryShowsWholeInTheStatusBar)
{
    // The test screen is 800 pixels wide: the window's first-run share of it still leaves the status text
    // more than its least width.
    frame().setGeometry(WindowPlacement::place(std::nullopt, {QRect(0, 0, 800, 800)}));
    frame().show();
    const QString summary = QStringLiteral("Polarization Resistance: Rp = 2050 ohm, Icorr = 12.7 uA/cm2");
    frame().SetStatus(false, summary);
    // Lets the layout settle so the widths read below are the laid-out ones.
    QCoreApplication::processEvents();

    const StatusPanel* status = frame().m_ToolStatus;
    // The panel right of the status text; a gap under 32 pixels shows that the text stretches up
    // to it.
    const QWidget* column = frame().bands()->statusPanel(QStringLiteral("sbPos1"))->widget();
    EXPECT_EQ(status->caption(), summary);
    EXPECT_FALSE(status->isCaptionElided());
    EXPECT_GE(status->widget()->width(), status->widget()->fontMetrics().horizontalAdvance(summary));
    EXPECT_GT(status->widget()->width(), 3490 / 12) << "the text takes the free part of the bar";
    EXPECT_LT(column->geometry().left() - status->widget()->geometry().right(), 32);

    // While a file loads the progress panel takes its room from the text; what no longer fits one line wraps onto
    // a second (the bar as high as the lines need), read whole without a tool tip.
    const QLabel* label = status->widget()->findChild<QLabel*>();
    // Line spacing and the one-line height are kept to compare with the two- and three-line
    // layouts later.
    const int line = label->fontMetrics().lineSpacing(), oneLine = label->height();
    const QString loading = summary + QStringLiteral(", Ecorr = -0.4125 V, Beta a = 0.120 V/decade");
    frame().SetStatus(true, loading);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame().m_ToolProgress->widget()->isVisible());
    // Asserted so that the wrap is really exercised: the loading text must be wider than the
    // label.
    ASSERT_GT(label->fontMetrics().horizontalAdvance(loading), label->contentsRect().width());
    EXPECT_FALSE(status->isCaptionElided());
    EXPECT_TRUE(label->toolTip().isEmpty());
    EXPECT_GE(label->contentsRect().height(), 2 * line) << "room for both lines";
    EXPECT_EQ(status->caption(), loading);
    const int twoLines = label->height();

    // A text longer than three lines is cut short in the third and offered whole as the tool tip; a short one
    // takes one line again.
    QString fit = QStringLiteral("Fit Circuit: RandlesCpeWarburg.MDL (Simplex, then Levenberg-Marquardt)");
    // Grows the text until it is at least four window widths wide, which cannot fit in three lines
    // of a label narrower than the window. Each added part uses the current length, so no two
    // parts repeat.
    while (label->fontMetrics().horizontalAdvance(fit) < 4 * frame().width())
        fit += QStringLiteral(", R%1 = %2 ohm").arg(fit.size()).arg(1000 + fit.size());
    frame().SetStatus(false, fit);
    QCoreApplication::processEvents();
    EXPECT_TRUE(status->isCaptionElided());
    EXPECT_EQ(label->toolTip(), fit);
    EXPECT_EQ(status->caption(), fit);
    EXPECT_GE(label->contentsRect().height(), 3 * line) << "room for three lines";
    EXPECT_LT(label->contentsRect().height(), 4 * line) << "no more than three";
    // a click shows it whole, wrapped, above the bar
    click(const_cast<QLabel*>(label), label->rect().center());
    // A QPointer turns null when the box is deleted, which is how its closing is checked.
    const QPointer<WholeTextBox> whole = label->findChild<WholeTextBox*>(QStringLiteral("wholeCaption"));
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->isVisible());
    EXPECT_EQ(whole->text(), fit);
    EXPECT_FALSE(whole->view()->verticalScrollBar()->isVisible()) << "the whole text shows";
    EXPECT_LT(whole->view()->viewport()->height() - whole->view()->document()->size().height(), line)
        << "the box no higher than its text";
    EXPECT_LT(whole->mapToGlobal(QPoint(0, 0)).y(), label->mapToGlobal(QPoint(0, 0)).y()) << "above the bar";
    // Escape, pressed as a user does (the key goes to the window that has the keyboard), closes it
    pressKey(Qt::Key_Escape);
    // Runs pending deferred deletions, after which the closed box must be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(whole);
    frame().SetStatus(false, summary);
    QCoreApplication::processEvents();
    // The short summary brings the label back to one line, lower than the two-line layout.
    EXPECT_LE(label->height(), oneLine);
    EXPECT_LT(label->height(), twoLines);
    EXPECT_FALSE(status->isCaptionElided());
}

// The box with the status's whole text closes on Escape and on a press anywhere outside it, whether the main window
// was active or another window was; that press is spent on closing it (the menu title, tab or caption under it is
// not clicked: no menu opens, the tab stays, the box does not open again). A press inside selects text instead, which
// Ctrl+C copies.
enum class BoxAction { Escape, OnFileMenu, OnCaption, OnOtherWindowsTab, DragInside };
// One case of the loop below: whether the main window or the other window is active before the box
// opens, and what closes or keeps it.
struct BoxCase
{
    const char* name;
    bool windowActive;
    BoxAction action;
};

// Each case activates one window, opens the box by clicking the elided caption, and checks that
// the box is the active popup and holds the keyboard focus. It then acts and checks that the box
// is gone, no popup or menu is open and the tab under any click is unchanged.
TEST_F(MainFrameTest, WholeStatusBoxClosesOnEscapeAndOnAClickOutsideOnly)
{
    frame().setGeometry(WindowPlacement::place(std::nullopt, {QRect(0, 0, 800, 800)}));
    frame().show();
    QString fit = QStringLiteral("Tafel Fit: Ecorr = -0.6200 V, Icorr = 8.477e-6 A");
    // Same growth as above, so the caption is elided and a click opens the whole-text box.
    while (frame().fontMetrics().horizontalAdvance(fit) < 4 * frame().width())
        fit += QStringLiteral(", pit %1 at +150 mV").arg(fit.size());
    frame().SetStatus(false, fit);
    QLabel* caption = frame().m_ToolStatus->widget()->findChild<QLabel*>();
    ASSERT_TRUE(frame().m_ToolStatus->isCaptionElided());
    auto* menus = frame().findChild<QMenuBar*>();
    ASSERT_NE(menus, nullptr);
    // The first menu-bar entry must be File, the target of the menu cases.
    QAction* file = menus->actions().value(0);
    ASSERT_TRUE(file && file->text() == QStringLiteral("&File"));
    // another window of the program, at the top of the screen clear of the box: two tabs, the first current
    QWidget other;
    auto* tabs = new QTabBar(&other);
    tabs->addTab(QStringLiteral("CURVE"));
    tabs->addTab(QStringLiteral("Results"));
    tabs->adjustSize();
    // The other window sits at the top of the screen, aligned with the main window's right side
    // and clear of the box.
    other.setGeometry(frame().geometry().right() - tabs->width(), 0, tabs->width(), tabs->height());
    other.show();

    const BoxCase cases[] = {
        {"Escape", true, BoxAction::Escape},
        {"Escape, another window active", false, BoxAction::Escape},
        {"click on File", true, BoxAction::OnFileMenu},
        {"click on File, another window active", false, BoxAction::OnFileMenu},
        {"click on the status line", true, BoxAction::OnCaption},
        {"click on another window's tab", true, BoxAction::OnOtherWindowsTab},
        {"click on the active other window's tab", false, BoxAction::OnOtherWindowsTab},
        {"drag inside", true, BoxAction::DragInside},
        {"drag inside, another window active", false, BoxAction::DragInside},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast gives both branches of the conditional one pointer type.
        QWidget* active = c.windowActive ? static_cast<QWidget*>(&frame()) : &other;
        active->activateWindow();
        // Activation is asynchronous, so the test waits until the window really is active before
        // opening the box.
        ASSERT_TRUE(QTest::qWaitForWindowActive(active));
        EXPECT_EQ(frame().isActiveWindow(), c.windowActive);
        click(caption, caption->rect().center());
        QPointer<WholeTextBox> box = caption->findChild<WholeTextBox*>();
        ASSERT_TRUE(box && box->isVisible());
        // The box is the active popup, which is why pressKey falls back to it when no window has
        // the keyboard.
        ASSERT_EQ(QApplication::activePopupWidget(), box.data());
        EXPECT_TRUE(box->isAncestorOf(QApplication::focusWidget())) << "the keys go to its text";
        switch (c.action) {
        case BoxAction::Escape:
            pressKey(Qt::Key_Escape);
            break;
        case BoxAction::OnFileMenu:
            click(menus, menus->actionGeometry(file).center());
            break;
        case BoxAction::OnCaption:
            // A second click on the caption must only close the box, not close it and open it
            // again.
            click(caption, caption->rect().center());
            break;
        case BoxAction::OnOtherWindowsTab:
            // Tab 1 is clicked; index 0 remaining current afterwards shows the press never reached
            // the tab bar.
            click(tabs, tabs->tabRect(1).center());
            break;
        case BoxAction::DragInside: {
            // from the first character into the second line, then Ctrl+C and Ctrl+A
            QWidget* text = box->view()->viewport();
            // Eight pixels into the text, mapped to the box, whose own window receives the events.
            const QPoint from = text->mapTo(box, QPoint(8, 8));
            // Half the width to the right and one line down, so the drag ends in the second line.
            const QPoint to = from + QPoint(text->width() / 2, text->fontMetrics().lineSpacing());
            QTest::mousePress(box->windowHandle(), Qt::LeftButton, {}, from);
            QTest::mouseMove(box->windowHandle(), to);
            QTest::mouseRelease(box->windowHandle(), Qt::LeftButton, {}, to);
            ASSERT_TRUE(box && box->isVisible()) << "a press inside keeps it open";
            const QString selected = box->view()->textCursor().selectedText();
            EXPECT_GT(selected.size(), 40) << "more than the first line";
            // The drag starts at the first character, so the selection is a prefix of the text.
            EXPECT_TRUE(fit.startsWith(selected)) << selected.toStdString();
            QGuiApplication::clipboard()->clear();
            pressKey(Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QGuiApplication::clipboard()->text(), selected);
            pressKey(Qt::Key_A, Qt::ControlModifier);
            // Ctrl+A selects the whole text, all of it and not just the shown part.
            EXPECT_EQ(box->view()->textCursor().selectedText(), fit);
            ASSERT_TRUE(box && box->isVisible());
            pressKey(Qt::Key_Escape);
            break;
        }
        }
        // Processes what the press posted, then runs deferred deletions, so a box that closed is
        // deleted before it is checked.
        QCoreApplication::processEvents(); // what the press may have posted on
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(box) << "closed";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu and no box open";
        EXPECT_TRUE(caption->findChildren<WholeTextBox*>().isEmpty());
        EXPECT_EQ(tabs->currentIndex(), 0) << "the tab under the click stays as it was";
    }
}

// A caption taller than the room above the bar (a summary of every cycle of a long record) shows in a box that ends
// at the top of the screen and scrolls, not one that runs off it.
TEST_F(MainFrameTest, WholeStatusBoxStaysOnTheScreen)
{
    frame().setGeometry(WindowPlacement::place(std::nullopt, {QRect(0, 0, 800, 800)}));
    frame().show();
    QString cycles = QStringLiteral("Cycling:");
    // 150 cycles give a caption far taller than the room above the status bar.
    for (int cycle = 1; cycle <= 150; ++cycle)
        cycles += QStringLiteral(" cycle %1 charge %2 mAh discharge %3 mAh;")
                      .arg(cycle)
                      .arg(1000 - cycle)
                      .arg(990 - cycle);
    frame().SetStatus(false, cycles);
    QCoreApplication::processEvents(); // the bar laid out with the caption's three lines
    QLabel* caption = frame().m_ToolStatus->widget()->findChild<QLabel*>();
    click(caption, caption->rect().center());
    const QPointer<WholeTextBox> box = caption->findChild<WholeTextBox*>();
    ASSERT_TRUE(box && box->isVisible());
    EXPECT_EQ(box->text(), cycles);
    // The box starts at the top of the available screen area, so the long text scrolls inside it.
    EXPECT_EQ(box->geometry().top(), caption->screen()->availableGeometry().top());
    // A QRect's bottom is its last row, so bottom + 1 is the row just below the box, which must be
    // the caption's first row.
    EXPECT_EQ(box->geometry().bottom() + 1, caption->mapToGlobal(QPoint(0, 0)).y()) << "just above the caption";
    EXPECT_TRUE(box->view()->verticalScrollBar()->isVisible());
    pressKey(Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box);
}

TEST_F(MainFrameTest, CloseAllWithNoToAllClosesEveryChangedDocument)
{
    // Three changed documents, and the save question is answered with No To All.
    for (const char* name : {"a.dta", "b.dta", "c.dta"})
        open(dataFile(QString::fromLatin1(name)))->setDirty(true);
    saveAnswer = frmAskSaveChanges::NoToAll;
    frame().ToolClick(QStringLiteral("miWindowCloseAll"));
    EXPECT_TRUE(frame().documentWindows().isEmpty());
    // One question in all; the Exiting and NoToAll flags are reset afterwards so they cannot
    // affect later closes.
    EXPECT_EQ(questions.size(), 1) << "after No To All the others close without asking";
    EXPECT_FALSE(frame().Exiting);
    EXPECT_FALSE(frame().NoToAll);
}

TEST_F(MainFrameTest, HelpOpensThePageAtTheContextTopic)
{
    // The path names a .chm file, yet the page shown is the .html page of the same name in the
    // Help folder, at the id's anchor.
    ASSERT_TRUE(frame().showHelp(MainFrame::helpFolder() + QStringLiteral("/ZelvanAnalysisHelp.chm"), 1001));
    EXPECT_EQ(HelpWindow::instance()->currentAnchor(), QStringLiteral("context-1001"));
    EXPECT_TRUE(HelpWindow::instance()->currentPage().endsWith(QStringLiteral("/Help/ZelvanAnalysisHelp.html")));
    // An id with no topic is reported with the id in parentheses.
    frame().contextHelp(QStringLiteral("mnuFile"), 424242);
    EXPECT_TRUE(messageShown(QStringLiteral("No help specified for this menu item. (424242)")));
}

// OK in the options dialog points the File Open and Save As dialogs at the folders chosen, at once.
TEST_F(MainFrameTest, OptionsOkMovesTheStartFoldersAtOnce)
{
    const QString raw = dir.filePath(QStringLiteral("raw elsewhere"));
    const QString saved = dir.filePath(QStringLiteral("saved elsewhere"));
    QDir().mkpath(raw);
    QDir().mkpath(saved);
    bool answered = false;
    // ToolClick blocks inside the modal options dialog; a zero timer fires in that dialog's event
    // loop, fills the two path fields found by object name and presses OK. answered shows the
    // dialog was really reached.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("pthRaw"))->setText(raw);
        dialog->findChild<QLineEdit*>(QStringLiteral("pthQuarro"))->setText(saved);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        answered = true;
    });
    frame().ToolClick(QStringLiteral("miToolsOptions"));
    ASSERT_TRUE(answered);
    // The start folders change on OK without a restart.
    EXPECT_EQ(frame().m_InitRawDir, raw);
    EXPECT_EQ(frame().m_InitQuarroDir, saved);
}

// Every tool of the main window names a help topic, and the staged help pages have each of them.
TEST_F(MainFrameTest, EveryToolsHelpTopicIsInTheHelpPages)
{
    // A set, so each id is looked up once. Id 0 is kept too: for it only the absence of a message
    // is checked, not an anchor.
    QSet<int> topics;
    for (BandTool* tool : frame().bands()->tools())
        if (tool->kind() != BandTool::Kind::Separator)
            topics.insert(tool->helpId());
    // More than 8 distinct ids, so the loop below covers a real share of the menus.
    EXPECT_GT(topics.size(), 8);
    for (const int topic : topics) {
        messages.clear();
        frame().contextHelp(QStringLiteral("mnuFile"), topic);
        EXPECT_TRUE(messages.empty()) << "no topic " << topic;
        if (topic != 0) {
            EXPECT_EQ(HelpWindow::instance()->currentAnchor(), QStringLiteral("context-%1").arg(topic));
        }
    }
}

TEST_F(MainFrameTest, ScriptMenuHelpFileWithoutAFolderIsLookedForInTheHelpFolder)
{
    StandInDocument* doc = open(dataFile(QStringLiteral("a.dta")));
    // A help file named without a folder, on a band made by AddParent, whose name is what
    // contextHelp receives.
    doc->Menu()->setHelpFile(QStringLiteral("ZelvanAnalysisHelp.html"));
    doc->Menu()->AddParent(QStringLiteral("A"), QStringLiteral("mnuA"));
    frame().contextHelp(doc->Menu()->band()->name(), 1002);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(HelpWindow::instance()->currentAnchor(), QStringLiteral("context-1002"));
}

TEST_F(MainFrameTest, FindFileLooksInTheScriptFolderThenTheGlobalProjects)
{
    const QString scripts = dir.filePath(QStringLiteral("scripts"));
    QDir().mkpath(scripts);
    shell->application()->options().General()->setPathZscript(scripts);
    dataFile(QStringLiteral("lib.ZScript"), scripts);
    // The backslashed folder is ignored and only the file name is sought, first in the script
    // folder and then under Global Projects in the application data folder. A name found in
    // neither gives an empty string.
    EXPECT_EQ(frame().Host_FindFile(QStringLiteral("C:\\old\\lib.ZScript")), scripts + QStringLiteral("/lib.ZScript"));
    EXPECT_EQ(frame().Host_FindFile(QStringLiteral("ZelvanOrvalis.pat")),
              appData + QStringLiteral("/Global Projects/ZelvanOrvalis.pat"));
    EXPECT_EQ(frame().Host_FindFile(QStringLiteral("/x/none.pat")), QString());
}

} // namespace

namespace {

TEST_F(MainFrameTest, F1OnAScriptMenuEntryShowsItsHelpTopic)
{
    StandInDocument* doc = open(dataFile(QStringLiteral("a.dta")));
    doc->Menu()->setHelpFile(QStringLiteral("ZelvanAnalysisHelp.html"));
    doc->Menu()->AddParent(QStringLiteral("&Analysis"), QStringLiteral("mnuAnalysis"));
    // A script menu entry with topic 1004. Its tool is then found through the main window's bands,
    // and F1 is sent to the open menu itself.
    doc->Menu()->AddChild(QStringLiteral("mnuAnalysis"), QStringLiteral("&Print"), QStringLiteral("miReport"), 1004);
    QMenu* menu = doc->Menu()->band()->tool(QStringLiteral("mnuAnalysis"))->subBand()->menu();
    ASSERT_NE(menu, nullptr);
    menu->popup(frame().mapToGlobal(QPoint(10, 10)));
    menu->setActiveAction(frame().bands()->tool(QStringLiteral("miReport"))->action());
    QTest::keyClick(menu, Qt::Key_F1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(HelpWindow::instance()->currentAnchor(), QStringLiteral("context-1004"));
    // Showing the help also closes the menu.
    EXPECT_FALSE(menu->isVisible());
}

} // namespace

namespace {

TEST_F(MainFrameTest, WindowMenuListsTheOpenWindows)
{
    open(dataFile(QStringLiteral("a.dta")));
    open(dataFile(QStringLiteral("b.dta")));
    Band* windowMenu = frame().bands()->band(QStringLiteral("mnuWindow"));
    // Two aboutToShow signals must not list the windows twice.
    for (int round = 0; round < 2; ++round) // a second opening lists them once
        emit windowMenu->menu()->aboutToShow();
    QStringList captions;
    for (BandTool* t : windowMenu->tools())
        if (t->name() == QLatin1String("miWindowList"))
            captions << t->caption();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("&1 a.dta"), QStringLiteral("&2 b.dta")}));
    // Triggering this entry must make a.dta the active document.
    windowMenu->tools().at(windowMenu->toolCount() - 2)->action()->trigger();
    EXPECT_EQ(frame().activeDocumentWindow()->windowTitle(), QStringLiteral("a.dta"));
}

} // namespace

// The main window's place: a first start takes most of the screen, centred; a stored place wins afterwards,
// unless it lies off every screen, when it comes back onto the first one.
TEST(WindowPlacement, FirstStartFillsMostOfTheScreenAndStoredPlacesWin)
{
    // Two screens side by side; the second starts where the first ends, at x = 1280.
    const QRect screen(0, 0, 1280, 900), second(1280, 0, 1920, 1080);
    // The first start takes 85 percent of each side, centred: 1280 gives 1088, left (1280 - 1088)
    // / 2 = 96; 900 gives 765, top 67 from 67.5. A place off every screen is centred on the first:
    // (1280 - 800) / 2 = 240, (900 - 600) / 2 = 150. One larger than that screen is cut to it. An
    // empty stored place counts as none.
    const struct
    {
        const char* name;
        std::optional<QRect> stored;
        QRect expected;
    } cases[] = {
        {"first start", std::nullopt, QRect(96, 67, 1088, 765)},
        {"stored on the screen", QRect(10, 20, 600, 400), QRect(10, 20, 600, 400)},
        {"stored on the second screen", QRect(1500, 100, 800, 600), QRect(1500, 100, 800, 600)},
        {"stored off every screen", QRect(5000, 3000, 800, 600), QRect(240, 150, 800, 600)},
        {"off every screen and larger", QRect(-4000, 0, 3000, 2000), QRect(0, 0, 1280, 900)},
        {"an empty stored place", QRect(10, 10, 0, 0), QRect(96, 67, 1088, 765)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowPlacement::place(c.stored, {screen, second}), c.expected) << c.name;
}

#include "QuarroDocFixture.h"
#include "AutomationError.h"
#include "BandHost.h"
#include "Document.h"
#include "Documents.h"
#include "MemberCall.h"
#include "PageQuadrant.h"
#include "PageSurface.h"
#include "QuarroDoc.h"
#include "StatusPanel.h"
#include "TestSupport.h"
#include "ZelvanFiles.h"
#include "ZelvanGrid.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanPage.h"
#include "ZelvanPages.h"

#include "ScriptHost.h"
#include "ScriptProject.h"

#include "Application.h"
#include "PdfPages.h"
#include "PrintPreviewForm.h"
#include "PrintSurface.h"
#include "Script.h"
#include "ZelvanScript.h"
#include "frmPrint.h"

#include <QAction>
#include <QFileInfo>
#include <QJSEngine>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <QMdiSubWindow>
#include <QPointer>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Lets a script force the collector between its statements.
class Collector : public QObject
{
    Q_OBJECT
public:
    explicit Collector(ScriptHost& host) : m_host(host) { QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership); }
    Q_INVOKABLE void Collect()
    {
        m_host.engine()->collectGarbage();
        m_host.releaseDroppedObjects();
    }

private:
    ScriptHost& m_host;
};

// The document's project with the collector as "GC" and a module of the given code.
ScriptProject* projectWith(QuarroDoc* doc, Collector& collector, const QString& module, const QString& code)
{
    ScriptProject* project = doc->GetTheProject();
    project->addHostItem(QStringLiteral("GC"), &collector);
    project->addModule(module, code);
    return project;
}

TEST_F(QuarroDocTest, TheExampleOpensIntoPagesBuiltByItsScript)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr) << (messages.empty() ? std::string() : messages.back().text.toStdString());
    EXPECT_EQ(frame().m_ToolStatus->caption(), QStringLiteral("Ready"));
    EXPECT_FALSE(doc->isDirty());
    EXPECT_EQ(doc->AnalysisTag(), QStringLiteral("POTENTIODYNAMIC"));
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("Polarization.DTA"));
    EXPECT_EQ(shell->documents().size(), 1);
    ASSERT_NE(doc->GetTheProject(), nullptr); // the document's own project, bound to its Document
    EXPECT_EQ(doc->GetTheProject()->hostItem(QStringLiteral("ThisDocument")), static_cast<DocumentWindow*>(doc)->QuarroDoc());
    EXPECT_FALSE(doc->GetTheProject()->isChanged());

    ASSERT_EQ(pages(doc).Count(), 2);
    ZelvanPage* curve = pages(doc).Item(1);
    EXPECT_EQ(curve->Caption(), QStringLiteral("CURVE"));
    EXPECT_EQ(curve->Objects()->Count(), 3); // the grid and two parameter views
    auto* grid = qobject_cast<GridControl*>(curve->Objects()->entries()[0]->TheControl());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 252); // 251 points and the header row
    EXPECT_EQ(grid->text(0, 3), QStringLiteral("Vf"));
    EXPECT_EQ(curve->Objects()->entries()[0]->quadrant(), QUAD24);
    EXPECT_EQ(curve->Objects()->entries()[1]->quadrant(), QUAD1);
    EXPECT_EQ(pages(doc).Item(2)->Caption(), QStringLiteral("Set-up"));
    EXPECT_GT(pages(doc).Item(2)->Objects()->Count(), 10);
    for (const auto& m : messages)
        ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();

}

TEST_F(QuarroDocTest, TheProgramOpensADataFileFromItsCommandLine)
{
    ASSERT_TRUE(startWithDocuments(QLatin1Char('"') + example + QLatin1Char('"')));
    ASSERT_TRUE(waitFor([this] { return !frame().documentWindows().isEmpty(); }));
    auto* doc = qobject_cast<QuarroDoc*>(frame().documentWindows().first());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->TheFileName(), example);
    EXPECT_EQ(frame().m_ToolStatus->caption(), QStringLiteral("Ready"));
    EXPECT_FALSE(doc->isDirty());
    ASSERT_EQ(pages(doc).Count(), 2);
    EXPECT_NE(qobject_cast<GridControl*>(pages(doc).Item(1)->Objects()->entries()[0]->TheControl()), nullptr);
    EXPECT_EQ(pages(doc).Item(1)->Objects()->entries()[1]->quadrant(), QUAD1);
    EXPECT_EQ(pages(doc).Item(1)->Objects()->entries()[2]->quadrant(), QUAD3);
    EXPECT_TRUE(messages.empty());

    frame().resize(1280, 860);
    frame().show();
    doc->parentWidget()->showMaximized();
    QCoreApplication::processEvents();
    // The views beside the grid follow the window's final size: each takes its quadrant's width.
    ZelvanPage* page = pages(doc).Item(1);
    for (int i : {1, 2}) {
        ZelvanObject* entry = page->Objects()->entries()[i];
        auto* view = qobject_cast<QWidget*>(entry->TheControl());
        ASSERT_NE(view, nullptr);
        const auto rect = quadrantGeometry(entry->quadrant(), doc->scaleWidth(), doc->scaleHeight(),
                                           page->QuadrantHorizontalPercentage(), page->QuadrantVerticalPercentage());
        ASSERT_TRUE(rect);
        EXPECT_EQ(view->width(), twipsToPixels(rect->width, view->logicalDpiX())) << "quadrant " << entry->quadrant();
    }

    if (const QByteArray png = qgetenv("ORVALIS_DOCUMENT_PNG"); !png.isEmpty()) {
        frame().grab().save(QString::fromLocal8Bit(png));
        doc->pageSurface().selectTab(2);
        QCoreApplication::processEvents();
        frame().grab().save(QString::fromLocal8Bit(png).replace(QStringLiteral(".png"), QStringLiteral("-setup.png")));
    }
}

TEST_F(QuarroDocTest, AnOverlayAddsTheOtherFilesObjectsUnderItsPath)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    const int before = objects(doc).Count();
    const QString second = documents + QStringLiteral("/Second.DTA");
    ASSERT_TRUE(QFile::copy(example, second));
    auto& files = *qobject_cast<ZelvanFiles*>(doc->colFiles());
    ZelvanFile* added = files.Add(second);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->key(), QStringLiteral("F00002"));
    EXPECT_EQ(objects(doc).Count(), 2 * before);
    EXPECT_TRUE(objects(doc).Exists(second + QStringLiteral("!VINIT")));
    EXPECT_EQ(objects(doc).lookup(QStringLiteral("VINIT"))->key(), example + QStringLiteral("!VINIT"));
    EXPECT_TRUE(doc->CurrentOverlayFile().isEmpty());

    // The first file again: refused; in other letter case: read, but it adds nothing.
    EXPECT_FALSE(doc->InternalAdd(example, false));
    const QString upper = QFileInfo(example).path() + QStringLiteral("/POLARIZATION.DTA");
    ASSERT_TRUE(QFile::copy(example, upper));
    EXPECT_FALSE(doc->InternalAdd(upper, false));
    EXPECT_EQ(objects(doc).Count(), 2 * before);
    EXPECT_TRUE(doc->CurrentOverlayFile().isEmpty());
}

TEST_F(QuarroDocTest, AFailedOverlayLeavesNothingBehind)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    const int before = objects(doc).Count();
    QFile file(example);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    text.replace("TAG\tPOTENTIODYNAMIC", "TAG\tIMPEDANCE");
    const QString other = TestSupport::writeFile(documents + QStringLiteral("/Other.DTA"), text);
    messages.clear();
    EXPECT_FALSE(doc->InternalAdd(other, false));
    EXPECT_EQ(objects(doc).Count(), before);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().title, QStringLiteral("Unable to overlay..."));
    EXPECT_TRUE(doc->CurrentOverlayFile().isEmpty());
    // The flag is down again: a reload of the document is a new read, not an overlay.
    doc->InternalReload();
    EXPECT_TRUE(doc->Reloaded());
    EXPECT_EQ(pages(doc).Count(), 2);
    EXPECT_FALSE(doc->isDirty());
    EXPECT_EQ(shell->documents().size(), 1);
}

TEST_F(QuarroDocTest, AReloadOfAFileThatCannotBeReadKeepsTheDocument)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    doc->setDirty(true);
    ASSERT_TRUE(QFile::remove(example));
    doc->InternalReload();
    EXPECT_FALSE(doc->Reloaded());
    EXPECT_TRUE(doc->isDirty());
    EXPECT_EQ(pages(doc).Count(), 2);
    EXPECT_EQ(shell->documents().size(), 1);
}

// A data file another program holds locked (as an instrument holds the file it writes) is in use: the open says so
// and opens nothing; the lock gone, it opens.
TEST_F(QuarroDocTest, ADataFileLockedByAnotherProgramIsInUse)
{
    ASSERT_TRUE(startWithDocuments());
    const int fd = ::open(QFile::encodeName(example).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    messages.clear();
    EXPECT_EQ(open(example), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("This file is already in use by another process. Make sure it is closed in "
                                               "all other programs, including the Trellium."));
    EXPECT_EQ(messages[0].title, example);
    EXPECT_EQ(messages[0].icon, MessageService::Icon::Warning);
    ::close(fd);
    messages.clear();
    EXPECT_NE(open(example), nullptr);
    EXPECT_TRUE(messages.empty());
}

// A new document made while an open script's project is the active one is bound to that script, through the
// members scripts reach.
TEST_F(QuarroDocTest, FileNewBindsTheActiveScriptToTheNewDocument)
{
    ASSERT_TRUE(startWithDocuments());
    auto* script = new Script(*shell);
    ASSERT_TRUE(script->InternalOpen(appData + QStringLiteral("/Scripts/Polarization.ZScript"), true));
    ASSERT_NE(script->project(), nullptr);
    shell->host().setActiveProject(script->project());
    ASSERT_EQ(script->project()->fileName(), script->TheFileName());
    QObject* made = shell->application()->FileNew();
    shell->host().setActiveProject(nullptr);
    ASSERT_NE(made, nullptr);
    QuarroDoc* doc = nullptr;
    for (DocumentWindow* window : frame().documentWindows())
        if (window->QuarroDoc() == made)
            doc = qobject_cast<QuarroDoc*>(window);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->TheScript(), script);
    auto* bound = qobject_cast<ZelvanScript*>(doc->ZelvanScript());
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->Name(), script->TheFileName()); // the ZelvanScript of the document speaks for that script
    // A value of another class binds nothing.
    EXPECT_TRUE(MemberCall::call(doc, QStringLiteral("SetTheScript"), {QVariant::fromValue<QObject*>(doc)}).ok());
    EXPECT_EQ(doc->TheScript(), nullptr);
}

// The grid's Print shows it in the "Report Preview" with the grid as owner: every row and column on pages of
// their own, the header row on each page, no page empty; a print the printer refuses says so.
TEST_F(QuarroDocTest, AGridPrintsThroughTheReportPreview)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    auto* control = qobject_cast<GridControl*>(pages(doc).Item(1)->Objects()->entries()[0]->TheControl());
    ASSERT_NE(control, nullptr);
    const int rows = control->rowCount();
    ASSERT_GT(rows, 200);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    int previewPages = 0;
    QString caption;
    QPointer<QObject> owner;
    PrintPreviewForm::setResponder([&](PrintPreviewForm& form) {
        caption = form.windowTitle();
        owner = static_cast<frmPrint&>(form).Owner();
        // Page Setup confirmed: the owner lays the grid out again.
        PrintSurface::setDialogResponder([](PrintSurface&, const char*) { return true; });
        form.cmdPageSetup->click();
        PrintSurface::setDialogResponder(nullptr);
        previewPages = form.VPrinter().pageCount();
        form.VPrinter().printer().setOutputFormat(QPrinter::PdfFormat);
        form.VPrinter().printer().setOutputFileName(pdf);
        form.cmdPrint->click();
    });
    messages.clear();
    QAction* print = control->contextMenu()->findChild<QAction*>(QStringLiteral("miGridPrint"));
    ASSERT_NE(print, nullptr);
    print->trigger();
    PrintPreviewForm::setResponder(nullptr);
    EXPECT_EQ(caption, QStringLiteral("Report Preview"));
    EXPECT_TRUE(qobject_cast<ZelvanGrid*>(owner.data())) << "the grid page object owns the preview";
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
    ASSERT_GT(previewPages, 1);
    const QList<QImage> printed = pdfPages(pdf, QStringLiteral("grid"));
    ASSERT_EQ(printed.size(), previewPages);
    for (int i = 0; i < printed.size(); ++i)
        EXPECT_TRUE(hasInk(printed[i])) << "page " << i + 1 << " is blank";
    // The text of the pages: the header row on each page, the first and the last data row somewhere.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString all = QString::fromUtf8(text.readAllStandardOutput());
    const QStringList pageTexts = all.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), previewPages);
    int headed = 0;
    for (const QString& page : pageTexts) {
        bool hasHeader = false;
        for (int c = 1; c < control->columnCount() && !hasHeader; ++c)
            hasHeader = !control->text(0, c).isEmpty() && page.contains(control->text(0, c));
        headed += hasHeader ? 1 : 0;
    }
    EXPECT_EQ(headed, previewPages);
    EXPECT_TRUE(all.contains(control->text(1, 1))) << control->text(1, 1).toStdString();
    EXPECT_TRUE(all.contains(control->text(rows - 1, 1))) << control->text(rows - 1, 1).toStdString();

    // A printer that cannot be written to: the preview's Print says the document could not be printed.
    PrintPreviewForm::setResponder([&](PrintPreviewForm& form) {
        form.VPrinter().printer().setOutputFormat(QPrinter::PdfFormat);
        form.VPrinter().printer().setOutputFileName(dir.filePath(QStringLiteral("missing/folder/grid.pdf")));
        form.cmdPrint->click();
    });
    messages.clear();
    print->trigger();
    PrintPreviewForm::setResponder(nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Unable to render document. (482)"));
    EXPECT_EQ(messages[0].title, QStringLiteral("Error in printing..."));
}

TEST_F(QuarroDocTest, AFileWithoutAnalysisScriptDoesNotOpen)
{
    const QString plain = TestSupport::writeFile(documents + QStringLiteral("/NoTag.DTA"), "QUILLET\r\nA\tQUANT\t1\tp\r\n");
    EXPECT_EQ(open(plain), nullptr);
    EXPECT_TRUE(messageShown(QStringLiteral("This is not a valid Zelvan Data File.")));
    EXPECT_EQ(shell->documents().size(), 0);
}

} // namespace

namespace {

TEST_F(QuarroDocTest, UpdateRebuildsTabsAndControlsFromThePages)
{
    ASSERT_TRUE(startWithDocuments());
    auto* doc = qobject_cast<QuarroDoc*>(frame().InternalNew());
    ASSERT_NE(doc, nullptr);
    for (int index : {2, 3}) {
        auto* page = new ZelvanPage;
        page->setIndex(index);
        page->setName(QStringLiteral("P%1").arg(index));
        page->setCaption(QStringLiteral("Page %1").arg(index));
        page->SetOwner(doc);
        auto* entry = new ZelvanObject;
        entry->setKey(QStringLiteral("G%1").arg(index));
        entry->setObjectType(ZelvanGrid::ControlProgId);
        page->Objects()->AddWrapper(entry);
        pages(doc).AddPage(page);
    }
    doc->Update();
    EXPECT_EQ(doc->pageSurface().tabCount(), 3); // tab 1 is never added again
    EXPECT_EQ(doc->pageSurface().selectedTab(), 3);
    EXPECT_EQ(doc->pageSurface().tabText(2), QStringLiteral("Page 3"));
    QWidget* control = doc->pageSurface().findControl(QStringLiteral("G3"));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget(), doc->pageSurface().panel(3));
}

TEST_F(QuarroDocTest, AResizeTellsTheDocumentItsNewSizeFirst)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    QList<QPair<int, int>> sizes;
    QObject::connect(static_cast<DocumentWindow*>(doc)->QuarroDoc(), &Document::Resize, [&](qint32 w, qint32 h) { sizes.append({w, h}); });
    doc->parentWidget()->resize(900, 700);
    QCoreApplication::processEvents();
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_EQ(sizes.last().first, qRound(doc->ScaleWidth() - 480));
    EXPECT_EQ(sizes.last().second, qRound(doc->ScaleHeight() - 796));
    // The grid of the right column follows the new width.
    ZelvanObject* gridEntry = pages(doc).Item(1)->Objects()->entries()[0];
    auto* grid = qobject_cast<QWidget*>(gridEntry->TheControl());
    ZelvanPage* first = pages(doc).Item(1); // the split the example's script chose for its first page
    const auto rect = quadrantGeometry(QUAD24, doc->ScaleWidth(), doc->ScaleHeight(), first->QuadrantHorizontalPercentage(),
                                       first->QuadrantVerticalPercentage());
    EXPECT_EQ(grid->x(), twipsToPixels(rect->left, grid->logicalDpiX()));
    EXPECT_EQ(grid->width(), twipsToPixels(rect->width, grid->logicalDpiX()));
}

TEST_F(QuarroDocTest, AWindowCountsAsAChildOfTheMainWindowFromItsLoadToItsUnload)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(frame().NumChildren, 1);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(doc->parentWidget())->isMaximized());

    const QString plain = TestSupport::writeFile(documents + QStringLiteral("/NoTag.DTA"), "QUILLET\r\n");
    EXPECT_EQ(open(plain), nullptr); // a window whose open failed unloads again
    EXPECT_EQ(frame().NumChildren, 1);

    ASSERT_TRUE(frame().closeDocumentWindow(doc));
    EXPECT_EQ(frame().NumChildren, 0);
}

TEST_F(QuarroDocTest, AWindowStartsWithEmptyPositionPanels)
{
    ASSERT_TRUE(startWithDocuments());
    for (const char* name : {"sbPos1", "sbPos2", "sbPos3", "sbPos4"})
        frame().bands()->statusPanel(QLatin1String(name))->setCaption(QStringLiteral("left over"));
    ASSERT_NE(open(example), nullptr);
    // Cleared when the window loads; the grid of the opened document may then show its cell again.
    for (const char* name : {"sbPos1", "sbPos2", "sbPos3", "sbPos4"})
        EXPECT_NE(frame().bands()->statusPanel(QLatin1String(name))->caption(), QStringLiteral("left over")) << name;
    for (const char* name : {"sbPos3", "sbPos4"})
        EXPECT_TRUE(frame().bands()->statusPanel(QLatin1String(name))->caption().isEmpty()) << name;
}

// The collections of a window and of a page can be put, by name as scripts do; anything else is refused.
TEST_F(QuarroDocTest, CollectionsArePutAndOtherValuesRefused)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    auto* objects = new ZelvanObjects;
    auto* pagesGiven = new ZelvanPages;
    auto* files = new ZelvanFiles;
    MemberCall::call(doc, QStringLiteral("setObjects"), {QVariant::fromValue<QObject*>(objects)});
    MemberCall::call(doc, QStringLiteral("setPages"), {QVariant::fromValue<QObject*>(pagesGiven)});
    MemberCall::call(doc, QStringLiteral("setColFiles"), {QVariant::fromValue<QObject*>(files)});
    EXPECT_EQ(doc->Objects(), objects);
    EXPECT_EQ(doc->Pages(), pagesGiven);
    EXPECT_EQ(doc->colFiles(), files);
    EXPECT_EQ(objects->parent(), doc) << "a collection nobody owned now belongs to the window";

    ZelvanPage page;
    auto* pageObjects = new ZelvanObjects;
    ASSERT_TRUE(page.setProperty("Objects", QVariant::fromValue<QObject*>(pageObjects)));
    EXPECT_EQ(page.Objects(), pageObjects);

    try {
        doc->setPages(objects);
        ADD_FAILURE() << "a ZelvanObjects is not a ZelvanPages";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), HResult::TypeMismatch);
    }
    EXPECT_EQ(doc->Pages(), pagesGiven);
    ASSERT_TRUE(frame().closeDocumentWindow(doc));
}

TEST_F(QuarroDocTest, WithoutTheObjectDatabaseTheWindowSaysSoAndUnloads)
{
    ASSERT_TRUE(startWithDocuments());
    frame().ObjectConnection.clear();
    messages.clear();
    EXPECT_EQ(open(example), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Unable to create recordset. Please install MDAC.  This can be found on "
                                               "your Zelvan CD in the MDAC folder."));
    EXPECT_EQ(messages[0].title, QStringLiteral("Data Access Error..."));
    EXPECT_EQ(messages[0].icon, MessageService::Icon::Critical);

    QPointer<DocumentWindow> made = frame().InternalNew();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the window unloads itself
    EXPECT_TRUE(made.isNull());
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(frame().NumChildren, 0);
    EXPECT_TRUE(frame().documentWindows().isEmpty());
    EXPECT_EQ(shell->documents().size(), 0);
}

TEST_F(QuarroDocTest, AGridRefusingATableStopsTheScriptHostsRun)
{
    ASSERT_TRUE(startWithDocuments());
    auto* doc = qobject_cast<QuarroDoc*>(frame().InternalNew());
    ASSERT_NE(doc, nullptr);
    ZelvanGrid grid;
    grid.SetTheForm(doc);
    QObject notATable;
    ASSERT_TRUE(shell->host().isRunEnabled());
    EXPECT_THROW(grid.setDataSource(&notATable), AutomationError);
    EXPECT_FALSE(shell->host().isRunEnabled());
}

TEST_F(QuarroDocTest, TheDocumentsModuleHandlesItsResizeAndLoad)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    ScriptProject* project = doc->GetTheProject();
    ASSERT_NE(project, nullptr);
    project->addModule(QStringLiteral("ThisDocument"), QStringLiteral(
        "var got = [];\n"
        "function Document_Resize(width, height) { got.push(width + ',' + height + ':' + ThisDocument.Name); }\n"
        "function Document_Load() { got.push('Load'); }\n"
        "function Got() { return got; }"));
    doc->parentWidget()->resize(900, 700);
    QCoreApplication::processEvents();
    static_cast<DocumentWindow*>(doc)->QuarroDoc()->RaiseLoad(); // as the open of a saved document does
    const QStringList got = project->run(QStringLiteral("ThisDocument"), QStringLiteral("Got")).toStringList();
    ASSERT_GE(got.size(), 2);
    const QString size = QStringLiteral("%1,%2:Polarization.DTA")
                             .arg(qint32(std::nearbyint(doc->ScaleWidth() - 480)))
                             .arg(qint32(std::nearbyint(doc->ScaleHeight() - 796)));
    EXPECT_EQ(got[got.size() - 2], size);
    EXPECT_EQ(got.back(), QStringLiteral("Load"));
    EXPECT_TRUE(shell->host().isRunEnabled());
}

// A script enumerates each of the document's collections, its objects, pages and files and a page's objects, in
// collection order, with the collector run while it holds the enumerators.
TEST_F(QuarroDocTest, ScriptsEnumerateTheDocumentsCollections)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    const QString second = documents + QStringLiteral("/Second.DTA");
    ASSERT_TRUE(QFile::copy(example, second));
    Collector collector(shell->host());
    ScriptProject* project = projectWith(doc, collector, QStringLiteral("Walk"), QStringLiteral(
        "function Walk(file) {\n"
        "  var d = Documents().Item(1);\n"
        "  d.Files().Add(file);\n"
        "  var all = [d.Objects().NewEnum(), d.Pages().NewEnum(), d.Files().NewEnum(), d.Pages().Item(1).Objects.NewEnum()];\n"
        "  d = null; GC.Collect();\n"
        "  var names = [[], [], [], []];\n"
        "  for (var o of all[0]) names[0].push(o.Key);\n"
        "  GC.Collect();\n"
        "  for (var p of all[1]) names[1].push(p.Caption);\n"
        "  for (var f of all[2]) names[2].push(f.Path);\n"
        "  for (var e of all[3]) names[3].push(e.Key);\n"
        "  all = null; GC.Collect();\n"
        "  return names.map(function (n) { return n.join('|'); });\n"
        "}\n"));
    const QStringList walked = project->run(QStringLiteral("Walk"), QStringLiteral("Walk"), {second}).toStringList();
    shell->host().engine()->collectGarbage();
    shell->host().releaseDroppedObjects();

    const auto joined = [](const auto& items, auto name) {
        QStringList names;
        for (const auto* item : items)
            names << name(item);
        return names.join(u'|');
    };
    ASSERT_EQ(walked.size(), 4);
    ASSERT_GT(objects(doc).Count(), 2);
    EXPECT_EQ(walked[0], joined(objects(doc).entries(), [](const ZelvanObject* o) { return o->key(); }));
    EXPECT_TRUE(walked[0].contains(u'|' + second + u'!')); // the overlaid file's objects follow the first file's
    EXPECT_EQ(walked[1], QStringLiteral("CURVE|Set-up"));
    EXPECT_EQ(walked[2], example + u'|' + second);
    EXPECT_EQ(walked[3], joined(pages(doc).Item(1)->Objects()->entries(), [](const ZelvanObject* o) { return o->key(); }));
    EXPECT_EQ(walked[3].count(u'|'), 2);
    for (const auto& m : messages)
        ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();
}

// Scripts hold and drop the program's objects and objects of their own while the collector runs between their
// statements: the program's stay (no use after free under the sanitizers), and what a script handed to the
// document stays with it.
TEST_F(QuarroDocTest, ProgramObjectsOutliveTheScriptsThatDropThem)
{
    QuarroDoc* doc = open(example);
    ASSERT_NE(doc, nullptr);
    Collector collector(shell->host());
    ScriptProject* project = projectWith(doc, collector, QStringLiteral("Probe"), QStringLiteral(
        "function Touch() {\n"
        "  var n = 0;\n"
        "  for (var i = 0; i < 20; ++i) {\n"
        "    var docs = Documents(); var d = docs.Item(1); GC.Collect();\n"
        "    var objs = d.Objects(); var pages = d.Pages(); var files = d.Files(); var vbe = VBE; GC.Collect();\n"
        "    var page = pages.Item(1); var entry = objs.Item(1); var table = objs.ItemObject(1); var file = files.Item(1);\n"
        "    GC.Collect();\n"
        "    n += page.Objects.Count + entry.Key.length + (table ? 1 : 0) + file.Path.length + docs.Count;\n"
        "    docs = d = objs = pages = files = vbe = page = entry = table = file = null; GC.Collect();\n"
        "  }\n"
        "  var t = CreateObject('ZelvanAnalysisObjects.ZelvanTable');\n"
        "  t.Init('Made', 'Made here', 1, ['x'], ['x'], ['V']); t.AddRow([7]);\n"
        "  ActiveDocument.Objects().Add(t); t = null; GC.Collect();\n"
        "  return n;\n"
        "}\n"
        "function Again() { GC.Collect(); return Documents().Item(1).Objects().ItemObject('Made').Rows; }"));
    const int before = objects(doc).Count();
    EXPECT_GT(project->run(QStringLiteral("Probe"), QStringLiteral("Touch")).toInt(), 0);
    shell->host().engine()->collectGarbage();
    shell->host().releaseDroppedObjects();
    ASSERT_EQ(objects(doc).Count(), before + 1);
    EXPECT_NE(objects(doc).entries().first()->TheObject(), nullptr); // the parsed table is the document's
    EXPECT_NE(objects(doc).entries().last()->TheObject(), nullptr);  // the script's table is held by its entry
    EXPECT_EQ(project->run(QStringLiteral("Probe"), QStringLiteral("Again")).toInt(), 1);
    EXPECT_EQ(pages(doc).Count(), 2);
    EXPECT_EQ(shell->documents().size(), 1);
    for (const auto& m : messages)
        ADD_FAILURE() << m.title.toStdString() << ": " << m.text.toStdString();
}

} // namespace

#include "QuarroDocTest.moc"

#include "AppTestFixture.h"
#include "MemberCall.h"
#include "PdfPages.h"
#include "PrintPreviewForm.h"
#include "PrintSurface.h"
#include "QuarroDoc.h"
#include "ScriptHost.h"
#include "ScriptProject.h"
#include "TestSupport.h"
#include "Version3TagsFixture.h"
#include "ZelvanGrid.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanPage.h"
#include "ZelvanPages.h"
#include "dlgTagList.h"

#include <QFile>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The program with the shipped databases and analysis script, and a tag database that also holds the test tags.
class Version3DocTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(stageFiles(TestSupport::stagePath(),
                                           {"Databases/ZelvanObjects.mdb", "Databases/AnalysisScripts.mdb",
                                            "Databases/CustomAnalysisScripts.mdb", "Scripts/Polarization.ZScript"}));
        buildVersion3TagDatabase(appData + QStringLiteral("/Databases/ZelvanVersion3Tags.mdb"));
        QFile example(TestSupport::sourcePath(QStringLiteral("data/examples/Polarization3.DTA")));
        ASSERT_TRUE(example.open(QIODevice::ReadOnly));
        body = example.readAll();
        body = body.mid(body.indexOf('\n') + 1); // without its tag line
        ASSERT_TRUE(
            startWithDocuments([this](MainFrame& f) -> DocumentWindow* { return new QuarroDoc(f, *shell); }));
    }
    void TearDown() override
    {
        dlgTagList::setResponder(nullptr);
        PrintPreviewForm::setResponder(nullptr);
        AppTest::TearDown();
    }

    QString write(const char* name, const QByteArray& head)
    {
        return TestSupport::writeFile(documents + QLatin1Char('/') + QString::fromLatin1(name), head + body);
    }
    QuarroDoc* open(const QString& path) { return qobject_cast<QuarroDoc*>(frame().InternalOpen(path, true)); }
    ZelvanPages& pages(QuarroDoc* doc) { return *qobject_cast<ZelvanPages*>(doc->Pages()); }
    ZelvanObjects& objects(QuarroDoc* doc) { return *qobject_cast<ZelvanObjects*>(doc->Objects()); }
    std::string texts() const
    {
        std::string all;
        for (const auto& m : messages)
            all += m.title.toStdString() + ": " + m.text.toStdString() + "\n";
        return all;
    }

    QByteArray body;
};

TEST_F(Version3DocTest, TheShippedExampleOpensIntoTheSamePagesAsTheOlderDialect)
{
    const QString path = TestSupport::sourcePath(QStringLiteral("data/examples/Polarization3.DTA"));
    QuarroDoc* doc = open(path);
    ASSERT_NE(doc, nullptr) << texts();
    EXPECT_TRUE(messages.empty()) << texts();
    EXPECT_EQ(doc->windowTitle(), QStringLiteral("Polarization3.DTA (Version 3)"));
    EXPECT_EQ(doc->TheFileName(), path);
    EXPECT_EQ(doc->AnalysisTag(), QStringLiteral("POTENTIODYNAMIC"));
    EXPECT_FALSE(doc->isDirty());
    ASSERT_EQ(pages(doc).Count(), 2);
    auto* grid = qobject_cast<GridControl*>(pages(doc).Item(1)->Objects()->entries()[0]->TheControl());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 252);
    EXPECT_EQ(grid->text(0, 3), QStringLiteral("Vf"));
    for (ZelvanObject* entry : objects(doc).entries())
        EXPECT_TRUE(entry->loaded()) << entry->key().toStdString();
}

// Reload reads a version-3 file again as it opened it.
TEST_F(Version3DocTest, ReloadReadsTheFileAgain)
{
    QuarroDoc* doc = open(write("reload.dta", "POTENTIODYNAMIC\r\n"));
    ASSERT_NE(doc, nullptr) << texts();
    const int count = objects(doc).Count();
    doc->setDirty(true);
    messages.clear();
    doc->InternalReload();
    EXPECT_TRUE(messages.empty()) << texts();
    EXPECT_TRUE(doc->Reloaded());
    EXPECT_FALSE(doc->isDirty());
    EXPECT_EQ(objects(doc).Count(), count);
    EXPECT_EQ(pages(doc).Count(), 2);
    EXPECT_EQ(doc->AnalysisTag(), QStringLiteral("POTENTIODYNAMIC"));
}

struct TagCase
{
    const char* name;
    QByteArray head;
    int answer;          // the dialog's answer; -2: no dialog expected
    QStringList offered; // the dialog's entries
    bool opens;
};

TEST_F(Version3DocTest, TheFileTagComesFromTheFirstThreeLines)
{
    const TagCase cases[] = {
        {"line3.dta", "Instrument export\r\nsecond line\r\nPOTENTIODYNAMIC\r\n", -2, {}, true},
        {"three.dta", "V3OTHER\r\nV3THIRD\tx\r\nPOTENTIODYNAMIC\r\n", 2, {"V3OTHER", "V3THIRD", "POTENTIODYNAMIC"}, true},
        {"cancel.dta", "V3OTHER\nV3THIRD\nPOTENTIODYNAMIC\n", -1, {"V3OTHER", "V3THIRD", "POTENTIODYNAMIC"}, false},
        {"none.dta", "%\r\nPOTENTIODYNAMI_\r\nfourth\r\nPOTENTIODYNAMIC\r\n", -2, {}, false},
    };
    for (const TagCase& c : cases) {
        messages.clear();
        QStringList offered;
        int selectedFirst = -1;
        dlgTagList::setResponder([&](dlgTagList& dialog) {
            for (int i = 0; i < dialog.lstTags->count(); ++i)
                offered << dialog.lstTags->item(i)->text();
            selectedFirst = dialog.ListIndex();
            return c.answer;
        });
        QuarroDoc* doc = open(write(c.name, c.head));
        EXPECT_EQ(doc != nullptr, c.opens) << c.name << texts();
        EXPECT_EQ(offered, c.offered) << c.name;
        if (!c.offered.isEmpty()) {
            EXPECT_EQ(selectedFirst, 0) << c.name;
        }
        if (doc) {
            EXPECT_EQ(pages(doc).Count(), 2) << c.name;
        }
        if (QByteArray(c.name) == "none.dta") {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, QStringLiteral("This is not a valid Zelvan Data File."));
        } else {
            EXPECT_TRUE(messages.empty()) << c.name << texts();
        }
    }
}

TEST_F(Version3DocTest, AnOverlayWithAnotherAnalysisTagFailsAndLeavesNothing)
{
    QuarroDoc* doc = open(write("run1.dta", "POTENTIODYNAMIC\r\n"));
    ASSERT_NE(doc, nullptr) << texts();
    const int before = objects(doc).Count();
    const QString other = TestSupport::writeFile(documents + QStringLiteral("/other.dta"), "AREA\t2\r\nV3OTHER\r\n");
    EXPECT_FALSE(doc->InternalAdd(other, true));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Selected file has incorrect tag."));
    EXPECT_EQ(messages[0].title, QStringLiteral("Unable to overlay..."));
    EXPECT_EQ(objects(doc).Count(), before);
    EXPECT_EQ(doc->CurrentOverlayFile(), QString());

    messages.clear();
    const QString same = write("run2.dta", "POTENTIODYNAMIC\r\n");
    EXPECT_TRUE(doc->InternalAdd(same, true)) << texts();
    EXPECT_NE(objects(doc).find(same + QStringLiteral("!CURVE")), nullptr);
    EXPECT_EQ(doc->AnalysisTag(), QStringLiteral("POTENTIODYNAMIC"));
}

TEST_F(Version3DocTest, PrintingTabsGivesOnePagePerTab)
{
    QuarroDoc* doc = open(write("tabs.dta", "POTENTIODYNAMIC\r\n"));
    ASSERT_NE(doc, nullptr) << texts();
    frame().resize(1100, 800);
    frame().show();
    QCoreApplication::processEvents();
    pages(doc).Add(QStringLiteral("Third"), QStringLiteral("Third"), nullptr);
    doc->Update();
    ASSERT_EQ(doc->tabCount(), 3);
    doc->selectTab(2);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("tabs.pdf"));
    int pageCount = 0;
    int orientationAfterSetup = -1;
    PrintPreviewForm::setResponder([&](PrintPreviewForm& form) {
        // The user turns the page upright in Page Setup: the tabs are laid out again, and the first picture
        // decides the orientation again.
        PrintSurface::setDialogResponder([](PrintSurface& surface, const char*) {
            surface.setOrientation(0);
            return true;
        });
        form.cmdPageSetup->click();
        PrintSurface::setDialogResponder(nullptr);
        orientationAfterSetup = form.VPrinter().orientation();
        pageCount = form.VPrinter().pageCount();
        form.VPrinter().printer().setOutputFormat(QPrinter::PdfFormat);
        form.VPrinter().printer().setOutputFileName(pdf);
        form.cmdPrint->click();
    });
    EXPECT_TRUE(doc->FilePrintTabs());
    EXPECT_EQ(pageCount, 3);
    EXPECT_EQ(orientationAfterSetup, 1);
    EXPECT_EQ(doc->selectedTab(), 2);
    const QList<QImage> printed = pdfPages(pdf, QStringLiteral("tabs"));
    ASSERT_EQ(printed.size(), 3);
    for (int i = 0; i < printed.size(); ++i) {
        EXPECT_TRUE(hasInk(printed[i])) << "page " << i + 1 << " is blank";
        EXPECT_GT(printed[i].width(), printed[i].height()) << "a wide window prints landscape";
    }
    // The chart on the first tab prints itself as lines and texts: its axis title is text in the PDF.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                                             QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Im (A)")));
    EXPECT_TRUE(messages.empty()) << texts();
}

TEST_F(Version3DocTest, AScriptPrintsASixRegionReport)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("scripted.pdf"));
    PrintSurface::setDefaultOutputFile(pdf);
    ScriptProject* project = shell->host().addProject(QStringLiteral("ReportScript"));
    project->addModule(QStringLiteral("Main"), QStringLiteral(
        "function Make() {\n"
        "  var r = CreateObject('ZelvanOrvalis.ZelvanReport');\n"
        "  var p = r.CreatePage(6);\n"
        "  for (var q = 1; q <= 6; q++) r.Add(p, q, 1, 'Region ' + q + ' of page ' + p);\n"
        "  var p2 = r.CreatePage(4);\n"
        "  r.Add(p2, 4, 1, 'Last quarter');\n"
        "  var refused = r.Add(p2, 5, 1, 'none');\n"
        "  var number = 0;\n"
        "  try { r.Add(p2, 0, 1, 'x'); } catch (e) { number = e.number; }\n"
        "  r.Header = 'Scripted report';\n"
        "  r.PrintIt(1, false);\n"
        "  return [p, p2, refused, number, r.Header].join(',');\n"
        "}"));
    const QVariant result = project->run(QStringLiteral("Main"), QStringLiteral("Make"));
    PrintSurface::setDefaultOutputFile(QString());
    EXPECT_EQ(result.toString(), QStringLiteral("1,2,false,9,Scripted report"));
    const QList<QImage> printed = pdfPages(pdf, QStringLiteral("scripted"));
    ASSERT_EQ(printed.size(), 2);
    for (const QImage& page : printed) {
        EXPECT_TRUE(hasInk(page));
        EXPECT_GT(page.width(), page.height());
    }
    project->close();
}

} // namespace

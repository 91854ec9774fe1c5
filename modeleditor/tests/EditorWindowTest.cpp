#include "BandHost.h"
#include "CatalogueLoader.h"
#include "CircuitCompiler.h"
#include "CircuitScene.h"
#include "Geometry.h"
#include "CommonDialogService.h"
#include "MessageService.h"
#include "Modeled.h"
#include "ModelFixtures.h"
#include "ParamDlg.h"
#include "TestSupport.h"
#include "cRegistry.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#ifdef KESTRINO_WITH_ANALYSIS
#include "ZelvanEisFit.h"

#include <cmath>
#include <complex>
#endif

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

#ifdef KESTRINO_WITH_ANALYSIS
// The circuit fit reads a saved model and, from its start values, recovers the values a noise-free
// spectrum of R1 + R2 / (1 + j w R2 C3) was computed from.
void expectFitRecovers(const QString& path, const QStringList& names, const std::map<QString, double>& truth)
{
    ZelvanEisFit fit;
    fit.LoadModel(path);
    ASSERT_EQ(fit.ParamLabels(), names);
    const double r1 = truth.at("R1"), r2 = truth.at("R2"), c3 = truth.at("C3");
    QVariantList freq, re, im, mod, zsig, use, values, locks, llTest, ulTest, llValue, ulValue;
    for (int k = 0; k < 41; ++k) {
        const double f = 0.1 * std::pow(10.0, k * 6.0 / 40);
        const std::complex<double> z = r1 + r2 / (1.0 + std::complex<double>(0, 2 * M_PI * f * r2 * c3));
        freq << f;
        re << z.real();
        im << z.imag();
        mod << std::abs(z);
        zsig << 1.0;
        use << true;
    }
    for (int i = 0; i < names.size(); ++i) {
        values << fit.ParamInits()[i];
        locks << false;
        llTest << fit.ParamLLTests()[i];
        ulTest << fit.ParamULTests()[i];
        llValue << fit.ParamLLValues()[i];
        ulValue << fit.ParamULValues()[i];
    }
    fit.Fit(freq, re, im, mod, zsig, use, values, locks, llTest, ulTest, llValue, ulValue, 200, 0);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_NEAR(fit.ParamValues()[i], truth.at(names[i]), 1e-4 * truth.at(names[i])) << names[i].toStdString();
}
#endif

// The editor window with its settings in a temporary folder, every message recorded and answered, and the
// file choosers answered with a chosen path.
class EditorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cRegistry::setStorageRoot(dir.filePath("settings"));
        MessageService::setResponder([this](const MessageService::Message& m) {
            messages << m.text;
            if (m.buttons & answer)
                return answer;
            return int(m.buttons & MessageService::Yes ? MessageService::Yes : MessageService::Ok);
        });
        CommonDialogService::setResponder([this](const CommonDialogService::Request& r) {
            CommonDialogService::Answer a;
            a.accepted = !chosenPath.isEmpty();
            a.paths = QStringList{chosenPath};
            requests << r.title;
            return a;
        });
        window = std::make_unique<Modeled>(standardElementCatalogue(), dir.path());
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        MessageService::setResponder({});
        CommonDialogService::setResponder({});
        cRegistry::setStorageRoot({});
    }

    void click(const QString& tool) { window->bands()->tool(tool)->action()->trigger(); }
    QPoint at(const QPointF& scenePoint) const { return window->view()->mapFromScene(scenePoint); }
    void drag(const QPointF& from, const QPointF& to)
    {
        QWidget* viewport = window->view()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, at(from));
        QTest::mouseMove(viewport, at((from + to) / 2));
        QTest::mouseMove(viewport, at(to));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(to));
    }
    // Draws a new wire from the wire tool and drags its two ends onto the given points.
    void wire(const QPointF& a, const QPointF& b)
    {
        click("btnWire");
        const int w = window->model().NextWire - 1;
        drag(window->model().terminal(2 * w - 1) + QPointF(3, 3), a);
        drag(window->model().terminal(2 * w) + QPointF(3, 3), b);
    }
    // Opens parameter button k by a click and fills the dialog.
    void setParameter(int e, int j, const QString& name, const QString& initial)
    {
        const ElementRecord& el = window->model().Elements[size_t(e)];
        QTimer::singleShot(0, [this, name, initial] {
            ParamDlg* dlg = window->paramDialog();
            dlg->PName->setText(name);
            dlg->InitParam->setText(initial);
            dlg->PdlgOK->click();
        });
        QTest::mouseClick(window->view()->viewport(), Qt::LeftButton, {},
                          at(QPointF(el.Left + 32, el.Top + ElementRecord::ParamButtonTop(j) + 8)));
    }
    ElementRecord& element(int e) { return window->model().Elements[size_t(e)]; }

    QTemporaryDir dir;
    std::unique_ptr<Modeled> window;
    QStringList messages;
    QStringList requests;
    QString chosenPath;
    int answer = 0;
};

TEST_F(EditorWindowTest, DrawSaveReopenAndCompileAParallelPairInSeriesWithAResistor)
{
    EditorModel& m = window->model();
    // Elements from the component tool bar land on the top row; each is dragged to its place.
    click("Cres");
    drag(QPointF(10, 10), QPointF(96 + 16, 112 + 16)); // R at (96, 112): terminals (96, 128), (160, 128)
    click("Ccap");
    drag(QPointF(64 + 10, 10), QPointF(224 + 16, 160 + 16)); // C at (224, 160)
    click("Cres");
    drag(QPointF(10, 10), QPointF(224 + 16, 64 + 16)); // R at (224, 64)
    EXPECT_EQ(element(1).Left, 96);
    EXPECT_EQ(element(2).Top, 160);
    EXPECT_EQ(element(3).Top, 64);

    // Wire ends dropped on a picture go to its nearer connection point.
    wire(QPointF(48, 130), QPointF(106, 120));  // R.E. to the first resistor
    wire(QPointF(150, 120), QPointF(234, 74));  // first resistor to the second
    wire(QPointF(150, 120), QPointF(234, 170)); // first resistor to the capacitor
    wire(QPointF(278, 74), QPointF(608, 130));  // second resistor to W.E.
    wire(QPointF(278, 170), QPointF(608, 130)); // capacitor to W.E.
    EXPECT_EQ(m.WireNode1(1), m.RENodeId());
    EXPECT_EQ(m.WireNode2(5), m.WENodeId());

    setParameter(1, 0, "R1", "10");
    setParameter(3, 0, "R2", "100");
    setParameter(2, 0, "C3", "1E-05");
    EXPECT_EQ(element(3).Params[0].Name, QStringLiteral("R2"));
    EXPECT_FLOAT_EQ(element(2).Params[0].Initial, 0.00001f);
    EXPECT_EQ(m.Dirty, -1);

    // Save: untitled, so Save As asks for a name.
    chosenPath = dir.filePath("Parallel");
    click("SaveCmd");
    const QString path = dir.filePath("Parallel.MDL");
    EXPECT_EQ(requests.last(), QStringLiteral("File Save As"));
    EXPECT_EQ(m.Dirty, 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Impedance Model Editor - [Parallel.MDL]"));
    const QByteArray saved = readAll(path);
    EXPECT_TRUE(saved.contains(Fixtures::lines({"ParamList··3·", "·R1··10··1··0··0··0·ohms·ohms*cm^2",
                                                "·C3··1E-05··1··0··0··0·F·F/cm^2", "·R2··100··1··0··0··0·ohms·ohms*cm^2",
                                                "CheqList··5·"})));
    EXPECT_TRUE(saved.endsWith(Fixtures::lines({"·Cpar··1···2···0···0···0···0···0···0···0···0·",
                                                "·Cser··0···3···0···0···0···0···0···0···0···0·"})));

#ifdef KESTRINO_WITH_ANALYSIS
    expectFitRecovers(path, {"R1", "C3", "R2"}, {{"R1", 12.0}, {"R2", 150.0}, {"C3", 2.2e-5}});
#endif

    // New clears the drawing after asking; Open reads it back.
    click("NewCmd");
    EXPECT_EQ(messages.last(), QStringLiteral("Are you sure you want to clear this model?"));
    EXPECT_EQ(m.ElementsInUse(), 0);
    chosenPath = path;
    click("OpenCmd");
    EXPECT_EQ(m.ElementsInUse(), 3);
    EXPECT_EQ(m.NextWire, 6);
    EXPECT_EQ(m.Dirty, 0);

    click("cmdCompile");
    EXPECT_EQ(messages.last(), QStringLiteral("Model Test Compile Complete.  The model is properly constructed."));
    const CompileResult compiled = CircuitCompiler::CompileModel(m);
    ASSERT_TRUE(compiled.ok);
    QStringList entries;
    for (const CheqEntry& e : compiled.CheqEntries)
        entries << QStringLiteral("%1 %2 %3").arg(e.Name).arg(e.Operands[0]).arg(e.Operands[1]);
    EXPECT_EQ(entries, (QStringList{"Cres 0 0", "Ccap 1 0", "Cres 2 0", "Cpar 1 2", "Cser 0 3"}));

    // The saved file is the first recent file and opens from the File menu.
    EXPECT_TRUE(window->bands()->tool("miFMRU1")->isVisible());
    EXPECT_TRUE(window->bands()->tool("miSep")->isVisible());
    EXPECT_FALSE(window->bands()->tool("miFMRU2")->isVisible());
    click("NewCmd");
    click("miFMRU1");
    EXPECT_EQ(m.ElementsInUse(), 3);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Impedance Model Editor - [%1]").arg(path));
}

TEST_F(EditorWindowTest, CommandLineOpensAQuotedPathWithoutTouchingTheRecentFiles)
{
    const QString path = TestSupport::sourcePath("modeleditor/tests/data/SeriesParallel.MDL");
    window->OpenFromCommandLine(QLatin1Char('"') + path + QLatin1Char('"'));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Impedance Model Editor - [%1]").arg(path));
    EXPECT_EQ(window->model().ElementsInUse(), 3);
    EXPECT_EQ(window->recentFiles().FileCount(), 0);
    EXPECT_FALSE(window->bands()->tool("miSep")->isVisible());
}

TEST_F(EditorWindowTest, PlugInsBeyondTheTableAreReportedOnce)
{
    Modeled crowded(standardElementCatalogue(), dir.path(), 3);
    QCoreApplication::processEvents();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith("3 plug-in element(s) could not be offered"));
}

TEST_F(EditorWindowTest, RefusedPlugInLibrariesAreReportedByPath)
{
    ElementCatalogue catalogue = standardElementCatalogue();
    catalogue.setRefusedLibraries({QStringLiteral("/plug-ins/Swapped.so: other users may change it")});
    Modeled warned(std::move(catalogue), dir.path());
    QCoreApplication::processEvents();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith("These plug-in libraries were not loaded:"));
    EXPECT_TRUE(messages.last().contains("/plug-ins/Swapped.so: other users may change it"));
}

TEST_F(EditorWindowTest, WasteBinAndPopupMenusDelete)
{
    EditorModel& m = window->model();
    click("Cres");
    click("btnWire");
    // A wire end dropped on the waste bin deletes its wire; an element dropped there is deleted too.
    QWidget* bin = window->findChild<QWidget*>("DeleteIcon");
    ASSERT_TRUE(bin);
    const QPoint binCentre = window->view()->viewport()->mapFrom(window->view(), bin->geometry().center());
    const QPointF binScene = window->view()->mapToScene(binCentre);
    drag(m.terminal(1) + QPointF(3, 3), binScene);
    EXPECT_FALSE(m.WireInUse(1));
    drag(QPointF(10, 10), binScene);
    EXPECT_EQ(m.Elements[1].InUse, 0);

    // The wire menu's Delete removes the wire last found under the mouse.
    click("btnWire");
    QTest::mouseClick(window->view()->viewport(), Qt::RightButton, {}, at(QPointF(540, 17)));
    EXPECT_EQ(window->scene()->WireUnderMouse, 2);
    QMenu* menu = window->bands()->band("mnuWire")->menu();
    EXPECT_TRUE(menu->isVisible());
    menu->actions().first()->trigger();
    menu->close();
    EXPECT_FALSE(m.WireInUse(2));
    EXPECT_EQ(m.Dirty, -1);
}

TEST_F(EditorWindowTest, TheCanvasShowsADotAtEveryGridNode)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    window->scene()->render(&painter, QRectF(0, 0, 64, 64), QRectF(400, 400, 64, 64)); // an empty part of the canvas
    painter.end();
    for (const int node : {0, 16, 32, 48})
        EXPECT_EQ(image.pixelColor(node, node), CircuitScene::gridDotColour()) << node;
    EXPECT_EQ(image.pixelColor(8, 8), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(16, 24), QColor(Qt::white));
}

// A picture dropped on the editor window beside the canvas goes to that point of the window, on the grid.
TEST_F(EditorWindowTest, ADropOutsideTheCanvasGoesToThatPointOfTheWindow)
{
    EditorModel& m = window->model();
    click("Cres");
    QWidget* viewport = window->view()->viewport();
    const QPoint from = at(QPointF(m.Elements[1].Left + 10, m.Elements[1].Top + 10));
    const QPoint outside(viewport->width() / 2, -20); // above the canvas, over the tool bars
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, (from + outside) / 2);
    QTest::mouseMove(viewport, outside);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, outside);
    const QPoint inWindow = window->mapFromGlobal(viewport->mapToGlobal(outside));
    EXPECT_EQ(m.Elements[1].Left, Geometry::SnapToGrid(float(inWindow.x()) - m.DragOffsetX));
    EXPECT_EQ(m.Elements[1].Top, Geometry::SnapToGrid(float(inWindow.y()) - m.DragOffsetY));
    EXPECT_EQ(m.Elements[1].InUse, -1);
}

// A save that cannot write keeps the changes marked, so closing still offers to save them.
TEST_F(EditorWindowTest, FailedOrCancelledSaveKeepsTheEditorOpenWithItsChanges)
{
    EditorModel& m = window->model();
    click("Cres");
    window->SetModelFileName(dir.filePath("missing/Model.MDL"), "Model.MDL");
    click("SaveCmd");
    EXPECT_TRUE(messages.last().startsWith("Unable to save the model file"));
    EXPECT_EQ(m.Dirty, -1);

    // Exit, Yes to saving, and the Save As dialog cancelled: the editor stays open.
    window->SetModelFileName({}, {});
    chosenPath.clear();
    answer = MessageService::Yes;
    EXPECT_FALSE(window->close());
    EXPECT_EQ(messages.last(), QStringLiteral("Do you want to save the current model?"));
    EXPECT_EQ(m.Dirty, -1);
    // Cancel keeps it open too; No lets it close.
    answer = MessageService::Cancel;
    EXPECT_FALSE(window->close());
    answer = MessageService::No;
    EXPECT_TRUE(window->close());
}

TEST_F(EditorWindowTest, ParameterDialogKeepsEveryDigitAndRefusesAStartValueOnItsLimit)
{
    ParamDlg* dlg = window->paramDialog();
    ParamEntry p;
    p.Name = "C1";
    p.Initial = 0.5f;
    p.LLEnabled = 1;
    p.LLValue = 1.23456e-3f;
    p.ULEnabled = 1;
    p.ULValue = 1e6f;
    dlg->load(p);
    EXPECT_EQ(dlg->LLValue->text(), QStringLiteral("1.23456E-03"));
    EXPECT_EQ(dlg->ULValue->text(), QStringLiteral("1.00E+06"));
    EXPECT_EQ(dlg->InitParam->text(), QStringLiteral("0.5"));
    ParamEntry stored = p;
    ASSERT_TRUE(dlg->store(stored));
    EXPECT_EQ(stored.LLValue, p.LLValue); // OK without an edit changes nothing
    EXPECT_EQ(stored.ULValue, p.ULValue);
    EXPECT_EQ(stored.Initial, p.Initial);

    dlg->load(p);
    dlg->InitParam->setText("0.00123456"); // equal to the lower limit
    EXPECT_FALSE(dlg->store(stored));
    EXPECT_TRUE(messages.last().startsWith("Initial value out of limits"));
    dlg->LLEnable->setChecked(false);
    dlg->ULEnable->setChecked(false);
    dlg->InitParam->setText("-7");
    ASSERT_TRUE(dlg->store(stored));
    EXPECT_EQ(stored.LLValue, 0);
    EXPECT_EQ(stored.Initial, -7);

    dlg->load(p);
    dlg->PName->setText("two words");
    EXPECT_FALSE(dlg->store(stored));
    dlg->PName->clear();
    EXPECT_FALSE(dlg->store(stored));
    EXPECT_EQ(messages.last(), QStringLiteral("Parameter needs a name!"));
}

} // namespace

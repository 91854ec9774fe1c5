// The shipped impedance analysis script, end to end in the program: the example opens into its Nyquist and
// Bode charts, every command of the script's menu runs through the path a menu click takes, the document is
// saved, reopened and printed to PDF; the circuit fit recovers the generator's parameters, its curve is the
// circuit's impedance at the fitted values, and a QC run fits without any dialog.
#include "ExamplesFixture.h"
#include "BandHost.h"
#include "BandTool.h"
#include "HelpWindow.h"
#include "PdfPages.h"
#include "PrintPreviewForm.h"
#include "PrintSurface.h"
#include "ScriptProject.h"
#include "StatusPanel.h"
#include "ZelvanAxis.h"
#include "ZelvanFits.h"
#include "ZelvanMenu.h"
#include "ZelvanObject.h"
#include "ZelvanPage.h"
#include "ZelvanPages.h"
#include "ZelvanScript.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <complex>
#include <map>

namespace {

const QStringList MenuOrder = {"miEisKramersKronig", "miEisFitSimplexLM", "miEisFitSimplex", "miEisFitLM"};

// The model's parameters by their labels, in the generator's names.
const std::map<QString, QString> GeneratorName{{"R1", "Rs"}, {"Yo2", "Yo"}, {"a3", "a"}, {"R4", "Rct"}, {"W5", "W"}};

// Rs + (CPE || (Rct + Warburg)) at angular frequency w, written out here from the circuit's definition.
std::complex<double> randles(const std::map<QString, double>& p, double w)
{
    const std::complex<double> jw(0.0, w);
    const std::complex<double> cpe = 1.0 / (p.at("Yo2") * std::pow(jw, p.at("a3")));
    const std::complex<double> faradaic = p.at("R4") + 1.0 / (p.at("W5") * std::sqrt(jw));
    return p.at("R1") + cpe * faradaic / (cpe + faradaic);
}

class ImpedanceScriptTest : public ExamplesTest
{
protected:
    void TearDown() override
    {
        PrintPreviewForm::setResponder({});
        ExamplesTest::TearDown();
    }

    static ZelvanChart* chart(QuarroDoc* doc, const QString& tag)
    {
        for (ZelvanPage* page : qobject_cast<ZelvanPages*>(doc->Pages())->pages())
            for (ZelvanObject* entry : page->Objects()->entries())
                if (auto* c = qobject_cast<ZelvanChart*>(entry->TheObject()); c && c->tag() == tag)
                    return c;
        return nullptr;
    }

    // A click on the script's menu entry.
    void click(const QString& identifier)
    {
        BandTool* tool = frame().bands()->tool(identifier);
        ASSERT_NE(tool, nullptr) << identifier.toStdString();
        tool->action()->trigger();
    }

    QString model() const { return appData + QStringLiteral("/Models/RandlesCpeWarburg.MDL"); }

    // The fitted parameters listed by the script: label -> value.
    std::map<QString, double> fitted(QuarroDoc* doc)
    {
        std::map<QString, double> values;
        auto* results = qobject_cast<ZelvanTable*>(object(doc, QStringLiteral("EisFitResults")));
        if (!results || results->Rows() != 2)
            return values;
        const QStringList labels = results->ColumnTags();
        const QList<float> row = results->Row(0);
        for (int c = 0; c < labels.size(); ++c)
            values[labels[c]] = row[c];
        return values;
    }

    void expectTruth(const std::map<QString, double>& values, const char* what)
    {
        const QJsonObject t = truth("Impedance");
        ASSERT_EQ(values.size(), GeneratorName.size()) << what;
        for (const auto& [label, name] : GeneratorName) {
            const double expected = t.value(name).toDouble();
            EXPECT_NEAR(values.at(label), expected, 0.02 * expected) << what << " " << label.toStdString();
        }
    }

    QuarroDoc* saveAndReopen(QuarroDoc* doc, const QString& path)
    {
        doc->setDirty(true);
        if (!doc->InternalSaveAs(path) || !frame().closeDocumentWindow(doc)) {
            ADD_FAILURE() << "save and close " << texts();
            return nullptr;
        }
        return qobject_cast<QuarroDoc*>(frame().InternalOpen(path, true));
    }
};

class ImpedanceDialectTest : public ImpedanceScriptTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ImpedanceDialectTest, EveryMenuCommandRunsAndTheDocumentSavesReopensAndPrints)
{
    QuarroDoc* doc = open(QString::fromLatin1(GetParam()));
    ASSERT_NE(doc, nullptr) << texts();

    // The layout: Nyquist at one-to-one scale from the spectrum, Bode |Z| (log) and phase on Y2 vs log f.
    ZelvanChart* nyquist = chart(doc, QStringLiteral("NyquistChart"));
    ZelvanChart* bode = chart(doc, QStringLiteral("BodeChart"));
    ASSERT_TRUE(nyquist && bode);
    EXPECT_TRUE(nyquist->property("OneToOne").toBool());
    ASSERT_EQ(nyquist->traces()->Count(), 1);
    auto* points = qobject_cast<ZelvanTable*>(nyquist->traces()->at(0)->DataSource());
    ASSERT_NE(points, nullptr);
    ZelvanTable* curve = table(doc, QStringLiteral("ZCURVE"));
    ASSERT_EQ(points->Rows(), curve->Rows());
    EXPECT_EQ(points->Column(0), curve->Column(3));
    EXPECT_FLOAT_EQ(points->Column(1)[30], -curve->Column(4)[30]);
    EXPECT_TRUE(bode->axisObject(ZelvanAxis::X_AXIS)->isLog());
    EXPECT_TRUE(bode->axisObject(ZelvanAxis::Y_AXIS)->isLog());
    ASSERT_EQ(bode->traces()->Count(), 1);
    EXPECT_EQ(bode->traces()->at(0)->XColumn(), 2);
    EXPECT_EQ(bode->traces()->at(0)->YColumn(), 6);
    EXPECT_EQ(bode->traces()->at(0)->Y2Column(), 7);

    // 1: the Kramers-Kronig test leaves only the generator's noise (run again, it replaces its results).
    click(MenuOrder[0]);
    click(MenuOrder[0]);
    auto* kk = qobject_cast<ZelvanTable*>(object(doc, QStringLiteral("KKResults")));
    ASSERT_NE(kk, nullptr) << texts();
    ASSERT_EQ(kk->Rows(), 61);
    float worst = 0;
    for (int c : {6, 7})
        for (float r : kk->Column(c))
            worst = std::max(worst, std::abs(r));
    EXPECT_LT(worst, 5 * truth("Impedance").value(QStringLiteral("NoiseFraction")).toDouble());
    ASSERT_NE(chart(doc, QStringLiteral("KKChart")), nullptr);

    // 3 and 4, then 2: each fit asks for the model in the Models folder.
    for (const QString& command : {MenuOrder[2], MenuOrder[3], MenuOrder[1]}) {
        chosenFiles.push_back({model()});
        requests.clear();
        click(command);
        ASSERT_EQ(requests.size(), 1u) << command.toStdString();
        EXPECT_EQ(requests[0].startFolder, appData + QStringLiteral("/Models"));
        EXPECT_TRUE(requests[0].filter.contains(QStringLiteral("*.MDL")));
        ASSERT_EQ(fitted(doc).size(), 5u) << command.toStdString() << texts();
        if (command == MenuOrder[2])
            expectTruth(fitted(doc), "simplex");
    }
    auto* results = qobject_cast<ZelvanTable*>(object(doc, QStringLiteral("EisFitResults")));
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->Prompt(), QStringLiteral("RandlesCpeWarburg.MDL by Simplex, then Levenberg-Marquardt"));
    const std::map<QString, double> values = fitted(doc);
    expectTruth(values, "simplex, then Levenberg-Marquardt");

    // The fitted curve drawn on both charts is the circuit's impedance at the fitted values.
    auto* best = qobject_cast<ZelvanTable*>(object(doc, QStringLiteral("EisFitCurve")));
    ASSERT_NE(best, nullptr);
    ASSERT_EQ(best->Rows(), 61);
    for (int row : {0, 20, 40, 60}) {
        const QList<float> r = best->Row(row);
        const std::complex<double> z = randles(values, 2 * M_PI * double(r[0]));
        EXPECT_NEAR(r[1], z.real(), 1e-5 * std::abs(z)) << row;
        EXPECT_NEAR(r[3], -z.imag(), 1e-5 * std::abs(z)) << row;
        EXPECT_NEAR(r[4], std::abs(z), 1e-5 * std::abs(z)) << row;
    }
    for (ZelvanChart* c : {nyquist, bode})
        ASSERT_EQ(c->fits()->Count(), 1);
    EXPECT_EQ(nyquist->traces()->Count(), 2);
    EXPECT_EQ(bode->traces()->at(1)->Y2Column(), 5);
    EXPECT_TRUE(messages.empty()) << texts();

    if (std::string(GetParam()) == "Impedance.DTA")
        screenshots(doc, QStringLiteral("impedance"));

    // Saved and reopened: pages, results, fits and the script menu come back.
    QDir().mkpath(frame().m_InitQuarroDir);
    const QString saved = frame().m_InitQuarroDir + QStringLiteral("/Impedance.ZData");
    QuarroDoc* back = saveAndReopen(doc, saved);
    ASSERT_NE(back, nullptr) << texts();
    EXPECT_EQ(fitted(back), values);
    ASSERT_NE(chart(back, QStringLiteral("NyquistChart")), nullptr);
    EXPECT_EQ(chart(back, QStringLiteral("NyquistChart"))->fits()->Count(), 1);
    EXPECT_EQ(chart(back, QStringLiteral("BodeChart"))->fits()->Count(), 1);
    ASSERT_NE(chart(back, QStringLiteral("KKChart")), nullptr);
    EXPECT_EQ(qobject_cast<ZelvanPages*>(back->Pages())->Count(), 4); // Impedance, Set-up, Kramers-Kronig, Fit
    for (const QString& command : MenuOrder)
        EXPECT_NE(frame().bands()->tool(command), nullptr) << command.toStdString();

    // The commands work on the reopened document: the same tables are refilled, the charts keep one fit each.
    chosenFiles.push_back({model()});
    click(MenuOrder[1]);
    click(MenuOrder[0]);
    expectTruth(fitted(back), "reopened");
    EXPECT_EQ(chart(back, QStringLiteral("NyquistChart"))->fits()->Count(), 1);
    EXPECT_EQ(qobject_cast<ZelvanPages*>(back->Pages())->Count(), 4);

    // File Print hands the script "miFilePrint"; the user prints from the report's preview.
    const QString pdf = dir.filePath(QStringLiteral("Impedance.pdf"));
    PrintPreviewForm::setResponder([&](PrintPreviewForm& form) {
        form.VPrinter().printer().setOutputFormat(QPrinter::PdfFormat);
        form.VPrinter().printer().setOutputFileName(pdf);
        form.cmdPrint->click();
    });
    back->scriptProject()->run(QStringLiteral("Main"), QStringLiteral("MenuHandler"), {QStringLiteral("miFilePrint")});
    const QList<QImage> printed = pdfPages(pdf, QStringLiteral("impedance"));
    ASSERT_EQ(printed.size(), 2);
    for (const QImage& page : printed)
        EXPECT_TRUE(hasInk(page));
    EXPECT_TRUE(messages.empty()) << texts();
}

INSTANTIATE_TEST_SUITE_P(Examples, ImpedanceDialectTest, ::testing::Values("Impedance.DTA", "Impedance3.DTA"),
                         [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('.')); });

TEST_F(ImpedanceScriptTest, FurtherSpectraOverlayBothCharts)
{
    QuarroDoc* doc = open(QStringLiteral("Impedance.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    const QString other = documents + QStringLiteral("/Second.DTA");
    ASSERT_TRUE(QFile::copy(example(QStringLiteral("Impedance3.DTA")), other));
    chosenFiles.push_back({other});
    frame().InternalOverlay();
    chosenFiles.push_back({other}); // the same file again draws nothing more
    frame().InternalOverlay();
    EXPECT_TRUE(messages.empty()) << texts();
    for (const char* tag : {"NyquistChart", "BodeChart"}) {
        ZelvanChart* c = chart(doc, QString::fromLatin1(tag));
        ASSERT_EQ(c->traces()->Count(), 2) << tag;
        EXPECT_EQ(c->traces()->at(1)->Category(), int(ZelvanTrace::scOverlay)) << tag;
        EXPECT_EQ(qobject_cast<ZelvanTable*>(c->traces()->at(1)->DataSource())->Rows(), 61) << tag;
    }
}

TEST_F(ImpedanceScriptTest, EveryEntryOfTheMenuHasItsHelpTopic)
{
    QuarroDoc* doc = open(QStringLiteral("Impedance.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    QFile page(HelpWindow::pageFor(doc->Menu()->HelpFile()));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
    const QString html = QString::fromUtf8(page.readAll());
    QSet<int> ids;
    QStringList entries = MenuOrder;
    entries.append(QStringLiteral("mnuImpedance"));
    for (const QString& entry : std::as_const(entries)) {
        BandTool* tool = frame().bands()->tool(entry);
        ASSERT_NE(tool, nullptr) << entry.toStdString();
        EXPECT_FALSE(HelpWindow::anchorFor(html, tool->helpId()).isEmpty()) << entry.toStdString();
        ids.insert(tool->helpId());
    }
    EXPECT_EQ(ids.size(), MenuOrder.size() + 1); // a topic of its own each
}

TEST_F(ImpedanceScriptTest, AFitWithAModelThatCannotBeReadSaysSoInTheStatus)
{
    QuarroDoc* doc = open(QStringLiteral("Impedance3.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    const QString broken = documents + QStringLiteral("/Broken.MDL");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Component Cres 4 5\nParamList 99\n");
    file.close();
    chosenFiles.push_back({broken});
    click(MenuOrder[1]);
    EXPECT_EQ(object(doc, QStringLiteral("EisFitResults")), nullptr);
    EXPECT_TRUE(frame().m_ToolStatus->caption().startsWith(QStringLiteral("Impedance: ")))
        << frame().m_ToolStatus->caption().toStdString();
    // Cancelling the model dialog fits nothing and says nothing.
    chosenFiles.push_back({});
    click(MenuOrder[1]);
    EXPECT_EQ(object(doc, QStringLiteral("EisFitResults")), nullptr);
    EXPECT_TRUE(messages.empty()) << texts();
}

// The fits' limits are script options: Levenberg-Marquardt stopped after one iteration from the model's start
// values is still far from the generator's circuit.
TEST_F(ImpedanceScriptTest, TheIterationLimitIsAScriptOption)
{
    QuarroDoc* doc = open(QStringLiteral("Impedance.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    auto* script = qobject_cast<ZelvanScript*>(doc->ZelvanScript());
    ASSERT_NE(script, nullptr);
    script->SetOption(QStringLiteral("LMIterations"), QStringLiteral("1"), false);
    chosenFiles.push_back({model()});
    click(MenuOrder[3]);
    const std::map<QString, double> values = fitted(doc);
    ASSERT_EQ(values.size(), 5u) << texts();
    EXPECT_GT(std::abs(values.at("R4") / truth("Impedance").value(QStringLiteral("Rct")).toDouble() - 1), 0.1);
}

// A QC run of the second command: the default fit, with the default model and no dialog. The document's
// fitted values are read when the run closes it.
class ImpedanceQcTest : public ImpedanceScriptTest
{
protected:
    class WatchedDocument : public QuarroDoc
    {
    public:
        WatchedDocument(MainFrame& f, AppShell& shell, ImpedanceQcTest& test) : QuarroDoc(f, shell), m_test(test) {}
        bool queryClose() override
        {
            m_test.atClose = m_test.fitted(this);
            if (QObject* results = m_test.object(this, QStringLiteral("EisFitResults")))
                m_test.promptAtClose = results->property("Prompt").toString();
            return QuarroDoc::queryClose();
        }

    private:
        ImpedanceQcTest& m_test;
    };

    QString commandLine() override
    {
        const QString file = documents + QStringLiteral("/Qc.DTA");
        EXPECT_TRUE(QFile::copy(example(QStringLiteral("Impedance.DTA")), file));
        return QStringLiteral("/QC ") + file + QStringLiteral("||2");
    }
    DocumentWindow* makeDocument(MainFrame& f) override { return new WatchedDocument(f, *shell, *this); }

    std::map<QString, double> atClose;
    QString promptAtClose;
};

TEST_F(ImpedanceQcTest, TheDefaultFitRunsWithoutADialog)
{
    EXPECT_TRUE(shell->hasEnded());
    EXPECT_EQ(shell->exitStatus(), 0);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(messages.empty()) << texts();
    EXPECT_EQ(promptAtClose, QStringLiteral("RandlesCpeWarburg.MDL by Simplex, then Levenberg-Marquardt"));
    expectTruth(atClose, "QC");
}

// Without the default model the QC fit fails, and so does the run.
class ImpedanceQcWithoutModelTest : public ImpedanceQcTest
{
protected:
    QString commandLine() override
    {
        EXPECT_TRUE(QFile::remove(model()));
        return ImpedanceQcTest::commandLine();
    }
};

TEST_F(ImpedanceQcWithoutModelTest, TheRunFails)
{
    EXPECT_TRUE(shell->hasEnded());
    EXPECT_EQ(shell->exitStatus(), 1);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(atClose.empty());
}

// The program itself, headless as ./run runs it: a QC run of each command of the script creates the analysis
// classes the script names and ends with status 0.
TEST(ImpedanceProgramRun, EachCommandRunsInTheProgramsQcMode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString runtime = dir.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString file = dir.filePath(QStringLiteral("Impedance3.DTA"));
    ASSERT_TRUE(QFile::copy(TestSupport::sourcePath(QStringLiteral("data/examples/Impedance3.DTA")), file));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("ORVALIS_APPDATA"), dir.filePath(QStringLiteral("appdata"))); // seeded from the stage
    env.insert(QStringLiteral("ORVALIS_DOCUMENTS"), dir.filePath(QStringLiteral("documents")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("no-bus")));
    for (int n = 0; n <= MenuOrder.size(); ++n) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orvalis"),
                      {QStringLiteral("/QC ") + file + QStringLiteral("||") + QString::number(n)});
        ASSERT_TRUE(process.waitForFinished(60000)) << n;
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 0) << n << " " << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("failed"))) << n << " " << errors.toStdString();
    }
}

} // namespace

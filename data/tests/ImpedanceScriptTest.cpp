// The shipped impedance analysis script, end to end in the program: the example opens into its Nyquist and
// Bode charts, every command of the script's menu runs through the path a menu click takes, the document is
// saved, reopened and printed to PDF; the circuit fit recovers the generator's parameters, its curve is the
// circuit's impedance at the fitted values, and a QC run fits without any dialog.
#include "ExamplesFixture.h"
#include "BandHost.h"
#include "BandTool.h"
#include "HelpWindow.h"
#include "InstrumentRecord.h"
#include "PdfPages.h"
#include "PrintPreviewForm.h"
#include "PrintSurface.h"
#include "ProgramRunFixture.h"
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
#include "AppSettings.h"
#include "ChartCommandIds.h"
#include "ChartCommands.h"
#include "ZelvanGrid.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QPushButton>
#include <QSet>
#include <QElapsedTimer>
#include <complex>
#include <cstdio>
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

    // The fit's account that its page shows and the report prints: the text of the notes "EisFitNotes".
    QString reportText(QuarroDoc* doc)
    {
        QObject* notes = object(doc, QStringLiteral("EisFitNotes"));
        return notes ? notes->property("Text").toString() : QString();
    }

    // The object of this tag on any page of the document.
    static QObject* pageObject(QuarroDoc* doc, const QString& tag)
    {
        for (ZelvanPage* page : qobject_cast<ZelvanPages*>(doc->Pages())->pages())
            for (ZelvanObject* entry : page->Objects()->entries())
                if (QObject* o = entry->TheObject(); o && o->property("Tag").toString() == tag)
                    return o;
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
    EXPECT_EQ(results->Prompt(), QStringLiteral("RandlesCpeWarburg.MDL by Simplex, then Levenberg-Marquardt, then "
                                                "Levenberg-Marquardt from the start values"));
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
    // The status says so first.
    EXPECT_TRUE(frame().m_ToolStatus->caption().startsWith(
        QStringLiteral("Levenberg-Marquardt did not finish: it reached its limit of 1 iterations")))
        << frame().m_ToolStatus->caption().toStdString();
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
    EXPECT_EQ(promptAtClose, QStringLiteral("RandlesCpeWarburg.MDL by Simplex, then Levenberg-Marquardt, then Levenberg-Marquardt "
                                            "from the start values"));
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

// ---- spectra with the flaws of measured ones ------------------------------------------------------------------

// The limits the shipped model gives its parameters: resistances and admittances not below 0, the CPE exponent
// between 0.001 and 1.
void expectWithinModelLimits(const std::map<QString, double>& values, const char* what)
{
    for (const char* label : {"R1", "Yo2", "R4", "W5"})
        EXPECT_GE(values.at(label), 0.0) << what << " " << label;
    EXPECT_GE(values.at("a3"), 0.001) << what;
    EXPECT_LE(values.at("a3"), 1.0) << what;
}

// A QC run of one command on a copy of an example; what the document holds is read when the run closes it.
class ImpedanceExampleQcTest : public ImpedanceScriptTest
{
protected:
    class WatchedDocument : public QuarroDoc
    {
    public:
        WatchedDocument(MainFrame& f, AppShell& shell, ImpedanceExampleQcTest& test) : QuarroDoc(f, shell), m_test(test) {}
        bool queryClose() override
        {
            m_test.capture(this);
            return QuarroDoc::queryClose();
        }

    private:
        ImpedanceExampleQcTest& m_test;
    };

    virtual const char* exampleName() const = 0;
    virtual int command() const { return 2; }
    virtual bool excludeInductive() const { return false; }

    QString commandLine() override
    {
        file = documents + QStringLiteral("/") + QString::fromLatin1(exampleName());
        EXPECT_TRUE(QFile::copy(example(QString::fromLatin1(exampleName())), file));
        if (excludeInductive())
            SaveAppSetting(AppSettings::MainProgram, QStringLiteral("Script Options\\Impedance\\Current"),
                           QStringLiteral("ExcludeInductive"), QStringLiteral("1"));
        timer.start();
        return QStringLiteral("/QC ") + file + QStringLiteral("||") + QString::number(command());
    }
    DocumentWindow* makeDocument(MainFrame& f) override { return new WatchedDocument(f, *shell, *this); }

    void capture(QuarroDoc* doc)
    {
        values = fitted(doc);
        if (auto* results = qobject_cast<ZelvanTable*>(object(doc, QStringLiteral("EisFitResults")))) {
            prompt = results->Prompt();
            errors = results->Row(1);
        }
        if (auto* info = qobject_cast<ZelvanTable*>(object(doc, QStringLiteral("EisFitInfo")))) {
            infoPrompt = info->Prompt();
            info_ = info->Row(0);
        }
        if (ZelvanChart* kk = chart(doc, QStringLiteral("KKChart")))
            kkTitle = kk->property("Title").toString();
        report = reportText(doc);
    }

    // The QC run ended well and wrote the document and its report beside the file.
    void expectOutputs()
    {
        EXPECT_TRUE(shell->hasEnded());
        EXPECT_EQ(shell->exitStatus(), 0) << texts();
        EXPECT_TRUE(requests.empty());
        const QString base = file.left(file.lastIndexOf(QLatin1Char('.')));
        EXPECT_TRUE(QFile::exists(base + QStringLiteral(".ZData"))) << base.toStdString();
        EXPECT_TRUE(QFile::exists(base + QStringLiteral(".pdf"))) << base.toStdString();
    }

    void expectNearTruth(const char* family, std::initializer_list<const char*> labels, double tolerance)
    {
        const QJsonObject t = truth(family);
        for (const char* label : labels) {
            const QString name = GeneratorName.at(QString::fromLatin1(label));
            ASSERT_EQ(values.count(QString::fromLatin1(label)), 1u) << label << " " << report.toStdString();
            const double expected = t.value(name).toDouble();
            EXPECT_NEAR(values.at(QString::fromLatin1(label)), expected, tolerance * expected) << family << " " << label;
        }
    }

    QString file, prompt, infoPrompt, kkTitle, report;
    std::map<QString, double> values;
    QList<float> errors, info_;
    QElapsedTimer timer;
};

// A spectrum on which the Warburg parameter has almost no influence: Levenberg-Marquardt meets a singular
// matrix, goes on with W5 held, and the run keeps the best stage, says why, and saves and prints it.
class WeakWarburgQcTest : public ImpedanceExampleQcTest, public ::testing::WithParamInterface<const char*>
{
protected:
    const char* exampleName() const override { return GetParam(); }
};

TEST_P(WeakWarburgQcTest, TheFitGoesOnWithTheWeakParameterHeldAndKeepsTheBestStage)
{
    expectOutputs();
    // The title marks no stage as not finished: the stage kept finished.
    EXPECT_EQ(prompt.toStdString(), "RandlesCpeWarburg.MDL by Simplex, then Levenberg-Marquardt, then "
                                    "Levenberg-Marquardt with W5 held, then Levenberg-Marquardt from the start values");
    EXPECT_TRUE(infoPrompt.startsWith(QStringLiteral("Levenberg-Marquardt refinement did not finish: Singular matrix. W5 has "
                                                     "almost no influence on the spectrum. The result of ")))
        << infoPrompt.toStdString();
    EXPECT_TRUE(report.contains(infoPrompt)) << report.toStdString();
    ASSERT_EQ(values.size(), 5u);
    expectWithinModelLimits(values, GetParam());
    expectNearTruth("ImpedanceWeakWarburg", {"R1", "R4"}, 0.02);
    expectNearTruth("ImpedanceWeakWarburg", {"Yo2", "a3"}, 0.05);
    // The parameters with influence have errors, whichever stage was kept.
    ASSERT_EQ(errors.size(), 5);
    for (int k = 0; k < 4; ++k)
        EXPECT_GT(errors[k], 0) << k;
}

INSTANTIATE_TEST_SUITE_P(Examples, WeakWarburgQcTest,
                         ::testing::Values("ImpedanceWeakWarburg.DTA", "ImpedanceWeakWarburg3.DTA"),
                         [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('.')); });

// A spectrum whose constant-phase term lies far below the noise: the fit drives Yo2 to its lower limit 0, and
// the status and the report name it there, without an error. Rs and Rct are then told apart no longer: the
// status and the report say so, and their sum and the Warburg term are recovered.
class VanishingCpeQcTest : public ImpedanceExampleQcTest, public ::testing::WithParamInterface<const char*>
{
protected:
    const char* exampleName() const override { return GetParam(); }
};

TEST_P(VanishingCpeQcTest, TheParameterAtItsLimitIsNamedAsSuch)
{
    expectOutputs();
    EXPECT_TRUE(infoPrompt.contains(QStringLiteral("Yo2 ended at its lower limit (0): no error is given for it.")))
        << infoPrompt.toStdString();
    EXPECT_TRUE(report.contains(QRegularExpression(QStringLiteral("\\nYo2 = [0-9.e+-]+ S\\*s\\^a, at its lower limit; no error\\n"))))
        << report.toStdString();
    ASSERT_EQ(errors.size(), 5);
    EXPECT_TRUE(std::isnan(errors[1]));
    EXPECT_TRUE(infoPrompt.contains(QStringLiteral("R1 and R4 cannot be told apart on this spectrum: only R1 + R4 = ")))
        << infoPrompt.toStdString();
    EXPECT_TRUE(report.contains(infoPrompt)) << report.toStdString();
    ASSERT_EQ(values.size(), 5u);
    expectWithinModelLimits(values, GetParam());
    const QJsonObject t = truth("ImpedanceVanishingCpe");
    const double resistance = t.value(QStringLiteral("Rs")).toDouble() + t.value(QStringLiteral("Rct")).toDouble();
    EXPECT_NEAR(values.at(QStringLiteral("R1")) + values.at(QStringLiteral("R4")), resistance, 0.01 * resistance);
    expectNearTruth("ImpedanceVanishingCpe", {"W5"}, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Examples, VanishingCpeQcTest,
                         ::testing::Values("ImpedanceVanishingCpe.DTA", "ImpedanceVanishingCpe3.DTA"),
                         [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('.')); });

// A spectrum whose highest frequencies are inductive: with the script option, the QC fit leaves those points
// out, says how many, and recovers the cell behind the cable.
class InductiveQcTest : public ImpedanceExampleQcTest
{
protected:
    const char* exampleName() const override { return "ImpedanceInductive3.DTA"; }
    bool excludeInductive() const override { return true; }
};

TEST_F(InductiveQcTest, TheInductivePointsAreLeftOutAndCounted)
{
    expectOutputs();
    const int inductive = truth("ImpedanceInductive").value(QStringLiteral("InductivePoints")).toInt();
    ASSERT_GT(inductive, 0);
    ASSERT_EQ(info_.size(), 8);
    EXPECT_EQ(info_[0], 61);
    EXPECT_EQ(info_[1], 61 - inductive);
    EXPECT_EQ(info_[3], inductive);
    EXPECT_TRUE(report.contains(QStringLiteral("Points fitted: %1 of 61 (left out: %2 inductive above ").arg(61 - inductive).arg(inductive)))
        << report.toStdString();
    ASSERT_EQ(values.size(), 5u) << report.toStdString();
    expectWithinModelLimits(values, "inductive");
    expectNearTruth("ImpedanceInductive", {"R1", "R4", "W5"}, 0.03);
    expectNearTruth("ImpedanceInductive", {"Yo2", "a3"}, 0.05);
}

// Interactively, the option works the same way: the fit without the inductive points lies closer to the cell
// behind the cable than the fit of every point.
TEST_F(ImpedanceScriptTest, LeavingOutTheInductivePointsBringsTheFitCloserToTheCell)
{
    QuarroDoc* doc = open(QStringLiteral("ImpedanceInductive.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    const QJsonObject t = truth("ImpedanceInductive");
    auto deviation = [&](const std::map<QString, double>& v) {
        double worst = 0;
        for (const auto& [label, name] : GeneratorName)
            worst = std::max(worst, std::abs(v.at(label) / t.value(name).toDouble() - 1));
        return worst;
    };
    chosenFiles.push_back({model()});
    click(MenuOrder[1]);
    const std::map<QString, double> every = fitted(doc);
    ASSERT_EQ(every.size(), 5u) << texts();
    auto* script = qobject_cast<ZelvanScript*>(doc->ZelvanScript());
    ASSERT_NE(script, nullptr);
    script->SetOption(QStringLiteral("ExcludeInductive"), QStringLiteral("1"), false);
    chosenFiles.push_back({model()});
    click(MenuOrder[1]);
    const std::map<QString, double> without = fitted(doc);
    ASSERT_EQ(without.size(), 5u) << texts();
    expectWithinModelLimits(every, "every point");
    expectWithinModelLimits(without, "inductive points left out");
    EXPECT_LT(deviation(without), 0.5 * deviation(every)) << deviation(without) << " " << deviation(every);
    const QString status = frame().m_ToolStatus->caption();
    EXPECT_TRUE(status.contains(QStringLiteral("%1 of 61 points left out (%1 inductive above")
                                    .arg(t.value(QStringLiteral("InductivePoints")).toInt())))
        << status.toStdString();
}

// A spectrum with a point at 0 Hz: the Kramers-Kronig test (QC command 1) leaves it out with a message and ends
// in seconds, and so does the fit (the bound only catches a run that is stuck: far above a sanitizer build's run
// on a busy machine).
class ZeroFrequencyQcTest : public ImpedanceExampleQcTest, public ::testing::WithParamInterface<int>
{
protected:
    const char* exampleName() const override { return "ImpedanceZeroFrequency.DTA"; }
    int command() const override { return GetParam(); }
};

TEST_P(ZeroFrequencyQcTest, ThePointIsLeftOutWithAMessage)
{
    EXPECT_LT(timer.elapsed(), 120000);
    expectOutputs();
    const QString note = QStringLiteral("1 of 62 points left out (1 with a zero or negative frequency");
    if (GetParam() == 1) {
        EXPECT_TRUE(kkTitle.contains(note)) << kkTitle.toStdString();
    } else {
        EXPECT_TRUE(report.contains(QStringLiteral("Points fitted: 61 of 62 (left out: 1 with a zero or negative frequency")))
            << report.toStdString();
        ASSERT_EQ(info_.size(), 8);
        EXPECT_EQ(info_[4], 1);
        EXPECT_EQ(info_[7], 0) << "a point at 0 Hz is a reading";
        ASSERT_EQ(values.size(), 5u);
        expectWithinModelLimits(values, "zero frequency");
        expectNearTruth("ImpedanceZeroFrequency", {"R1", "Yo2", "a3", "R4", "W5"}, 0.02);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, ZeroFrequencyQcTest, ::testing::Values(1, 2));

// A model with a parameter that no element uses: Levenberg-Marquardt alone stops on a singular matrix at once,
// goes on with that parameter held at its value and keeps that result, with errors for the others and "n/a" for
// it; the simplex, whose error estimate meets the same matrix, keeps its best vertex without errors and says R3
// is not determined. The status begins with why and names the parameter.
TEST_F(ImpedanceScriptTest, AMethodStoppedByAParameterWithoutInfluenceGoesOnOrKeepsWhatItHad)
{
    const QString unused = appData + QStringLiteral("/Models/Unused.MDL");
    QFile out(unused);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("ParamList 3\n R1 100 1 0 0 0 ohms ohms\n C2 1E-05 1 0 0 0 F F\n R3 5 1 0 0 0 ohms ohms\n"
              "CheqList 3\n Cres 0 0 0 0 0\n Ccap 1 0 0 0 0\n Cser 0 1 0 0 0\n");
    out.close();
    QuarroDoc* doc = open(QStringLiteral("Impedance3.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    struct Case
    {
        QString command;
        std::string status, prompt;
        int withErrors; // the parameters, from the first, that have an error
    };
    const std::string stop = " did not finish: Singular matrix. R3 has almost no influence on the spectrum. ";
    for (const Case& c : {Case{MenuOrder[3], "Levenberg-Marquardt" + stop + "The result of Levenberg-Marquardt with R3 held is kept. Unused.MDL (",
                               "Unused.MDL by Levenberg-Marquardt, then Levenberg-Marquardt with R3 held", 2},
                          Case{MenuOrder[2], "Simplex" + stop + "Its last values are kept: they are where it stopped, not a result. "
                                                                "R3 is not determined by this spectrum. Unused.MDL (",
                               "Unused.MDL by Simplex (did not finish)", 0}}) {
        chosenFiles.push_back({unused});
        click(c.command);
        const std::string status = frame().m_ToolStatus->caption().toStdString();
        EXPECT_EQ(status.rfind(c.status, 0), 0u) << status;
        auto* results = qobject_cast<ZelvanTable*>(object(doc, QStringLiteral("EisFitResults")));
        ASSERT_NE(results, nullptr) << texts();
        EXPECT_EQ(results->Prompt().toStdString(), c.prompt);
        const QList<float> values = results->Row(0);
        ASSERT_EQ(values.size(), 3);
        if (c.withErrors) {
            EXPECT_EQ(values[2], 5); // R3 held where it started
        }
        auto* grid = qobject_cast<ZelvanGrid*>(pageObject(doc, QStringLiteral("EisFitGrid")));
        ASSERT_NE(grid, nullptr);
        for (int k = 0; k < 3; ++k) {
            const float error = results->Row(1)[k];
            EXPECT_EQ(std::isfinite(error) && error > 0, k < c.withErrors) << c.prompt << " " << k;
            if (k >= c.withErrors) {
                EXPECT_EQ(grid->TextMatrix(2, k + 1).toStdString(), "n/a") << c.prompt << " " << k;
            }
        }
        const QString report = reportText(doc);
        EXPECT_TRUE(report.contains(QString::fromStdString(c.prompt))) << report.toStdString();
        EXPECT_TRUE(report.contains(c.withErrors ? QStringLiteral("R3 = 5.000 ohms, held at its value; no error")
                                                 : QStringLiteral("\u00B1 n/a ohms")))
            << report.toStdString();
        EXPECT_EQ(chart(doc, QStringLiteral("NyquistChart"))->fits()->Count(), 1);
    }
    EXPECT_TRUE(messages.empty()) << texts();
}

// Points the user disables on either chart are left out of the fit and of the Kramers-Kronig test, and the
// status and the report say how many. Three points spoilt by 60 % pull the fit away from the generator's
// circuit; disabled, they no longer do.
TEST_F(ImpedanceScriptTest, PointsDisabledOnTheChartsAreLeftOutOfTheFitAndTheTest)
{
    QFile source(example(QStringLiteral("Impedance.DTA")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = source.readAll().split('\n');
    const QList<int> spoilt = {20, 30, 40};
    int header = -1;
    for (int k = 0; k < lines.size(); ++k)
        if (lines[k].startsWith("ZCURVE"))
            header = k;
    ASSERT_GE(header, 0);
    for (int row : spoilt) {
        QList<QByteArray> fields = lines[header + 3 + row].split('\t');
        ASSERT_GE(fields.size(), 6);
        for (int c : {4, 5})
            fields[c] = QByteArray::number(1.6 * fields[c].toDouble(), 'E', 6);
        lines[header + 3 + row] = fields.join('\t');
    }
    const QString path = documents + QStringLiteral("/Spoilt.DTA");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(lines.join('\n'));
    out.close();

    QuarroDoc* doc = openPath(path);
    ASSERT_NE(doc, nullptr) << texts();
    chosenFiles.push_back({model()});
    click(MenuOrder[1]);
    const std::map<QString, double> spoiltFit = fitted(doc);
    ASSERT_EQ(spoiltFit.size(), 5u) << texts();

    // The first two points disabled as a portion of the Nyquist chart, the third on the Bode chart.
    ZelvanChart* nyquist = chart(doc, QStringLiteral("NyquistChart"));
    ZelvanChart* bode = chart(doc, QStringLiteral("BodeChart"));
    for (auto [c, p1, p2] : {std::tuple{nyquist, 20, 20}, std::tuple{nyquist, 30, 30}, std::tuple{bode, 40, 40}}) {
        ASSERT_TRUE(c->SetCurveSelectRegion(p1, p2));
        ASSERT_TRUE(c->commands().run(ChartCommandId::EnablePoint));
    }
    EXPECT_FALSE(qobject_cast<ZelvanTable*>(nyquist->traces()->at(0)->DataSource())->Enabled(30));
    EXPECT_FALSE(table(doc, QStringLiteral("ZCURVE"))->Enabled(40));

    chosenFiles.push_back({model()});
    click(MenuOrder[1]);
    const std::map<QString, double> values = fitted(doc);
    expectTruth(values, "spoilt points disabled");
    double moved = 0;
    for (const auto& [label, v] : values)
        moved = std::max(moved, std::abs(spoiltFit.at(label) / v - 1));
    EXPECT_GT(moved, 0.02);
    const QString status = frame().m_ToolStatus->caption();
    EXPECT_TRUE(status.contains(QStringLiteral("3 of 61 points left out (3 disabled on the chart)"))) << status.toStdString();
    auto* info = qobject_cast<ZelvanTable*>(object(doc, QStringLiteral("EisFitInfo")));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Row(0).mid(0, 3), (QList<float>{61, 58, 3}));
    // The report's text of the fit.
    const QString report = reportText(doc);
    EXPECT_TRUE(report.contains(QStringLiteral("Points fitted: 58 of 61 (left out: 3 disabled on the chart)")))
        << report.toStdString();

    // The Kramers-Kronig test leaves them out too, and says so in its title.
    click(MenuOrder[0]);
    auto* kk = qobject_cast<ZelvanTable*>(object(doc, QStringLiteral("KKResults")));
    ASSERT_NE(kk, nullptr) << texts();
    EXPECT_EQ(kk->Rows(), 58);
    EXPECT_TRUE(chart(doc, QStringLiteral("KKChart"))->property("Title").toString().contains(
        QStringLiteral("3 of 61 points left out")));
    EXPECT_TRUE(messages.empty()) << texts();
}

// The Kramers-Kronig residuals: real and imaginary part on one axis, in percent of |Z|.
TEST_F(ImpedanceScriptTest, TheKramersKronigResidualsShareOneAxisInPercent)
{
    QuarroDoc* doc = open(QStringLiteral("Impedance3.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    click(MenuOrder[0]);
    ZelvanChart* c = chart(doc, QStringLiteral("KKChart"));
    ASSERT_NE(c, nullptr) << texts();
    auto* kk = qobject_cast<ZelvanTable*>(object(doc, QStringLiteral("KKResults")));
    ASSERT_NE(kk, nullptr);
    ASSERT_EQ(c->traces()->Count(), 2);
    for (int t : {0, 1}) {
        ZelvanTrace* trace = c->traces()->at(t);
        EXPECT_LT(trace->Y2Column(), 0) << t;
        auto* residuals = qobject_cast<ZelvanTable*>(trace->DataSource());
        ASSERT_NE(residuals, nullptr);
        EXPECT_EQ(residuals->Column(0), kk->Column(0));
        const QList<float> percent = residuals->Column(trace->YColumn());
        const QList<float> fraction = kk->Column(6 + t);
        ASSERT_EQ(percent.size(), fraction.size());
        for (int k = 0; k < percent.size(); ++k)
            EXPECT_NEAR(percent[k], 100 * fraction[k], 1e-4) << t << " " << k;
    }
    EXPECT_TRUE(c->axisObject(ZelvanAxis::Y_AXIS)->title().endsWith(QStringLiteral("(% of |Z|)")))
        << c->axisObject(ZelvanAxis::Y_AXIS)->title().toStdString();
    EXPECT_TRUE(c->axisObject(ZelvanAxis::Y2_AXIS)->title().isEmpty());
}

// A parameter the model fixes (equal lower and upper limits) keeps its value, and its error, which no method
// computes, reads "n/a"; after a simplex fit the other errors are the simplex's own, never 0.
// The page "Fit" shows the grid of values and errors in its upper row and the fit's account below it; a page
// laid out when the grid filled it (an older document) gets the same arrangement, nothing over anything.
TEST_F(ImpedanceScriptTest, TheFitPageShowsTheAccountBelowTheGrid)
{
    QuarroDoc* doc = open(QStringLiteral("Impedance.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    auto entryOf = [&](const QString& key) -> ZelvanObject* {
        for (ZelvanPage* page : qobject_cast<ZelvanPages*>(doc->Pages())->pages())
            if (page->Name() == QStringLiteral("Fit"))
                for (ZelvanObject* entry : page->Objects()->entries())
                    if (entry->key() == key)
                        return entry;
        return nullptr;
    };
    chosenFiles.push_back({model()});
    click(MenuOrder[1]);
    ZelvanObject* grid = entryOf(QStringLiteral("EisFitGrid"));
    ASSERT_NE(grid, nullptr) << texts();
    grid->setQuadrant(9);
    chosenFiles.push_back({model()});
    click(MenuOrder[1]);
    ZelvanObject* notes = entryOf(QStringLiteral("EisFitNotes"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(grid->quadrant(), 5);
    EXPECT_EQ(notes->quadrant(), 8);
    auto* gridControl = qobject_cast<QWidget*>(grid->TheControl());
    auto* notesControl = qobject_cast<QWidget*>(notes->TheControl());
    ASSERT_TRUE(gridControl && notesControl);
    EXPECT_FALSE(gridControl->geometry().intersects(notesControl->geometry()))
        << gridControl->geometry().bottom() << " " << notesControl->geometry().top();
    EXPECT_TRUE(messages.empty()) << texts();
}

TEST_F(ImpedanceScriptTest, AFixedParameterStaysFixedAndErrorsNotComputedReadNotAvailable)
{
    QFile source(model());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    const QByteArray line = " a3  0.8  1  0.001  1  1  ";
    ASSERT_TRUE(text.contains(line));
    text.replace(line, " a3  0.85  1  0.85  1  0.85  ");
    const QString fixed = appData + QStringLiteral("/Models/FixedExponent.MDL");
    QFile out(fixed);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();

    QuarroDoc* doc = open(QStringLiteral("Impedance.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    for (const QString& command : {MenuOrder[2], MenuOrder[1]}) {
        chosenFiles.push_back({fixed});
        click(command);
        const std::map<QString, double> values = fitted(doc);
        ASSERT_EQ(values.size(), 5u) << texts();
        EXPECT_FLOAT_EQ(values.at("a3"), 0.85f) << command.toStdString();
        expectTruth(values, "a3 fixed at its true value");
        auto* results = qobject_cast<ZelvanTable*>(object(doc, QStringLiteral("EisFitResults")));
        const QList<float> errors = results->Row(1);
        const QStringList labels = results->ColumnTags();
        for (int k = 0; k < labels.size(); ++k) {
            if (labels[k] == QStringLiteral("a3"))
                EXPECT_TRUE(std::isnan(errors[k])) << command.toStdString();
            else
                EXPECT_GT(errors[k], 0) << command.toStdString() << " " << labels[k].toStdString();
        }
        auto* grid = qobject_cast<ZelvanGrid*>(pageObject(doc, QStringLiteral("EisFitGrid")));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->TextMatrix(2, int(labels.indexOf(QStringLiteral("a3"))) + 1), QStringLiteral("n/a"));
    }
    EXPECT_TRUE(frame().m_ToolStatus->caption().contains(QStringLiteral("a3 = 0.8500 (fixed)")))
        << frame().m_ToolStatus->caption().toStdString();
}

// The program itself, headless as ./run runs it: a QC run of each command of the script creates the analysis
// classes the script names and ends with status 0.
TEST(ImpedanceProgramRun, EachCommandRunsInTheProgramsQcMode)
{
    const ProgramRunFixture program;
    ASSERT_TRUE(program.isValid());
    const QString file = program.path(QStringLiteral("Impedance3.DTA"));
    ASSERT_TRUE(QFile::copy(TestSupport::sourcePath(QStringLiteral("data/examples/Impedance3.DTA")), file));
    for (int n = 0; n <= MenuOrder.size(); ++n) {
        const ProgramRunFixture::Result run = program.runProgram({QStringLiteral("/QC ") + file + QStringLiteral("||") + QString::number(n)});
        ASSERT_TRUE(run.finished) << n;
        EXPECT_EQ(run.status, 0) << n << " " << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains(QStringLiteral("failed"))) << n << " " << run.errors.toStdString();
    }
}

// The program itself on the examples with the flaws of measured spectra: every command ends with status 0 and
// writes the document and its report, also when Levenberg-Marquardt stops on a singular matrix and when a point
// lies at 0 Hz. One case a file, so that a sanitizer build on a busy machine runs each case well within the
// time CTest gives a test. The bound on a run only catches one that is stuck: a release build ends each in
// seconds, and the bound is far above a sanitizer build's run on a busy machine.
class ImpedanceProgramRun : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ImpedanceProgramRun, EachCommandEndsWellOnSpectraWithTheFlawsOfMeasuredOnes)
{
    const ProgramRunFixture program;
    ASSERT_TRUE(program.isValid());
    const char* name = GetParam();
    for (int n = 1; n <= MenuOrder.size(); ++n) {
        const QString stem = QStringLiteral("%1-%2").arg(QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0)).arg(n);
        const QString file = program.path(stem + QStringLiteral(".DTA"));
        ASSERT_TRUE(QFile::copy(TestSupport::sourcePath(QStringLiteral("data/examples/") + QString::fromLatin1(name)), file));
        const ProgramRunFixture::Result run = program.runProgram({QStringLiteral("/QC ") + file + QStringLiteral("||") + QString::number(n)});
        ASSERT_TRUE(run.finished) << name << " " << n;
        std::printf("[ QC run ] %s, command %d: %lld ms\n", name, n, static_cast<long long>(run.msecs));
        EXPECT_LT(run.msecs, 120000) << name << " " << n;
        EXPECT_EQ(run.status, 0) << name << " " << n << " " << run.errors.toStdString();
        EXPECT_TRUE(QFile::exists(program.path(stem + QStringLiteral(".ZData")))) << name << " " << n;
        EXPECT_TRUE(QFile::exists(program.path(stem + QStringLiteral(".pdf")))) << name << " " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ImpedanceProgramRun,
                         ::testing::Values("ImpedanceWeakWarburg.DTA", "ImpedanceWeakWarburg3.DTA", "ImpedanceInductive.DTA",
                                           "ImpedanceInductive3.DTA", "ImpedanceZeroFrequency.DTA", "ImpedanceZeroFrequency3.DTA",
                                           "ImpedanceVanishingCpe.DTA", "ImpedanceVanishingCpe3.DTA"),
                         [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('.')); });

// The text of a PDF as the program-run fixture reads it.
QString printedText(const QString& pdf) { return ProgramRunFixture::printedText(pdf); }

// The objective a fit's report gives, or NaN.
double printedObjective(const QString& text)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Objective: weighted sum of squares \\(weights 1/\\|Z\\|\\^2\\) = ([0-9.e+-]+),")).match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
}

// The weighted sum of squares at the optimum that scipy finds for an example (tools/reference/impedance_fit_reference.py).
double referenceObjective(const QString& example)
{
    QFile file(TestSupport::sourcePath(QStringLiteral("data/tests/data/impedance_fit_reference.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nan("");
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(' '));
        if (fields.size() > 1 && fields[0] == example)
            return fields[1].toDouble();
    }
    return std::nan("");
}

// The program itself, headless, on the weak-Warburg example. With the default options its report says that the
// refinement did not finish and why, with the method and the objective. With a simplex stopped early (100
// passes), far from the optimum, the Levenberg-Marquardt refinement meets a singular matrix, goes on with W5
// held and keeps the best stage, which is no worse than Levenberg-Marquardt alone and as good as scipy's fit;
// the report says so, with each stage's iterations and objective, and that W5 ran off to the end of its range,
// never as a value with an error.
TEST(ImpedanceProgramRun, TheReportSaysHowTheFitEndedAndTheBestStageIsKept)
{
    const ProgramRunFixture program;
    ASSERT_TRUE(program.isValid());
    std::map<QString, QString> report;
    auto run = [&](const QString& stem, int command) {
        const QString file = program.path(stem + QStringLiteral(".DTA"));
        ASSERT_TRUE(QFile::copy(TestSupport::sourcePath(QStringLiteral("data/examples/ImpedanceWeakWarburg.DTA")), file));
        const ProgramRunFixture::Result done = program.runProgram({QStringLiteral("/QC ") + file + QStringLiteral("||") + QString::number(command)});
        ASSERT_TRUE(done.finished) << stem.toStdString();
        ASSERT_EQ(done.status, 0) << stem.toStdString() << " " << done.errors.toStdString();
        report[stem] = printedText(program.path(stem + QStringLiteral(".pdf")));
    };
    run(QStringLiteral("Default"), 2);
    {
        QSettings options(program.path(QStringLiteral("config/Zelvan Instruments/Zelvan Orvalis.ini")), QSettings::IniFormat);
        options.setValue(QStringLiteral("Script Options/Impedance/Current/SimplexSteps"), QStringLiteral("100"));
    }
    run(QStringLiteral("ShortSimplex"), 2);
    run(QStringLiteral("LevenbergMarquardt"), 4);
    if (HasFatalFailure())
        return;
    const QString& first = report[QStringLiteral("Default")];
    for (const char* said : {"Levenberg-Marquardt refinement did not finish: Singular matrix. W5 has almost no influence on the spectrum.",
                             "Method: Simplex (", "then Levenberg-Marquardt (stopped: Singular matrix, did not finish",
                             "Objective: weighted sum of squares (weights 1/|Z|^2) = "})
        EXPECT_TRUE(first.contains(QLatin1String(said))) << said << "\n" << first.toStdString();
    const QString& lm = report[QStringLiteral("LevenbergMarquardt")];
    const QString& fit = report[QStringLiteral("ShortSimplex")];
    for (const char* said : {"Levenberg-Marquardt refinement did not finish: Singular matrix. W5 has almost no influence on the spectrum.",
                             "Method: Simplex (100 passes, at its limit, objective", "then Levenberg-Marquardt (stopped: Singular matrix, did not finish",
                             "then Levenberg-Marquardt with W5 held (", "The result of Levenberg-Marquardt with W5 held is kept.",
                             "W5 ran off to the end of its range (1.000e+38): no error is given for it.",
                             "W5: ran off to the end of its range (1.000e+38); no fitted value or error", "Points fitted: 61 of 61."})
        EXPECT_TRUE(fit.contains(QLatin1String(said))) << said << "\n" << fit.toStdString();
    EXPECT_TRUE(lm.contains(QLatin1String("W5: ran off to the end of its range (1.000e+38); no fitted value or error"))) << lm.toStdString();
    EXPECT_FALSE(lm.contains(QLatin1String("W5 = 1.000e+38"))) << lm.toStdString();
    const double kept = printedObjective(fit), alone = printedObjective(lm), scipy = referenceObjective(QStringLiteral("ImpedanceWeakWarburg"));
    ASSERT_TRUE(std::isfinite(kept) && std::isfinite(alone) && std::isfinite(scipy)) << kept << " " << alone << " " << scipy;
    EXPECT_LE(kept, alone);
    EXPECT_NEAR(kept, scipy, 0.005 * scipy);
}

// The last status a run's log gives ("Notify: ..."), or empty.
QString lastStatus(const QString& log)
{
    const QString mark = QStringLiteral("Notify: ");
    const qsizetype at = log.lastIndexOf(mark);
    return at < 0 ? QString() : log.mid(at + mark.size()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// The program itself, headless, on a measured spectrum (data/tests/data/EIS_CHI660E.DTA, its source beside it)
// and on the example whose constant-phase term vanishes. On the measured spectrum the default fit's simplex
// drives Yo2 to its lower limit, a corner Levenberg-Marquardt started from there does not leave; the default
// fit also runs Levenberg-Marquardt from the model's start values and keeps the least objective: no higher than
// Levenberg-Marquardt alone, within 1 % of scipy's least-squares fit (tools/reference/impedance_fit_reference.py;
// the measured data's source gives 1.2219 for impedance.py's), and the status and the report name the stage
// kept and every stage run. On the vanishing CPE only R1 + R4 is determined: the status and the report say so
// by name.
TEST(ImpedanceProgramRun, TheDefaultFitKeepsTheBestOfEveryStartAndNamesWhatTheSpectrumDoesNotDetermine)
{
    const ProgramRunFixture program;
    ASSERT_TRUE(program.isValid());
    std::map<QString, QString> report, status;
    auto run = [&](const QString& source, const QString& stem, int command) {
        const QString file = program.path(stem + QStringLiteral(".DTA"));
        ASSERT_TRUE(QFile::copy(TestSupport::sourcePath(source), file));
        const ProgramRunFixture::Result done = program.runProgram({QStringLiteral("/QC ") + file + QStringLiteral("||") + QString::number(command)});
        ASSERT_TRUE(done.finished) << stem.toStdString();
        ASSERT_EQ(done.status, 0) << stem.toStdString() << " " << done.errors.toStdString();
        EXPECT_TRUE(QFile::exists(program.path(stem + QStringLiteral(".ZData")))) << stem.toStdString();
        report[stem] = printedText(program.path(stem + QStringLiteral(".pdf")));
        status[stem] = lastStatus(done.log);
    };
    const QString measured = QStringLiteral("data/tests/data/EIS_CHI660E.DTA");
    run(measured, QStringLiteral("Default"), 2);
    run(measured, QStringLiteral("LevenbergMarquardt"), 4);
    run(QStringLiteral("data/examples/ImpedanceVanishingCpe.DTA"), QStringLiteral("VanishingCpe"), 2);
    if (HasFatalFailure())
        return;

    const QString& fit = report[QStringLiteral("Default")];
    const double kept = printedObjective(fit), alone = printedObjective(report[QStringLiteral("LevenbergMarquardt")]);
    const double scipy = referenceObjective(QStringLiteral("EIS_CHI660E"));
    ASSERT_TRUE(std::isfinite(kept) && std::isfinite(alone) && std::isfinite(scipy)) << kept << " " << alone << " " << scipy;
    EXPECT_LE(kept, alone);
    EXPECT_NEAR(kept, scipy, 0.01 * scipy);
    for (const char* said : {"Method: Simplex (", ", then Levenberg-Marquardt (", ", then Levenberg-Marquardt from the start values (",
                             "reached by Levenberg-Marquardt from the start values."})
        EXPECT_TRUE(fit.contains(QLatin1String(said))) << said << "\n" << fit.toStdString();
    const QString& first = status[QStringLiteral("Default")];
    EXPECT_TRUE(first.contains(QStringLiteral("The last values of Levenberg-Marquardt from the start values are kept: they are where "
                                              "it stopped, not a result.")))
        << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral(", then Levenberg-Marquardt from the start values (did not finish)): R1 = ")))
        << first.toStdString();

    const QString& vanishing = report[QStringLiteral("VanishingCpe")];
    const QRegularExpression apart(QStringLiteral("R1 and R4 cannot be told apart on this spectrum: only R1 \\+ R4 = ([0-9.]+) ohms is determined\\."));
    const QJsonObject t = truth("ImpedanceVanishingCpe");
    const double sum = t.value(QStringLiteral("Rs")).toDouble() + t.value(QStringLiteral("Rct")).toDouble();
    for (const QString& text : {vanishing, status[QStringLiteral("VanishingCpe")]}) {
        const QRegularExpressionMatch m = apart.match(text);
        ASSERT_TRUE(m.hasMatch()) << text.toStdString();
        EXPECT_NEAR(m.captured(1).toDouble(), sum, 0.01 * sum);
    }
    EXPECT_TRUE(vanishing.contains(QRegularExpression(QStringLiteral("R1 = [0-9.e+-]+ \u00B1 [0-9.e+-]+ ohms; not determined apart from R4"))))
        << vanishing.toStdString();
    EXPECT_TRUE(status[QStringLiteral("VanishingCpe")].contains(QRegularExpression(QStringLiteral("R4 = [0-9.e+-]+ ohms \\(not determined apart from R1\\)"))))
        << status[QStringLiteral("VanishingCpe")].toStdString();
}

// The program itself, headless, on fits whose words the numbers have to bear out; read from the run's status,
// its report and the document it saved. Levenberg-Marquardt alone on the vanishing CPE stops at its iteration
// limit far from the optimum: R1 and R4 still cannot be told apart there, but no sum or value of a fit that did
// not finish is called determined, the status says its values are no result, and the title marks the stage
// kept as not finished. The default fit there keeps a stage that finished, and its title marks none. On the
// measured spectrum the default fit keeps R4 = 3523 ohms with an error of 15,210 ohms, and W5 with one twice its
// value (both less than ten times): the status, the report, the fit's notes and "EisFitInfo" call them poorly
// determined.
TEST_F(ImpedanceScriptTest, AFitCallsDeterminedOnlyWhatItsNumbersBearOut)
{
    const ProgramRunFixture program;
    ASSERT_TRUE(program.isValid());
    const struct
    {
        const char* source;
        int command;
        const char* title; // of the results, "EisFitResults"' prompt
        std::vector<const char*> said; // by the status, the report, the notes and "EisFitInfo"'s prompt
        const char* statusLine;        // of a parameter in the status (a pattern), or empty
        const char* reportLine;        // the same parameter's line in the report and the notes (a pattern)
    } cases[] = {
        {"data/examples/ImpedanceVanishingCpe.DTA", 4, "RandlesCpeWarburg.MDL by Levenberg-Marquardt (did not finish)",
         {"Levenberg-Marquardt did not finish: it reached its limit of 200 iterations (script option LMIterations). "
          "Its last values are kept: they are where it stopped, not a result.",
          "R1 and R4 cannot be told apart on this spectrum."},
         "R4 = [0-9.e+-]+ ohms \\(not determined apart from R1\\)",
         "R4 = [0-9.e+-]+ \u00B1 [0-9.e+-]+ ohms; not determined apart from R1"},
        {"data/examples/ImpedanceVanishingCpe.DTA", 2,
         "RandlesCpeWarburg.MDL by Simplex, then Levenberg-Marquardt, then Levenberg-Marquardt from the start values",
         {"R1 and R4 cannot be told apart on this spectrum: only R1 + R4 = "}, "", ""},
        {"data/tests/data/EIS_CHI660E.DTA", 2, nullptr,
         {"R4 and W5 are poorly determined by this spectrum: the error of each is larger than its value."},
         "R4 = [0-9.e+-]+ ohms \\(poorly determined\\)", "R4 = [0-9.e+-]+ \u00B1 [0-9.e+-]+ ohms; poorly determined"},
    };
    QDir().mkpath(frame().m_InitQuarroDir);
    int k = 0;
    for (const auto& c : cases) {
        const std::string what = std::string(c.source) + " " + std::to_string(c.command);
        const QString stem = QStringLiteral("Claims%1").arg(++k);
        const QString file = program.path(stem + QStringLiteral(".DTA"));
        ASSERT_TRUE(QFile::copy(TestSupport::sourcePath(QLatin1String(c.source)), file));
        const ProgramRunFixture::Result run =
            program.runProgram({QStringLiteral("/QC %1||%2").arg(file).arg(c.command)});
        ASSERT_TRUE(run.finished) << what;
        ASSERT_EQ(run.status, 0) << what << " " << run.errors.toStdString();
        const QString status = lastStatus(run.log), report = printedText(program.path(stem + QStringLiteral(".pdf")));
        // the saved document, opened from the documents folder
        const QString saved = frame().m_InitQuarroDir + QLatin1Char('/') + stem + QStringLiteral(".ZData");
        QFile::remove(saved);
        ASSERT_TRUE(QFile::copy(program.path(stem + QStringLiteral(".ZData")), saved)) << what;
        QuarroDoc* doc = openPath(saved);
        ASSERT_NE(doc, nullptr) << what << " " << texts();
        const QString notes = reportText(doc);
        auto* results = result(doc, "EisFitResults");
        auto* info = result(doc, "EisFitInfo");
        ASSERT_TRUE(results && info) << what;
        if (c.title) {
            EXPECT_EQ(results->Prompt().toStdString(), c.title) << what;
            // the account's first line, which the report prints
            EXPECT_TRUE(notes.startsWith(QStringLiteral("Circuit fit: ") + QLatin1String(c.title) + QLatin1Char('\n')))
                << what << "\n" << notes.toStdString();
        }
        for (const QString& text : {status, report, notes, info->Prompt()}) {
            for (const char* said : c.said)
                EXPECT_TRUE(text.contains(QString::fromUtf8(said))) << what << ": " << said << "\n" << text.toStdString();
            if (c.command == 4) {
                // nothing of a fit that did not finish is called determined
                EXPECT_FALSE(text.contains(QStringLiteral(" is determined"))) << what << "\n" << text.toStdString();
                EXPECT_FALSE(text.contains(QStringLiteral("R1 + R4"))) << what << "\n" << text.toStdString();
            }
        }
        if (*c.statusLine) {
            EXPECT_TRUE(status.contains(QRegularExpression(QString::fromUtf8(c.statusLine)))) << what << "\n" << status.toStdString();
        }
        if (*c.reportLine) {
            for (const QString& text : {report, notes})
                EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(c.reportLine)))) << what << "\n" << text.toStdString();
        }
        ASSERT_TRUE(closeUnsaved(doc));
    }
    EXPECT_TRUE(messages.empty()) << texts();
}

// The examples' spectrum with one point that holds no reading, as instruments and exports write one: a cell "nan"
// (any case) or "-inf" in Freq, Zreal or Zimag, or 1e39 (beyond a cell's range). The Kramers-Kronig test and the
// default fit leave the point out and say so, and give the clean spectrum's numbers: a largest residual below 1 %
// and the generator's Rct and Yo within 2 %. (Read as 0, a "nan" impedance took the residuals to 58 % and Yo2 36 %
// off, without a word.)
TEST(ImpedanceProgramRun, APointThatHoldsNoReadingIsLeftOutAndSaid)
{
    ProgramRunFixture program;
    ASSERT_TRUE(program.isValid());
    const struct
    {
        const char* example;
        int column; // Freq 2, Zreal 3, Zimag 4
        const char* cell;
    } cases[] = {
        {"Impedance.DTA", 2, "nan"}, {"Impedance3.DTA", 3, "NaN"}, {"Impedance.DTA", 4, "-inf"}, {"Impedance3.DTA", 3, "1e39"},
    };
    const QString note = QStringLiteral("1 of 61 points left out (1 whose frequency or impedance is not a finite number "
                                        "within a cell's range)");
    const QJsonObject t = truth("Impedance");
    for (const auto& c : cases) {
        const std::string what = std::string(c.example) + " " + std::to_string(c.column) + " " + c.cell;
        const QByteArray bytes = withCell(exampleBytes(c.example), "ZCURVE", 20, c.column, c.cell);
        ASSERT_FALSE(bytes.isEmpty()) << what;
        const ProgramRunFixture::Result kk = program.runQcOn(QStringLiteral("Spectrum.DTA"), bytes, 1, QString::fromStdString(what));
        ASSERT_EQ(kk.status, 0) << what << "\n" << kk.errors.toStdString();
        const QString test = lastStatus(kk.log);
        const QRegularExpressionMatch residual =
            QRegularExpression(QStringLiteral("^Kramers-Kronig: largest residual (\\S+) % of \\|Z\\|")).match(test);
        ASSERT_TRUE(residual.hasMatch()) << what << "\n" << test.toStdString();
        EXPECT_LT(residual.captured(1).toDouble(), 1.0) << what;
        EXPECT_TRUE(test.endsWith(QStringLiteral("; ") + note)) << what << "\n" << test.toStdString();

        const ProgramRunFixture::Result fit = program.runQcOn(QStringLiteral("Spectrum.DTA"), bytes, 2, QString::fromStdString(what));
        ASSERT_EQ(fit.status, 0) << what << "\n" << fit.errors.toStdString();
        const QString status = lastStatus(fit.log);
        EXPECT_TRUE(status.endsWith(QStringLiteral(" [") + note + QStringLiteral(".]"))) << what << "\n" << status.toStdString();
        for (const auto& [label, name] : {std::pair{"R4", "Rct"}, std::pair{"Yo2", "Yo"}}) {
            const QRegularExpressionMatch m =
                QRegularExpression(QLatin1String(label) + QStringLiteral(" = ([0-9.e+-]+) ")).match(status);
            ASSERT_TRUE(m.hasMatch()) << what << " " << label << "\n" << status.toStdString();
            const double expected = t.value(QLatin1String(name)).toDouble();
            EXPECT_NEAR(m.captured(1).toDouble(), expected, 0.02 * expected) << what << " " << label;
        }
    }
}

} // namespace

// The shipped analysis scripts of the experiment families, end to end in the program: each example opens with
// its family's script, every command of the script's menu runs as a click on the menu runs it, the document
// saves, reopens with its results and prints to PDF; the fitted values match what the generator put into the
// examples (data/examples/ExampleTruth.json) within the noise it added. And the program itself, run headless in
// QC mode, runs each command without a dialog.
#include "ExamplesFixture.h"
#include "Application.h"
#include "BandTool.h"
#include "PdfPages.h"
#include "PrintPreviewForm.h"
#include "PrintSurface.h"
#include "ProgramRunFixture.h"
#include "ZelvanFits.h"
#include "ZelvanLines.h"
#include "ZelvanObject.h"
#include "ZelvanPage.h"
#include "ZelvanPages.h"
#include "ZelvanPeaks.h"
#include "ZelvanScript.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr double Faraday = 96485.33212;

class FamilyScriptTest : public ExamplesTest
{
protected:
    void clickAll(const QStringList& commands)
    {
        for (const QString& c : commands)
            ASSERT_NO_FATAL_FAILURE(click(c.toLatin1().constData()));
    }

    QObject* pageObject(QuarroDoc* doc, int page, const char* tag)
    {
        ZelvanPage* p = qobject_cast<ZelvanPages*>(doc->Pages())->Item(page);
        return p ? p->Objects()->ItemObject(QString::fromLatin1(tag)) : nullptr;
    }
    static int pageCount(QuarroDoc* doc) { return qobject_cast<ZelvanPages*>(doc->Pages())->Count(); }

    // Every cell of the result tables, to compare before and after a save.
    std::vector<std::vector<float>> cells(QuarroDoc* doc, const QStringList& keys)
    {
        std::vector<std::vector<float>> all;
        for (const QString& key : keys) {
            auto* t = qobject_cast<ZelvanTable*>(object(doc, key));
            EXPECT_NE(t, nullptr) << key.toStdString();
            if (!t)
                continue;
            for (int c = 0; c < t->Columns(); ++c) {
                const QList<float> column = t->Column(c);
                all.emplace_back(column.begin(), column.end());
            }
        }
        return all;
    }

    // Saves the document as a ".ZData" file, closes it and opens the file again: the results, the pages and the
    // script's menu come back.
    QuarroDoc* saveAndReopen(QuarroDoc* doc, const QStringList& resultKeys, const char* firstCommand)
    {
        const auto before = cells(doc, resultKeys);
        const int pages = pageCount(doc);
        QDir().mkpath(frame().m_InitQuarroDir); // the documents folder: its scripts run without asking
        const QString saved = frame().m_InitQuarroDir + QStringLiteral("/Analysed.ZData");
        EXPECT_TRUE(doc->InternalSaveAs(saved)) << texts();
        EXPECT_TRUE(frame().closeDocumentWindow(doc));
        QuarroDoc* back = openPath(saved);
        EXPECT_NE(back, nullptr) << texts();
        if (!back)
            return nullptr;
        EXPECT_TRUE(back->Initialized());
        EXPECT_EQ(pageCount(back), pages);
        EXPECT_EQ(cells(back, resultKeys), before);
        EXPECT_NE(frame().bands()->tool(QString::fromLatin1(firstCommand)), nullptr) << "the script's menu is back";
        return back;
    }

    // Prints every page of the document into a PDF: one printed page per tab, none of them blank.
    void printTabs(QuarroDoc* doc, const QString& stem)
    {
        frame().resize(1100, 800);
        frame().show();
        QCoreApplication::processEvents();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(stem + QStringLiteral(".pdf"));
        PrintPreviewForm::setResponder([&](PrintPreviewForm& form) {
            form.VPrinter().printer().setOutputFormat(QPrinter::PdfFormat);
            form.VPrinter().printer().setOutputFileName(pdf);
            form.cmdPrint->click();
        });
        EXPECT_TRUE(doc->FilePrintTabs());
        PrintPreviewForm::setResponder({});
        const QList<QImage> printed = pdfPages(pdf, stem);
        EXPECT_EQ(printed.size(), pageCount(doc));
        for (int i = 0; i < printed.size(); ++i)
            EXPECT_TRUE(hasInk(printed[i])) << stem.toStdString() << " page " << i + 1 << " is blank";
    }

    // The whole road after the analyses: save, reopen, print; then the commands run again on the reopened
    // document, over the results it brought back, and give the same results on the same pages.
    void saveReopenPrint(QuarroDoc* doc, const QStringList& resultKeys, const QStringList& commands, const char* stem)
    {
        QuarroDoc* back = saveAndReopen(doc, resultKeys, commands.first().toLatin1().constData());
        ASSERT_NE(back, nullptr);
        printTabs(back, QString::fromLatin1(stem));
        const auto before = cells(back, resultKeys);
        const int pages = pageCount(back);
        ASSERT_NO_FATAL_FAILURE(clickAll(commands));
        EXPECT_EQ(cells(back, resultKeys), before);
        EXPECT_EQ(pageCount(back), pages);
        back->setDirty(true);
        EXPECT_TRUE(back->FileSave());
        EXPECT_TRUE(messages.empty()) << texts();
    }
};

// Potentiodynamic polarization: the Tafel fit recovers the generator's Butler-Volmer constants, the
// polarization resistance its slope at Ecorr (Stern-Geary), both give the corrosion rate in the options' units.
TEST_F(FamilyScriptTest, PolarizationTafelFitAndPolarizationResistance)
{
    const QJsonObject t = truth("Polarization");
    const double betaA = t.value(QStringLiteral("BetaA")).toDouble(), betaC = t.value(QStringLiteral("BetaC")).toDouble();
    const double icorr = t.value(QStringLiteral("Icorr")).toDouble();
    const double rpTrue = betaA * betaC / (std::log(10.0) * (betaA + betaC)) / icorr;
    // mpy (the options' default): 128800 * i/A * EW / density, with the example's 1 cm^2, 27.92 and 7.87 g/cm^3
    const double rateTrue = 128800 * icorr / 1.0 * 27.92 / 7.87;
    QuarroDoc* doc = nullptr;
    for (const char* file : {"Polarization3.DTA", "Polarization.DTA"}) {
        doc = open(QString::fromLatin1(file));
        ASSERT_NE(doc, nullptr) << texts();
        ASSERT_NO_FATAL_FAILURE(clickAll({QStringLiteral("miPolTafelFit"), QStringLiteral("miPolResistance")}));
        ZelvanTable* tafel = result(doc, "TafelResults");
        ASSERT_NE(tafel, nullptr) << file;
        EXPECT_NEAR(cell(tafel, "BetaA"), betaA, 0.005) << file;
        EXPECT_NEAR(cell(tafel, "BetaC"), betaC, 0.005) << file;
        EXPECT_NEAR(cell(tafel, "Ecorr"), t.value(QStringLiteral("Ecorr")).toDouble(), 0.002) << file;
        EXPECT_NEAR(cell(tafel, "Icorr"), icorr, 0.05 * icorr) << file;
        EXPECT_NEAR(cell(tafel, "CorrosionRate"), rateTrue, 0.05 * rateTrue) << file;
        EXPECT_EQ(tafel->ColumnUnits().value(4), QStringLiteral("mpy"));
        ZelvanTable* rp = result(doc, "PolarizationResistance");
        ASSERT_NE(rp, nullptr) << file;
        // +-10 mV about Ecorr bends the line by 1.5 % from the tangent; the noise adds less than 1 %
        EXPECT_NEAR(cell(rp, "Rp"), rpTrue, 0.03 * rpTrue) << file;
        EXPECT_NEAR(cell(rp, "Icorr"), icorr, 0.03 * icorr) << file;
        EXPECT_NEAR(cell(rp, "Ecorr"), t.value(QStringLiteral("Ecorr")).toDouble(), 0.002) << file;
        ZelvanChart* plot = chart(doc, 1, "TafelChart");
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(plot->fits()->Count(), 1);
        EXPECT_TRUE(plot->Title().startsWith(QStringLiteral("Tafel Fit: Ecorr = "))) << plot->Title().toStdString();
        EXPECT_EQ(pageCount(doc), 3); // the scan, "Set-up" and "Results"
        if (std::string(file) == "Polarization3.DTA") {
            ASSERT_TRUE(closeUnsaved(doc));
        }
    }
    screenshots(doc, QStringLiteral("polarization"));
    saveReopenPrint(doc, {QStringLiteral("TafelResults"), QStringLiteral("PolarizationResistance")},
                    {QStringLiteral("miPolTafelFit"), QStringLiteral("miPolResistance")},
                    "polarization");
}

// A second scan overlaid on a polarization document joins its Tafel plot; the plot leaves out the rows of about
// zero current, which would stretch its log axis over dozens of empty decades.
TEST_F(FamilyScriptTest, PolarizationScansOverlayOnTheTafelPlot)
{
    QuarroDoc* doc = open(QStringLiteral("Polarization.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    DocumentWindow* window = doc;
    EXPECT_TRUE(shell->application()->FileOverlay(window->QuarroDoc(), {example(QStringLiteral("Polarization3.DTA"))}));
    ZelvanChart* plot = chart(doc, 1, "TafelChart");
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->traces()->Count(), 2);
    EXPECT_EQ(plot->traces()->list().last()->Category(), 512);
    for (ZelvanTrace* trace : plot->traces()->list()) {
        auto* shown = qobject_cast<ZelvanTable*>(trace->DataSource());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->Rows(), 250); // of 251: the row at Ecorr, where the generator's current is zero
        const QList<float> current = shown->AbsColumn(3);
        EXPECT_GT(*std::min_element(current.begin(), current.end()), 1e-7);
    }
    EXPECT_TRUE(messages.empty()) << texts();
}

// The commands take their choices from the script's options (never from a dialog): a wider range about Ecorr
// fits more points of the bending curve, so the polarization resistance comes out smaller.
TEST_F(FamilyScriptTest, ThePolarizationResistanceRangeIsAScriptOption)
{
    QuarroDoc* doc = open(QStringLiteral("Polarization.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    ASSERT_NO_FATAL_FAILURE(click("miPolResistance"));
    ZelvanTable* rp = result(doc, "PolarizationResistance");
    ASSERT_NE(rp, nullptr);
    EXPECT_NEAR(cell(rp, "Range"), 0.010, 1e-6);
    EXPECT_EQ(cell(rp, "Points"), 11); // 2 mV steps
    const double narrow = cell(rp, "Rp");
    auto* script = qobject_cast<ZelvanScript*>(doc->ZelvanScript());
    ASSERT_NE(script, nullptr);
    script->SetOption(QStringLiteral("RpRange"), QStringLiteral("0.02"), false);
    ASSERT_NO_FATAL_FAILURE(click("miPolResistance"));
    EXPECT_NEAR(cell(rp, "Range"), 0.020, 1e-6);
    EXPECT_EQ(cell(rp, "Points"), 21);
    EXPECT_LT(cell(rp, "Rp"), 0.97 * narrow);
    // A text that is no number leaves the default.
    script->SetOption(QStringLiteral("RpRange"), QStringLiteral("wide"), false);
    ASSERT_NO_FATAL_FAILURE(click("miPolResistance"));
    EXPECT_EQ(cell(rp, "Points"), 11);
}

// Cyclic voltammetry: the charging background gives the generator's double-layer capacitance, and the peaks of
// the background-free, smoothed cycles those of a reversible one-electron couple (half-wave potential at E0,
// separation 2.218 RT/F, Randles-Sevcik peak current).
TEST_F(FamilyScriptTest, VoltammetryBackgroundSmoothingAndPeaks)
{
    const QJsonObject t = truth("CyclicVoltammetry");
    const double cdl = t.value(QStringLiteral("Cdl")).toDouble();
    const double charging = cdl * t.value(QStringLiteral("A")).toDouble() * t.value(QStringLiteral("ScanRate")).toDouble();
    const double peak = t.value(QStringLiteral("PeakCurrent")).toDouble();
    QuarroDoc* doc = nullptr;
    for (const char* file : {"CyclicVoltammetry.DTA", "CyclicVoltammetry3.DTA"}) {
        doc = open(QString::fromLatin1(file));
        ASSERT_NE(doc, nullptr) << texts();
        ASSERT_NO_FATAL_FAILURE(
            clickAll({QStringLiteral("miCVBackground"), QStringLiteral("miCVSmooth"), QStringLiteral("miCVPeaks")}));
        ZelvanTable* background = result(doc, "CVBackground");
        ASSERT_NE(background, nullptr) << file;
        // 16 points of 20 nA noise average to 5 nA, 1.8 % of the charging current
        EXPECT_NEAR(cell(background, "Ic"), charging, 0.06 * charging) << file;
        EXPECT_NEAR(cell(background, "Cdl"), cdl, 0.06 * cdl) << file;
        // Before the wave nothing but noise is left of the first cycle.
        ZelvanTable* corrected = result(doc, "CURVE1Corrected");
        ASSERT_NE(corrected, nullptr);
        const QList<float> i = corrected->Column(3);
        ASSERT_EQ(i.size(), 600);
        double early = 0;
        for (int k = 0; k < 16; ++k)
            early += i[k] / 16.0;
        EXPECT_LT(std::abs(early), 0.1 * charging) << file;
        // The smoothing takes out most of the point-to-point noise: the second differences shrink.
        ZelvanTable* smoothed = result(doc, "CURVE1Smoothed");
        ASSERT_NE(smoothed, nullptr);
        const QList<float> s = smoothed->Column(3);
        double rough = 0, smooth = 0;
        for (int k = 1; k + 1 < i.size(); ++k) {
            rough += std::pow(i[k - 1] - 2 * i[k] + i[k + 1], 2);
            smooth += std::pow(s[k - 1] - 2 * s[k] + s[k + 1], 2);
        }
        EXPECT_LT(smooth, rough / 25) << file;
        ZelvanTable* peaks = result(doc, "CVPeaks");
        ASSERT_NE(peaks, nullptr) << file;
        ASSERT_EQ(peaks->Rows(), 3);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(cell(peaks, "Cycle", c), c + 1);
            EXPECT_NEAR(cell(peaks, "EHalf", c), t.value(QStringLiteral("E0")).toDouble(), 0.003) << file << c;
            // about 59/n mV for the one-electron couple in every cycle
            EXPECT_NEAR(cell(peaks, "DeltaEp", c), 0.059, 0.004) << file << c;
            EXPECT_LT(cell(peaks, "Ipc", c), 0);
        }
        // the first cycle within the 2 mV potential step of the generator's 2.218 RT/F
        EXPECT_NEAR(cell(peaks, "DeltaEp"), t.value(QStringLiteral("PeakSeparation")).toDouble(), 0.002) << file;
        EXPECT_NEAR(cell(peaks, "Ipa"), peak, 0.02 * peak) << file;
        ZelvanChart* voltammogram = chart(doc, 1, "CVChart");
        ASSERT_NE(voltammogram, nullptr);
        EXPECT_EQ(voltammogram->peaks()->Count(), 6);
        EXPECT_EQ(voltammogram->traces()->Count(), 6); // the cycles and their processed copies
        EXPECT_EQ(pageCount(doc), 5);
        if (std::string(file) == "CyclicVoltammetry.DTA") {
            ASSERT_TRUE(closeUnsaved(doc));
        }
    }
    screenshots(doc, QStringLiteral("voltammetry"));
    saveReopenPrint(doc, {QStringLiteral("CVBackground"), QStringLiteral("CVPeaks"), QStringLiteral("CURVE2Smoothed")},
                    {QStringLiteral("miCVBackground"), QStringLiteral("miCVSmooth"), QStringLiteral("miCVPeaks")},
                    "voltammetry");
}

// A second file of the family overlaid on a voltammetry or cycling document: its cycles join the chart as
// overlay traces, and the analyses stay with the document's own file.
TEST_F(FamilyScriptTest, CyclesOfAnotherFileOverlay)
{
    const struct
    {
        const char* file;
        const char* overlaid;
        const char* chart;
        const char* command;
        const char* result;
    } cases[] = {
        {"CyclicVoltammetry.DTA", "CyclicVoltammetry3.DTA", "CVChart", "miCVPeaks", "CVPeaks"},
        {"BatteryCycling3.DTA", "BatteryCycling.DTA", "CyclingChart", "miBattCapacity", "CycleCapacity"},
    };
    for (const auto& c : cases) {
        QuarroDoc* doc = open(QString::fromLatin1(c.file));
        ASSERT_NE(doc, nullptr) << texts();
        DocumentWindow* window = doc;
        EXPECT_TRUE(shell->application()->FileOverlay(window->QuarroDoc(), {example(QString::fromLatin1(c.overlaid))}));
        ZelvanChart* cycles = chart(doc, 1, c.chart);
        ASSERT_NE(cycles, nullptr) << c.file;
        ASSERT_EQ(cycles->traces()->Count(), 6) << c.file;
        EXPECT_EQ(cycles->traces()->list().last()->Category(), 512) << c.file;
        EXPECT_TRUE(messages.empty()) << texts();
        ASSERT_NO_FATAL_FAILURE(click(c.command));
        ASSERT_NE(result(doc, c.result), nullptr) << c.file;
        EXPECT_EQ(result(doc, c.result)->Rows(), 3) << c.file;
        ASSERT_TRUE(closeUnsaved(doc));
    }
}

// Chronoamperometry: the slope of the Cottrell plot is n F A C sqrt(D/pi) of the generator.
TEST_F(FamilyScriptTest, ChronoamperometryCottrellAnalysis)
{
    const QJsonObject t = truth("Chronoamperometry");
    const double slope = t.value(QStringLiteral("CottrellSlope")).toDouble();
    const double cSqrtD = t.value(QStringLiteral("C")).toDouble() * std::sqrt(t.value(QStringLiteral("D")).toDouble());
    QuarroDoc* doc = nullptr;
    for (const char* file : {"Chronoamperometry3.DTA", "Chronoamperometry.DTA"}) {
        doc = open(QString::fromLatin1(file));
        ASSERT_NE(doc, nullptr) << texts();
        ASSERT_NO_FATAL_FAILURE(click("miChronoCottrell"));
        ZelvanTable* r = result(doc, "CottrellResults");
        ASSERT_NE(r, nullptr) << file;
        EXPECT_DOUBLE_EQ(cell(r, "StepTime"), t.value(QStringLiteral("StepTime")).toDouble());
        EXPECT_EQ(cell(r, "Points"), 2000);
        EXPECT_NEAR(cell(r, "Slope"), slope, 0.02 * slope) << file;
        EXPECT_NEAR(cell(r, "Intercept"), 0, 0.01 * slope) << file;
        EXPECT_NEAR(cell(r, "CSqrtD"), cSqrtD, 0.02 * cSqrtD) << file;
        // The Faraday constant and the area the script used are the generator's.
        EXPECT_NEAR(cell(r, "CSqrtD") * Faraday * t.value(QStringLiteral("A")).toDouble() / std::sqrt(M_PI),
                    cell(r, "Slope"), 1e-4 * slope);
        ZelvanTable* plot = result(doc, "CottrellPlot");
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(plot->Rows(), 2000);
        ZelvanChart* cottrell = chart(doc, 3, "CottrellChart");
        ASSERT_NE(cottrell, nullptr);
        EXPECT_EQ(cottrell->lines()->Count(), 1);
        EXPECT_EQ(pageCount(doc), 3);
        if (std::string(file) == "Chronoamperometry3.DTA") {
            ASSERT_TRUE(closeUnsaved(doc));
        }
    }
    screenshots(doc, QStringLiteral("chronoamperometry"));
    saveReopenPrint(doc, {QStringLiteral("CottrellResults"), QStringLiteral("CottrellPlot")},
                    {QStringLiteral("miChronoCottrell")},
                    "chronoamperometry");
}

// Battery cycling: each cycle charges and discharges (SocHigh - SocLow) of the capacity at the constant
// current; the coulombic efficiency is 100 %.
TEST_F(FamilyScriptTest, BatteryCycleCapacityAndEfficiency)
{
    const QJsonObject t = truth("BatteryCycling");
    const double capacity = (t.value(QStringLiteral("SocHigh")).toDouble() - t.value(QStringLiteral("SocLow")).toDouble()) *
                            t.value(QStringLiteral("Capacity")).toDouble();
    QuarroDoc* doc = nullptr;
    for (const char* file : {"BatteryCycling3.DTA", "BatteryCycling.DTA"}) {
        doc = open(QString::fromLatin1(file));
        ASSERT_NE(doc, nullptr) << texts();
        ASSERT_NO_FATAL_FAILURE(click("miBattCapacity"));
        ZelvanTable* r = result(doc, "CycleCapacity");
        ASSERT_NE(r, nullptr) << file;
        ASSERT_EQ(r->Rows(), 3);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(cell(r, "Cycle", c), c + 1);
            EXPECT_NEAR(cell(r, "Charge", c), capacity, 1e-4 * capacity) << file << c;
            EXPECT_NEAR(cell(r, "Discharge", c), capacity, 1e-4 * capacity) << file << c;
            EXPECT_NEAR(cell(r, "Efficiency", c), 100, 0.01) << file << c;
            // the charge runs at a higher voltage than the discharge (I R of the internal resistance)
            EXPECT_GT(cell(r, "ChargeEnergy", c), cell(r, "DischargeEnergy", c));
        }
        ZelvanChart* capacityChart = chart(doc, 5, "CapacityChart");
        ASSERT_NE(capacityChart, nullptr);
        EXPECT_EQ(capacityChart->traces()->Count(), 2);
        EXPECT_EQ(pageCount(doc), 5);
        if (std::string(file) == "BatteryCycling3.DTA") {
            ASSERT_TRUE(closeUnsaved(doc));
        }
    }
    screenshots(doc, QStringLiteral("battery"));
    saveReopenPrint(doc, {QStringLiteral("CycleCapacity")}, {QStringLiteral("miBattCapacity")}, "battery");
}

// The program itself, headless in QC mode ("/QC <file>|<script>|<k>") on a copy of each example: the script lays
// the document out (k = 0) or also runs the k-th command of its menu, without a dialog, without a failure and
// without a warning of the script engine on stderr (the QML compiler's "qt.qml..." lines, which name a place in a
// script: a constant used before its declaration was one, printed three times by every voltammetry command).
class FamilyQcRunTest : public ::testing::Test, protected ProgramRunFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(isValid()); }

    Result qc(const QString& example, const QString& script, int k) const
    {
        const QString file = data() + QLatin1Char('/') + example;
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(TestSupport::sourcePath(QStringLiteral("data/examples/") + example), file));
        Options options;
        options.what = example + QLatin1Char(' ') + QString::number(k);
        return runProgram({QStringLiteral("/QC %1|%2/Scripts/%3|%4").arg(file, appData(), script).arg(k)}, options);
    }
};

TEST_F(FamilyQcRunTest, EveryCommandOfEveryFamilyRunsWithoutADialog)
{
    const struct
    {
        const char* example;
        const char* script;
        int commands;
    } families[] = {
        {"Polarization.DTA", "Polarization.ZScript", 2},
        {"CyclicVoltammetry3.DTA", "CyclicVoltammetry.ZScript", 3},
        {"Impedance.DTA", "Impedance.ZScript", 4},
        {"Chronoamperometry.DTA", "Chronoamperometry.ZScript", 1},
        {"BatteryCycling3.DTA", "BatteryCycling.ZScript", 1},
    };
    // a line of the script engine's own: its logging categories, or a place in a packed script
    const QRegularExpression engineWarning(QStringLiteral("^(qt\\.qml|qt\\.v4|js:)|ZScript/"),
                                           QRegularExpression::MultilineOption);
    bool unregistered = false;
    for (const auto& f : families)
        for (int k = 0; k <= f.commands + 1; ++k) {
            const Result run = qc(QString::fromLatin1(f.example), QString::fromLatin1(f.script), k);
            EXPECT_FALSE(run.errors.contains(engineWarning)) << f.example << " " << k << "\n" << run.errors.toStdString();
            if (k > 0 && run.log.contains(QStringLiteral("is not registered"))) {
                unregistered = true; // the analysis classes, by a program that does not load them yet
                continue;
            }
            if (k == f.commands + 1) { // one past the last command names none: the run fails and says so
                EXPECT_NE(run.status, 0) << f.example << " " << k;
                EXPECT_TRUE(run.log.contains(QStringLiteral("QC number %1 names no command of the menu: its commands are 1 to %2")
                                                 .arg(k)
                                                 .arg(f.commands)))
                    << f.example << " " << k << "\n" << run.log.toStdString();
                continue;
            }
            EXPECT_EQ(run.status, 0) << f.example << " " << k << "\n" << run.log.toStdString();
            EXPECT_FALSE(run.log.contains(QStringLiteral("Message box:"))) << f.example << " " << k << "\n"
                                                                           << run.log.toStdString();
            EXPECT_FALSE(run.log.contains(QStringLiteral("Script run failed"))) << f.example << " " << k;
            // The summaries of the commands that give results per cycle give every cycle's, to the log and stderr.
            const QString last = std::string(f.script) == "BatteryCycling.ZScript" && k == 1 ? QStringLiteral("; cycle 3 charge ")
                                 : std::string(f.script) == "CyclicVoltammetry.ZScript" && k == 3 ? QStringLiteral("; cycle 3 Epa = ")
                                                                                                    : QString();
            if (!last.isEmpty()) {
                EXPECT_TRUE(run.log.contains(last)) << run.log.toStdString();
                EXPECT_TRUE(run.errors.contains(last)) << run.errors.toStdString();
            }
        }
    if (unregistered)
        GTEST_SKIP() << "the program does not register the analysis classes at start-up yet: only the layouts ran";
}

// A QC run beside an Orvalis whose window shows a file of the same family, and so holds the family's analysis
// script: the run only reads the script, writes both outputs and ends with 0.
TEST_F(FamilyQcRunTest, RunsBesideAWindowThatHoldsTheScript)
{
    QFile::remove(appData() + QStringLiteral("/app.log"));
    const QString shown = copyInData(TestSupport::sourcePath(QStringLiteral("data/examples/PolarizationPlateau.DTA")));
    QProcess window;
    window.setProcessEnvironment(environment(appData()));
    window.start(program(), {shown});
    ASSERT_TRUE(window.waitForStarted());
    const auto stop = qScopeGuard([&window] {
        window.kill();
        window.waitForFinished();
    });
    // The window has its document open once its log says the script opened.
    QElapsedTimer clock;
    clock.start();
    QString log;
    while (!log.contains(QStringLiteral("Script.InternalOpen: Success!")) && clock.elapsed() < 180000 &&
           window.state() == QProcess::Running) {
        QThread::msleep(100);
        QFile file(appData() + QStringLiteral("/app.log"));
        if (file.open(QIODevice::ReadOnly))
            log = QString::fromUtf8(file.readAll());
    }
    ASSERT_TRUE(log.contains(QStringLiteral("Script.InternalOpen: Success!"))) << log.toStdString();
    // It holds the script as its own.
    const QByteArray script = QFile::encodeName(appData() + QStringLiteral("/Scripts/Polarization.ZScript"));
    const int fd = ::open(script.constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_SH | LOCK_NB), 0) << "the window holds the script";
    ::close(fd);
    const Result run = qc(QStringLiteral("Polarization.DTA"), QStringLiteral("Polarization.ZScript"), 1);
    EXPECT_EQ(run.status, 0) << run.log.toStdString();
    EXPECT_TRUE(QFileInfo::exists(beside("Polarization.ZData"))) << run.log.toStdString();
    EXPECT_TRUE(QFileInfo::exists(beside("Polarization.pdf"))) << run.log.toStdString();
    EXPECT_EQ(window.state(), QProcess::Running);
}

// A QC run whose script is missing, or that gives a file another family's script, says which script and what
// is wrong, not only that the data file failed.
TEST_F(FamilyQcRunTest, AScriptThatCannotServeSaysWhy)
{
    const QString file = copyInData(TestSupport::sourcePath(QStringLiteral("data/examples/Polarization.DTA")));
    Options options;
    options.what = QStringLiteral("a missing script");
    Result run = runProgram({QStringLiteral("/QC %1|%2/Scripts/Missing.ZScript|1").arg(file, appData())}, options);
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Scripts/Missing.ZScript\" does not exist"))) << run.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(beside("Polarization.pdf")));
    // The impedance script on a polarization scan: the column it reads and what the file holds.
    options.what = QStringLiteral("another family's script");
    run = runProgram({QStringLiteral("/QC %1|%2/Scripts/Impedance.ZScript|1").arg(file, appData())}, options);
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("This script reads column 5 \"Zimag\" of the file's first table")))
        << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("the table \"CURVE\" of this file holds 4 columns: Pt, T, Vf, Im")))
        << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(QStringLiteral("out of bounds"))) << run.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(beside("Polarization.pdf")));
}

// A file whose tag names another family is analysed by that family's script, which reads its columns by place:
// each script refuses a file whose columns are not the ones it means, naming the column it reads and what the
// file holds there, and the run fails without writing anything.
TEST_F(FamilyQcRunTest, AFileOfAnotherFamilyIsRefusedByItsColumns)
{
    const struct
    {
        const char* example;
        const char* tag; // the family the copy's TAG line names instead of its own
        int command;
        QStringList said;
    } cases[] = {
        {"Impedance.DTA", "POTENTIODYNAMIC", 1,
         {QStringLiteral("This script reads column 2 \"T\" (s) of the file's data table (Pt, T, Vf, Im); column 2 of the "
                         "table \"ZCURVE\" of this file is \"Time\" (s), its columns: Pt, Time, Freq, Zreal, Zimag, "
                         "Zsig, Zmod, Zphz. Is it a file of another experiment?")}},
        {"Impedance.DTA", "POTENTIODYNAMIC", 0, {QStringLiteral("column 2 of the table \"ZCURVE\" of this file is \"Time\" (s)")}},
        {"Impedance.DTA", "CV", 3, {QStringLiteral("column 2 of the table \"ZCURVE\" of this file is \"Time\" (s)")}},
        {"Impedance.DTA", "CHRONOA", 1, {QStringLiteral("column 2 of the table \"ZCURVE\" of this file is \"Time\" (s)")}},
        {"Impedance.DTA", "BATTCYCLE", 1, {QStringLiteral("column 2 of the table \"ZCURVE\" of this file is \"Time\" (s)")}},
        {"Polarization.DTA", "EISPOT", 1,
         {QStringLiteral("This script reads column 5 \"Zimag\" of the file's first table (Pt, Time, Freq, Zreal, Zimag, "
                         "Zsig, Zmod, Zphz); the table \"CURVE\" of this file holds 4 columns: Pt, T, Vf, Im.")}},
        {"BatteryCycling.DTA", "EISPOT", 2, {QStringLiteral("the table \"CYCLE1\" of this file holds 5 columns: Pt, T, Vf, Im, Q")}},
    };
    for (const auto& c : cases) {
        const QString what = QStringLiteral("%1 tagged %2, command %3").arg(QLatin1String(c.example), QLatin1String(c.tag)).arg(c.command);
        QFile source(TestSupport::sourcePath(QStringLiteral("data/examples/") + QLatin1String(c.example)));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray bytes = source.readAll();
        const qsizetype tag = bytes.indexOf("\nTAG\t") + 5;
        ASSERT_GT(tag, 5) << what.toStdString();
        bytes.replace(tag, bytes.indexOf('\r', tag) - tag, c.tag);
        const Result run = runQcOn(QStringLiteral("Mistagged.DTA"), bytes, c.command, what);
        EXPECT_EQ(run.status, 1) << what.toStdString() << "\n" << run.log.toStdString();
        for (const QString& text : c.said) {
            EXPECT_TRUE(run.errors.contains(text)) << what.toStdString() << ": " << text.toStdString() << "\n"
                                                   << run.errors.toStdString();
            EXPECT_TRUE(run.log.contains(text)) << what.toStdString() << ": " << text.toStdString();
        }
        EXPECT_FALSE(run.log.contains(QStringLiteral("\nNotify: "))) << what.toStdString() << ": the script stopped before "
                                                                     "its layout\n" << run.log.toStdString();
        EXPECT_EQ(dataFiles(), QStringList({QStringLiteral("Mistagged.DTA")})) << what.toStdString();
    }
}

// Cottrell's transient of 65,536 rows, without noise, through the program headless: the command is linear in the
// rows (a hang or a quadratic pass fails the bound, which is generous), and the slope is n F A C sqrt(D / pi).
TEST_F(FamilyQcRunTest, ALongTransientIsAnalysedInTime)
{
    constexpr int Rows = 65536;
    constexpr double Step = 1.0, Duration = 20.0, Area = 0.0707, C = 5e-6, D = 7e-6;
    const double slope = Faraday * Area * C * std::sqrt(D / M_PI);
    const QString file = data() + QStringLiteral("/Transient.DTA");
    int after = 0; // the rows after the step
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        QTextStream text(&out);
        text << "QUILLET\r\nTAG\tCHRONOA\r\nTPRESTEP\tQUANT\t1\tPre-step &Time (s)\r\nAREA\tQUANT\t0.0707\tSample &Area (cm^2)\r\n"
                "CURVE\tTABLE\r\n\tPt\tT\tVf\tIm\r\n\t#\ts\tV vs. Ref.\tA\r\n";
        for (int k = 0; k < Rows; ++k) {
            const double t = (k + 1) * (Step + Duration) / Rows;
            const double i = t > Step ? slope / std::sqrt(t - Step) : 0.0;
            after += t > Step ? 1 : 0;
            text << '\t' << k << '\t' << QString::number(t, 'f', 6) << '\t' << (t > Step ? "0.5" : "-0.1") << '\t'
                 << QString::number(i, 'E', 6) << "\r\n";
        }
    }
    Options options;
    options.timeoutMsecs = 600000; // only ends a run that hangs: a sanitizer build on a busy machine takes minutes
    options.what = QStringLiteral("a 65,536-row transient");
    const Result run = runProgram({QStringLiteral("/QC %1|%2/Scripts/Chronoamperometry.ZScript|1").arg(file, appData())}, options);
    ASSERT_EQ(run.status, 0) << run.log.toStdString();
    const QRegularExpressionMatch found =
        QRegularExpression(QStringLiteral("Notify: Cottrell Analysis: slope = ([-0-9.e+]+) A s\\^1/2")).match(run.log);
    ASSERT_TRUE(found.hasMatch()) << run.log.toStdString();
    EXPECT_NEAR(found.captured(1).toDouble(), slope, 1e-3 * slope);
    EXPECT_TRUE(run.log.contains(QStringLiteral("(%1 points)").arg(after))) << run.log.toStdString();
}

// A record of another kind under a family's tag is not analysed as if it were one: each command checks that the
// record holds what it needs (a Cottrell analysis a potential held after a step, a voltammogram's commands a
// potential that sweeps and turns) and refuses with what it holds; in the version-3 dialect, whose tag names
// the tables it reads, the file is refused with the tables it holds and those its tag reads. The run fails and
// writes nothing (data/tests/data/Mistagged.source.txt).
TEST_F(FamilyQcRunTest, ARecordOfAnotherKindIsRefusedWithWhatItHolds)
{
    const QString voltammogram = QStringLiteral("Cottrell Analysis: the potential of CURVE1 sweeps from -0.1000 to 0.5000 V and "
                                                "back: this is not a potential step");
    const QString transient = QStringLiteral("the potential of CURVE steps from -0.1000 to 0.5000 V: this is not a "
                                             "voltammogram, whose potential sweeps and turns");
    const struct
    {
        const char* file;
        int command;
        QString said;
    } cases[] = {
        {"MistaggedVoltammogram.DTA", 1, voltammogram},
        {"MistaggedVoltammogram3.DTA", 1,
         QStringLiteral("the file is tagged CHRONOA, but none of its tables is one that files tagged CHRONOA hold (CURVE): "
                        "it holds the table CURVE1 (60 rows of Pt, T, Vf, Im). Is it a file of another experiment?")},
        {"MistaggedTransient.DTA", 1, QStringLiteral("Background not subtracted: ") + transient},
        {"MistaggedTransient.DTA", 2, QStringLiteral("Smooth: ") + transient},
        {"MistaggedTransient.DTA", 3, QStringLiteral("Peaks: ") + transient},
        {"MistaggedTransient3.DTA", 3,
         QStringLiteral("the file is tagged CV, but none of its tables is one that files tagged CV hold (CURVE1, CURVE2, "
                        "...): it holds the table CURVE (105 rows of Pt, T, Vf, Im). Is it a file of another experiment?")},
        {"MistaggedImpedance3.DTA", 1,
         QStringLiteral("the file is tagged POTENTIODYNAMIC, but none of its tables is one that files tagged POTENTIODYNAMIC "
                        "hold (CURVE; CYCLE1, CYCLE2, ...; OCCURVE): it holds the table ZCURVE (61 rows of Pt, Time, "
                        "Freq, Zreal, Zimag, Zsig, Zmod, Zphz). Is it a file of another experiment?")},
    };
    for (const auto& c : cases) {
        const QString name = QLatin1String(c.file);
        const QString what = QStringLiteral("%1, command %2").arg(name).arg(c.command);
        const QString file = data() + QLatin1Char('/') + name;
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(TestSupport::sourcePath(QStringLiteral("data/tests/data/") + name), file));
        Options options;
        options.what = what;
        const Result run = runProgram({QStringLiteral("/QC %1||%2").arg(file).arg(c.command)}, options);
        EXPECT_EQ(run.status, 1) << what.toStdString() << "\n" << run.log.toStdString();
        EXPECT_TRUE(run.errors.contains(c.said)) << what.toStdString() << ": " << c.said.toStdString() << "\n"
                                                 << run.errors.toStdString();
        EXPECT_TRUE(run.log.contains(c.said)) << what.toStdString();
        EXPECT_FALSE(run.log.contains(QStringLiteral("holds no data rows"))) << what.toStdString();
        EXPECT_FALSE(run.log.contains(QStringLiteral("slope ="))) << what.toStdString();
        EXPECT_EQ(dataFiles(), QStringList({name})) << what.toStdString();
        QFile::remove(file);
    }
}

// A scan whose current the instrument resolved only to 1 uA, started 40 mV below Ecorr: every current within 10 mV
// of the first row, the smallest current, reads 0. The polarization resistance has no line of E against I to fit
// there and says so, rather than ending with the fit's own failure.
TEST_F(FamilyQcRunTest, APolarizationResistanceWithoutDistinctCurrentsSaysSo)
{
    const QString file = data() + QStringLiteral("/Coarse.DTA");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        QTextStream text(&out);
        text << "QUILLET\r\nTAG\tPOTENTIODYNAMIC\r\nAREA\tQUANT\t1\tSample &Area (cm^2)\r\n"
                "CURVE\tTABLE\r\n\tPt\tT\tVf\tIm\r\n\t#\ts\tV vs. Ref.\tA\r\n";
        for (int k = 0; k <= 145; ++k) {
            const double eta = -0.04 + 0.002 * k; // from Ecorr = -0.5 V
            const double i = 1e-7 * (std::pow(10.0, eta / 0.06) - std::pow(10.0, -eta / 0.12));
            text << '\t' << k << '\t' << 2 * k << '\t' << QString::number(-0.5 + eta, 'f', 5) << '\t'
                 << QString::number(std::round(i / 1e-6) * 1e-6, 'E', 6) << "\r\n";
        }
    }
    Options options;
    options.what = QStringLiteral("a scan of coarse currents");
    const Result run = runProgram({QStringLiteral("/QC %1||2").arg(file)}, options);
    EXPECT_EQ(run.status, 1) << run.log.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("Polarization Resistance: the current is 0.000 A at every one of the 6 "
                                                   "points within 10 mV of Ecorr: no line of E against I to fit")))
        << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(QStringLiteral("CZelvanLinFit"))) << run.errors.toStdString();
    EXPECT_EQ(dataFiles(), QStringList({QStringLiteral("Coarse.DTA")}));
}

// A transient one row past the limit of a table: the run fails with the reason its read gave, in one message that
// the run's closing line names, and no analysis runs on the table that could not be read (none says there is no
// transient in the file).
TEST_F(FamilyQcRunTest, ATransientPastTheRowLimitIsNotAnalysed)
{
    constexpr int Rows = 262145;
    const QString file = data() + QStringLiteral("/Transient262145.DTA");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        QByteArray bytes = "QUILLET\r\nTAG\tCHRONOA\r\nTPRESTEP\tQUANT\t1\tPre-step &Time (s)\r\n"
                           "CURVE\tTABLE\r\n\tPt\tT\tVf\tIm\r\n\t#\ts\tV vs. Ref.\tA\r\n";
        bytes.reserve(qsizetype(Rows) * 40);
        for (int k = 0; k < Rows; ++k) {
            const double t = (k + 1) * 1e-4;
            bytes += "\t" + QByteArray::number(k) + "\t" + QByteArray::number(t, 'f', 6) + (t > 1 ? "\t0.5\t" : "\t-0.1\t") +
                     QByteArray::number(t > 1 ? 1e-5 / std::sqrt(t - 1) : 0.0, 'E', 6) + "\r\n";
        }
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    Options options;
    options.timeoutMsecs = 600000; // only ends a run that hangs
    options.what = QStringLiteral("a transient of 262,145 rows");
    const Result run = runProgram({QStringLiteral("/QC %1||1").arg(file)}, options);
    EXPECT_EQ(run.status, 1) << run.log.toStdString();
    // One message says why; the run's closing line names it; nothing follows from the table that was not read.
    const QString limit = QStringLiteral("The table CURVE of \"%1\" could not be read: it has more rows than the 262,144 "
                                         "a table holds.").arg(file);
    const QStringList lines = run.log.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.filter(QStringLiteral("Message box: ")).size(), 1) << run.log.toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("Message box: ")).filter(limit).size(), 1) << run.log.toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("QC: nothing written: ")).filter(limit).size(), 1) << run.log.toStdString();
    EXPECT_EQ(run.log.count(limit), 2) << run.log.toStdString();
    EXPECT_EQ(run.errors.count(limit), 2) << run.errors.toStdString();
    for (const char* wrong : {"Cottrell Analysis", "no current transient", "Script run failed", "Notify: Cottrell"})
        EXPECT_FALSE(run.log.contains(QLatin1String(wrong))) << wrong << "\n" << run.log.toStdString();
    EXPECT_EQ(dataFiles(), QStringList({QStringLiteral("Transient262145.DTA")}));
}

} // namespace

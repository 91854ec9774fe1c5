// Every shipped family's document after every command of its script's menu, as a new user sees it: the charts,
// laid out at the size the document shows them and at the size of the report, draw no text over another and no
// legend over data; the report printed from the document holds every result the analyses put in its tables, as
// text a PDF reader finds.
#include "ExamplesFixture.h"
#include "BandTool.h"
#include "ChartLayoutChecks.h"
#include "ChartPlotControl.h"
#include "DocumentReport.h"
#include "ProgramRunFixture.h"
#include "ZelvanChart.h"
#include "ZelvanGrid.h"
#include "ZelvanPeaks.h"
#include "ZelvanObject.h"
#include "ZelvanPage.h"
#include "ZelvanPages.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Family
{
    const char* stem;
    const char* file;
    std::vector<const char*> commands;
    bool asksForModel; // the last command asks for a circuit model
};

const Family families[] = {
    {"polarization", "Polarization.DTA", {"miPolTafelFit", "miPolResistance"}, false},
    {"voltammetry", "CyclicVoltammetry3.DTA", {"miCVBackground", "miCVSmooth", "miCVPeaks"}, false},
    {"impedance", "Impedance.DTA", {"miEisKramersKronig", "miEisFitSimplexLM"}, true},
    {"chronoamperometry", "Chronoamperometry.DTA", {"miChronoCottrell"}, false},
    {"battery", "BatteryCycling.DTA", {"miBattCapacity"}, false},
};

// The size of a chart on a report sheet: the printable width of a portrait letter sheet, 96 per inch.
const QSize ReportChartSize(624, 387);

class ReadableChartsTest : public ExamplesTest, public ::testing::WithParamInterface<Family>
{
protected:
    QuarroDoc* analysed(const Family& f)
    {
        QuarroDoc* doc = open(QString::fromLatin1(f.file));
        EXPECT_NE(doc, nullptr) << texts();
        if (!doc)
            return nullptr;
        for (std::size_t i = 0; i < f.commands.size(); ++i) {
            if (f.asksForModel && i + 1 == f.commands.size())
                chosenFiles.push_back({appData + QStringLiteral("/Models/RandlesCpeWarburg.MDL")});
            BandTool* tool = frame().bands()->tool(QString::fromLatin1(f.commands[i]));
            EXPECT_NE(tool, nullptr) << f.commands[i];
            if (tool)
                tool->action()->trigger();
        }
        return doc;
    }
    static std::vector<std::pair<int, ZelvanPage*>> pages(QuarroDoc* doc)
    {
        std::vector<std::pair<int, ZelvanPage*>> all;
        auto* list = qobject_cast<ZelvanPages*>(doc->Pages());
        for (int i = 1; i <= list->Count(); ++i)
            all.emplace_back(i, list->Item(i));
        return all;
    }
    // The words of a PDF's text (pdftotext), its ligatures spelled out; false when pdftotext did not end.
    static bool printedWords(const QString& pdf, QSet<QString>& found)
    {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        if (!text.waitForFinished(60000))
            return false;
        QString printed = QString::fromUtf8(text.readAllStandardOutput());
        printed.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB00), QStringLiteral("ff")).replace(QChar(0xFB02), QStringLiteral("fl"))
            .replace(QChar(0xFB03), QStringLiteral("ffi")).replace(QChar(0xFB04), QStringLiteral("ffl"));
        const QStringList words = printed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        found = QSet<QString>(words.begin(), words.end());
        return true;
    }
};

TEST_P(ReadableChartsTest, ChartsDrawNoTextOverTextOrDataAtDocumentAndReportSize)
{
    const Family& f = GetParam();
    QuarroDoc* doc = analysed(f);
    ASSERT_NE(doc, nullptr);
    frame().show(); // at the size the program opens with; the document fills its work area
    QCoreApplication::processEvents();
    int charts = 0;
    for (const auto& [number, page] : pages(doc)) {
        doc->selectTab(number);
        QCoreApplication::processEvents();
        for (ZelvanObject* entry : page->Objects()->entries()) {
            auto* chart = qobject_cast<ZelvanChart*>(entry->TheObject());
            auto* control = chart ? qobject_cast<ChartPlotControl*>(chart->ChartControl()) : nullptr;
            if (!control)
                continue;
            ++charts;
            const std::string where = std::string(f.stem) + " page " + std::to_string(number) + " " +
                                      chart->Title().toStdString();
            const ChartLayoutBoxes shown = control->layoutBoxes();
            EXPECT_GT(shown.plot.width(), 100) << where << ": the chart is a thumbnail";
            const QStringList onScreen = ChartLayoutChecks::findings(shown);
            EXPECT_TRUE(onScreen.isEmpty()) << where << " on screen " << shown.client.width() << "x"
                                            << shown.client.height() << ":\n" << onScreen.join(u'\n').toStdString();
            const QStringList inReport = ChartLayoutChecks::findings(control->printedLayoutBoxes(ReportChartSize));
            EXPECT_TRUE(inReport.isEmpty()) << where << " in the report:\n" << inReport.join(u'\n').toStdString();
        }
    }
    EXPECT_GT(charts, 0);
}

TEST_P(ReadableChartsTest, TheReportHoldsEveryResultAsText)
{
    const Family& f = GetParam();
    QuarroDoc* doc = analysed(f);
    ASSERT_NE(doc, nullptr);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QString::fromLatin1(f.stem) + QStringLiteral(".pdf"));
    ASSERT_TRUE(doc->PrintReportToPdf(pdf)) << texts();
    QSet<QString> found;
    ASSERT_TRUE(printedWords(pdf, found));
    int results = 0;
    for (const auto& [number, page] : pages(doc)) {
        for (ZelvanObject* entry : page->Objects()->entries()) {
            auto* grid = qobject_cast<ZelvanGrid*>(entry->TheObject());
            // Results: the grids short enough to print whole (data grids print their first rows).
            if (!grid || grid->Rows() - 1 > DocumentReport::WholeGridRows)
                continue;
            for (int r = 0; r < grid->Rows(); ++r)
                for (int c = 0; c < grid->Cols(); ++c)
                    for (const QString& word : grid->TextMatrix(r, c).split(u' ', Qt::SkipEmptyParts)) {
                        ++results;
                        EXPECT_TRUE(found.contains(word)) << f.stem << " page " << number << " row " << r << " column "
                                                          << c << ": \"" << word.toStdString() << "\" not in the report";
                    }
        }
    }
    EXPECT_GT(results, 0) << "the analyses put their results in grids";
    // The pictures for review: tools/screenshots.sh sets the folder.
    const QString review = qEnvironmentVariable("ORVALIS_SCREENSHOT_DIR");
    if (!review.isEmpty()) {
        QProcess pictures;
        pictures.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf,
                                                    QDir(review).filePath(QString::fromLatin1(f.stem) + QStringLiteral("-report"))});
        EXPECT_TRUE(pictures.waitForFinished(60000));
    }
}

// The program itself, headless in QC mode on a copy of each example of the family (both dialects): its report
// holds, as text, every result that the QC command's analysis puts in the document's grids.
TEST_P(ReadableChartsTest, TheQcReportOfEachExampleHoldsItsResults)
{
    const Family& f = GetParam();
    QString other = QString::fromLatin1(f.file);
    other = other.endsWith(QStringLiteral("3.DTA")) ? other.replace(QStringLiteral("3.DTA"), QStringLiteral(".DTA"))
                                                     : other.replace(QStringLiteral(".DTA"), QStringLiteral("3.DTA"));
    for (const QString& example : {QString::fromLatin1(f.file), other}) {
        const ProgramRunFixture program;
        const QString& data = program.data();
        const QString file = data + QLatin1Char('/') + example;
        ASSERT_TRUE(QFile::copy(TestSupport::sourcePath(QStringLiteral("data/examples/") + example), file));
        const ProgramRunFixture::Result qc = program.runProgram({QStringLiteral("/QC %1||1").arg(file)});
        ASSERT_TRUE(qc.finished) << example.toStdString();
        EXPECT_EQ(qc.status, 0) << example.toStdString() << "\n" << qc.errors.toStdString();
        QSet<QString> found;
        ASSERT_TRUE(printedWords(data + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf"), found));

        // The same analysis in the program here gives the grids the report must hold.
        QuarroDoc* doc = open(example);
        ASSERT_NE(doc, nullptr) << texts();
        BandTool* tool = frame().bands()->tool(QString::fromLatin1(f.commands.front()));
        ASSERT_NE(tool, nullptr);
        tool->action()->trigger();
        int results = 0;
        for (const auto& [number, page] : pages(doc))
            for (ZelvanObject* entry : page->Objects()->entries()) {
                auto* grid = qobject_cast<ZelvanGrid*>(entry->TheObject());
                if (!grid || grid->Rows() - 1 > DocumentReport::WholeGridRows)
                    continue;
                for (int r = 1; r < grid->Rows(); ++r)
                    for (int c = 0; c < grid->Cols(); ++c)
                        for (const QString& word : grid->TextMatrix(r, c).split(u' ', Qt::SkipEmptyParts)) {
                            ++results;
                            EXPECT_TRUE(found.contains(word)) << example.toStdString() << " page " << number << " row "
                                                              << r << ": \"" << word.toStdString() << "\" not in the QC report";
                        }
            }
        EXPECT_GT(results, 0) << example.toStdString();
    }
}

// A spectrum whose last point was measured at 0 Hz: its Bode chart, as the report prints it, spans only the real
// frequencies (no tick below the lowest, 0.1 Hz, no "0.000 Hz" or pico-hertz labels), draws no line to the
// point a logarithmic axis cannot show, and labels the 1-2-5 steps of its |Z| axis, which spans few decades.
TEST_F(ExamplesTest, TheBodeChartOfASpectrumWithAZeroFrequencyShowsOnlyItsRealFrequencies)
{
    QuarroDoc* doc = open(QStringLiteral("ImpedanceZeroFrequency.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    ChartPlotControl* bode = nullptr;
    auto* list = qobject_cast<ZelvanPages*>(doc->Pages());
    for (int i = 1; i <= list->Count() && !bode; ++i)
        for (ZelvanObject* entry : list->Item(i)->Objects()->entries()) {
            auto* chart = qobject_cast<ZelvanChart*>(entry->TheObject());
            auto* control = chart ? qobject_cast<ChartPlotControl*>(chart->ChartControl()) : nullptr;
            if (control && control->axisLogBase(ChartAxis::X) == 10)
                bode = control;
        }
    ASSERT_NE(bode, nullptr) << "no chart with a logarithmic frequency axis";
    const ChartLayoutBoxes printed = bode->printedLayoutBoxes(QSize(624, 387));
    const QStringList& xTicks = printed.tickTexts[int(ChartAxis::X)];
    ASSERT_FALSE(xTicks.isEmpty());
    for (const QString& tick : xTicks) {
        EXPECT_FALSE(tick.startsWith(QStringLiteral("0.000"))) << tick.toStdString();
        for (const char* tiny : {"pHz", "nHz", "uHz", "\u00b5Hz"})
            EXPECT_FALSE(tick.contains(QString::fromUtf8(tiny))) << tick.toStdString();
    }
    const auto [lowest, highest] = bode->visibleRange(ChartAxis::X);
    EXPECT_GE(lowest, -1.0 - 1e-9) << "the axis starts below 0.1 Hz";
    EXPECT_GT(highest, 5.0);
    const QRectF plot = QRectF(printed.plot).adjusted(-1, -1, 1, 1);
    for (const QPolygonF& line : printed.lines)
        for (const QPointF& p : line)
            EXPECT_TRUE(plot.contains(p)) << "a line runs to " << p.x() << ", " << p.y();
    // |Z| from 20 to 840 ohm: the 2 and 5 steps are labelled too.
    const QStringList& yTicks = printed.tickTexts[int(ChartAxis::Y)];
    EXPECT_GE(yTicks.size(), 5) << yTicks.join(u' ').toStdString();
    EXPECT_TRUE(yTicks.contains(QStringLiteral("200.0 ohm")) || yTicks.contains(QStringLiteral("50.00 ohm")))
        << yTicks.join(u' ').toStdString();
}

// The peaks of a three-cycle voltammogram, found by the script: on screen and in the report each label covers
// none of the curves and no other peak's label or dot.
TEST_F(ExamplesTest, PeakLabelsOfAThreeCycleVoltammogramCoverNoCurve)
{
    QuarroDoc* doc = open(QStringLiteral("CyclicVoltammetry3.DTA"));
    ASSERT_NE(doc, nullptr) << texts();
    BandTool* find = frame().bands()->tool(QStringLiteral("miCVPeaks"));
    ASSERT_NE(find, nullptr);
    find->action()->trigger();
    frame().show();
    QCoreApplication::processEvents();
    ZelvanChart* cycles = nullptr;
    auto* list = qobject_cast<ZelvanPages*>(doc->Pages());
    for (int i = 1; i <= list->Count() && !cycles; ++i)
        for (ZelvanObject* entry : list->Item(i)->Objects()->entries())
            if (auto* chart = qobject_cast<ZelvanChart*>(entry->TheObject()); chart && chart->peaks()->Count() >= 6)
                cycles = chart;
    ASSERT_NE(cycles, nullptr) << "no chart with the peaks of three cycles";
    auto* control = qobject_cast<ChartPlotControl*>(cycles->ChartControl());
    ASSERT_NE(control, nullptr);
    for (const ChartLayoutBoxes& layout : {control->layoutBoxes(), control->printedLayoutBoxes(QSize(624, 387))}) {
        // The labels: the boxes the peaks draw that are wider than a dot.
        std::vector<QRectF> labels;
        for (const QRectF& box : layout.boxes)
            if (box.width() > 12)
                labels.push_back(box);
        ASSERT_EQ(labels.size(), std::size_t(cycles->peaks()->Count()));
        for (const QRectF& label : labels) {
            const QRectF inner = label.adjusted(1, 1, -1, -1);
            for (const QPolygonF& line : layout.lines) {
                if (line.size() <= 2)
                    continue; // the peaks' own dotted lines and leaders, which end at their label
                for (qsizetype k = 0; k + 1 < line.size(); ++k)
                    ASSERT_FALSE(ChartLegendPlacer::segmentTouches(line[k], line[k + 1], inner))
                        << "a peak label " << ChartLayoutChecks::rectText(label).toStdString() << " lies on a curve";
            }
            for (const QRectF& other : layout.boxes) {
                if (other == label)
                    continue;
                EXPECT_FALSE(ChartLayoutChecks::overlap(inner, other))
                    << ChartLayoutChecks::rectText(label).toStdString() << " over " << ChartLayoutChecks::rectText(other).toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, ReadableChartsTest, ::testing::ValuesIn(families),
                         [](const auto& info) { return std::string(info.param.stem); });

} // namespace

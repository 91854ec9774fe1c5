// chart-gallery <folder>: writes pictures of charts as scripts build them (traces of tables, axes, regions,
// a selected portion, one-to-one scaling) drawn through the chart's rendering on the chart control.
#include <QApplication>
#include <QDir>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>

#include "ChartEnvironment.h"
#include "ChartPlotControl.h"
#include "OptionsChart.h"
#include "ZelvanAxis.h"
#include "ZelvanChart.h"
#include "ChartControlLink.h"
#include "ZelvanPeaks.h"
#include "ZelvanRegion.h"
#include "ZelvanRegions.h"
#include "ZelvanTable.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

namespace {

using Row = QList<float>;

// A table of the given columns (tag = prompt) and units, filled by rows.
std::unique_ptr<ZelvanTable> makeTable(const QStringList& prompts, const QStringList& units, const QList<Row>& rows)
{
    // The prompts serve as both the column tags and the prompts. Each Row is added as one variant
    // list with its values in column order.
    auto table = std::make_unique<ZelvanTable>();
    table->Init(QStringLiteral("CURVE"), QStringLiteral("Curve"), prompts, prompts, units);
    for (const Row& row : rows) {
        QVariantList values;
        for (float v : row)
            values << v;
        table->AddRow(values);
    }
    return table;
}

// A polarization curve: potential, current density (A/cm²), charge.
std::unique_ptr<ZelvanTable> polarization()
{
    QList<Row> rows;
    // Gives 121 rows from -0.9 V to -0.3 V in 5 mV steps. eta is measured from -0.6 V, so the
    // current crosses zero at row 60, where e = -0.6.
    for (int i = 0; i <= 120; ++i) {
        const double e = -0.9 + i * 0.005;
        const double eta = e + 0.6;
        // The anodic branch rises by e every 0.05 V of eta and the cathodic branch every 0.06 V,
        // so the curve is not symmetric around zero.
        const double current = 1e-6 * (std::exp(eta / 0.05) - std::exp(-eta / 0.06));
        rows << Row{float(e), float(current), float(1e-3 * i)};
    }
    return makeTable({QStringLiteral("Vf"), QStringLiteral("Im"), QStringLiteral("Q")},
                     {QStringLiteral("V vs. Ref."), QStringLiteral("A"), QStringLiteral("C")}, rows);
}

// An impedance spectrum of R1 + (R2 || C) from 100 kHz to 10 mHz: Zreal, -Zimag.
std::unique_ptr<ZelvanTable> nyquist()
{
    QList<Row> rows;
    for (int i = 0; i <= 70; ++i) {
        // Ten points per decade: i = 0 gives 100 kHz and i = 70 gives 1e5 × 10^-7 = 0.01 Hz, 71
        // points in all.
        const double f = 1e5 * std::pow(10.0, -i / 10.0);
        const double w = 2 * std::numbers::pi * f;
        const double r1 = 20, r2 = 100, c = 1e-4;
        const double d = 1 + w * w * r2 * r2 * c * c;
        // Zreal is R1 + R2/d and -Zimag is wR2²C/d. This traces a semicircle from about 120 ohm at
        // low frequency to 20 ohm at high frequency.
        rows << Row{float(r1 + r2 / d), float(w * r2 * r2 * c / d)};
    }
    return makeTable({QStringLiteral("Zreal"), QStringLiteral("-Zimag")},
                     {QStringLiteral("ohm"), QStringLiteral("ohm")}, rows);
}

// Two peaks on a sloping background: time, current.
std::unique_ptr<ZelvanTable> twoPeaks()
{
    QList<Row> rows;
    for (int i = 0; i <= 200; ++i) {
        const double t = i * 0.05;
        // Gaussian peaks at t = 3 s (height 5, width 0.5) and t = 7 s (height 3, width 0.7) sit on
        // a 0.2-per-second slope, and the whole curve is scaled to microamps.
        const double y = 0.2 * t + 5 * std::exp(-std::pow((t - 3) / 0.5, 2)) + 3 * std::exp(-std::pow((t - 7) / 0.7, 2));
        rows << Row{float(t), float(y * 1e-6)};
    }
    return makeTable({QStringLiteral("T"), QStringLiteral("Im")}, {QStringLiteral("s"), QStringLiteral("A")}, rows);
}

// name gives both the chart title and the file name. table builds fresh data for each case, build
// sets up the chart before it is attached, and markPeaks checks the peak-marking tool afterward.
struct Case
{
    const char* name;
    std::function<std::unique_ptr<ZelvanTable>()> table;
    std::function<void(ZelvanChart&, ZelvanTable&)> build;
    bool markPeaks = false;
};

bool draw(const QString& folder, const Case& c)
{
    // Each case gets its own control, chart and table, so no settings carry from one picture to
    // the next.
    ChartPlotControl control;
    control.resize(640, 440);
    ZelvanChart chart;
    const std::unique_ptr<ZelvanTable> table = c.table();
    chart.setTitle(QString::fromLatin1(c.name));
    c.build(chart, *table);
    // build runs first, so traces, axes, regions and peaks already exist when the chart is
    // attached to the control. The tool is checked afterward because it acts through the link.
    chart.PostInitialize(&control);
    if (c.markPeaks)
        chart.link().setToolChecked(101, 107, true); // "Mark Found Peaks", as the user checks it
    const QString file = QDir(folder).filePath(QString::fromLatin1(c.name) + QStringLiteral(".png"));
    const bool ok = control.exportPng(file, QSize(640, 440));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: chart-gallery <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Creates the folder and any missing parents; it may already exist.
    QDir().mkpath(folder);
    registerChartClasses();
    OptionsChart options;
    options.setAllowReversing(true);
    options.setLegend(true);
    options.setMaxIntervals(5);
    options.setUseNiceNumbers(true);
    options.setPalette(QStringLiteral("Default"));
    options.setSelectRegionColor(0xC0C000);
    options.setSelectCurveColor(0x00A0FF);
    // The provider captures options by reference. It is cleared at the end of main, before options
    // goes out of scope.
    ChartEnvironment::setOptionsProvider([&options] { return &options; });

    const auto curve = [](ZelvanChart& chart, ZelvanTable& table, int y2) {
        // Column 0 is plotted against column 1. The y2 cases pass column 2 (charge in the
        // polarization table), and the rest pass -1.
        chart.traces()->Add(256, &table, 0, 1, y2);
    };
    const QList<Case> cases = {
        {"linear", polarization, [&](ZelvanChart& ch, ZelvanTable& t) { curve(ch, t, -1); }},
        {"log-y", polarization,
         [&](ZelvanChart& ch, ZelvanTable& t) {
             ch.axisObject(ZelvanAxis::Y_AXIS)->setIsLog(true);
             curve(ch, t, -1);
         }},
        {"y2", polarization, [&](ZelvanChart& ch, ZelvanTable& t) { curve(ch, t, 2); }},
        {"reversed-x", polarization,
         [&](ZelvanChart& ch, ZelvanTable& t) {
             ch.axisObject(ZelvanAxis::X_AXIS)->setIsReversed(true);
             curve(ch, t, 2);
         }},
        {"selected-portion", polarization,
         [&](ZelvanChart& ch, ZelvanTable& t) {
             curve(ch, t, -1);
             // Points 60 to 100 run from e = -0.6 V to e = -0.4 V.
             ch.SetCurveSelectRegion(60, 100);
         }},
        {"region", polarization,
         [&](ZelvanChart& ch, ZelvanTable& t) {
             curve(ch, t, -1);
             // Label is set as a property on the region that Add returns.
             auto* region = qobject_cast<ZelvanRegion*>(ch.regions()->Add(1, 90, 115));
             region->setProperty("Label", QStringLiteral("Anodic charge"));
         }},
        {"peaks", twoPeaks,
         [&](ZelvanChart& ch, ZelvanTable& t) {
             curve(ch, t, -1);
             // 5.6e-6 and 4.4e-6 are the curve's heights at t = 3 and t = 7: 0.6 + 5 and 1.4 + 3,
             // since the other peak adds almost nothing there.
             ch.peaks()->Add(3, 5.6e-6, 0);
             ch.peaks()->Add(7, 4.4e-6, 0)->setProperty("Label", QStringLiteral("second peak"));
         },
         true},
        {"one-to-one-nyquist", nyquist,
         [&](ZelvanChart& ch, ZelvanTable& t) {
             // OneToOne is set as a chart property before the trace is added.
             ch.setProperty("OneToOne", true);
             curve(ch, t, -1);
         }},
    };
    bool ok = true;
    for (const Case& c : cases)
        ok = draw(folder, c) && ok;
    ChartEnvironment::setOptionsProvider({});
    // The exit code is 0 when every picture was written, 1 when any failed and 2 for a missing
    // folder argument.
    return ok ? 0 : 1;
}

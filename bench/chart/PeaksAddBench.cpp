// A script adds n peaks to a chart one `Peaks.Add` at a time (and labels each), through the script host, on a
// chart drawn by the chart control offscreen; then the chart is drawn once more. For n = 100, 1,000 and 10,000
// the program prints the time of the script, of the drawing after it, and of both per peak: with the chart's
// refreshes coalesced the time per peak stays flat as n grows.
//   bench_chart_peaks [rounds]   (default 3; the median of the rounds is printed)
#include "ChartPlotControl.h"
#include "ChartRendering.h"
#include "ScriptHost.h"
#include "ScriptProject.h"
#include "ZelvanChart.h"
#include "ZelvanPeaks.h"
#include "ZelvanTable.h"
#include "ZelvanTraces.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A voltammogram-like loop of 2,000 points: X from -0.2 to 0.6 and back, Y a peak on each way.
std::unique_ptr<ZelvanTable> curve()
{
    auto table = std::make_unique<ZelvanTable>();
    table->Init(QStringLiteral("CURVE"), QStringLiteral("Curve"), {QStringLiteral("Vf"), QStringLiteral("Im")},
                {QStringLiteral("Vf"), QStringLiteral("Im")}, {QStringLiteral("V"), QStringLiteral("A")});
    for (int i = 0; i < 2000; ++i) {
        const double t = i / 1000.0;
        const double x = t < 1 ? -0.2 + 0.8 * t : 0.6 - 0.8 * (t - 1);
        const double peak = std::exp(-std::pow((x - 0.23) / 0.05, 2));
        table->AddRow({float(x), float(t < 1 ? 8e-5 * peak : -6e-5 * peak)});
    }
    return table;
}

struct Times
{
    double script = 0, draw = 0;
};

Times fill(int n)
{
    ChartPlotControl control;
    control.resize(800, 500);
    control.show();
    ZelvanChart chart;
    const auto data = curve();
    chart.traces()->Add(256, data.get(), 0, 1);
    chart.PostInitialize(&control);
    chart.link().setToolChecked(101, 107, true); // "Mark Found Peaks"
    chart.Refresh(); // as a document's chart was when it opened
    control.paintNow();

    QObject root;
    ScriptHost host;
    host.setRootObject(&root);
    ScriptProject* project = host.addProject(QStringLiteral("Analysis"));
    project->addHostItem(QStringLiteral("TheChart"), &chart);
    project->addModule(QStringLiteral("Main"), QStringLiteral(R"(
function Fill() {
    var c = TheChart, n = %1;
    c.Peaks.Clear();
    for (var i = 0; i < n; i++) {
        var x = -0.2 + 0.8 * (i + 0.5) / n;
        var p = c.Peaks.Add(x, 8e-5 * Math.exp(-Math.pow((x - 0.23) / 0.05, 2)), 0);
        p.Label = 'P' + i;
    }
    return c.Peaks.Count;
}
)").arg(n));
    Times times;
    QElapsedTimer clock;
    clock.start();
    const int count = project->run(QStringLiteral("Main"), QStringLiteral("Fill")).toInt();
    times.script = clock.nsecsElapsed() / 1e6;
    clock.restart();
    if (chart.refreshPending())
        chart.Refresh(); // the one refresh the adds asked for, as the event loop or a print makes it
    control.paintNow();
    times.draw = clock.nsecsElapsed() / 1e6;
    if (count != n)
        std::fprintf(stderr, "the script added %d peaks, not %d\n", count, n);
    return times;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ZelvanChart::setLinkFactory(ChartRendering::factory());
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    std::printf("%8s %12s %12s %14s\n", "peaks", "script (ms)", "draw (ms)", "per peak (us)");
    for (int n : {100, 1000, 10000}) {
        std::vector<double> script, draw, total;
        for (int r = 0; r < rounds; ++r) {
            const Times t = fill(n);
            script.push_back(t.script);
            draw.push_back(t.draw);
            total.push_back(t.script + t.draw);
        }
        std::printf("%8d %12.1f %12.1f %14.1f\n", n, median(script), median(draw), median(total) * 1000 / n);
    }
    return 0;
}

// Replot time of the chart control holding two traces of 262,144 points (a line over sorted X and a
// parametric Nyquist-like loop), beside a plain QCustomPlot holding the same data as a QCPGraph and a
// QCPCurve, in the same run, alternating: bench_chart_replot [rounds] [replots per round].
#include <QApplication>
#include <qcustomplot.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ChartPlotControl.h"

namespace {

constexpr int Points = 262144;
const QSize Size(800, 600);

struct Data
{
    std::vector<double> lineX, lineY, loopX, loopY;
};

// A sorted sweep with noise, and a loop going round several times (an impedance spectrum that circles
// back, as a drifting cell's does).
Data makeData()
{
    Data d;
    for (int i = 0; i < Points; ++i) {
        const double t = double(i) / (Points - 1);
        d.lineX.push_back(-1 + 2 * t);
        d.lineY.push_back(std::sinh(4 * (t - 0.5)) + 0.05 * std::sin(i * 0.7));
        const double phi = 6 * M_PI * t;
        const double r = 0.6 + 0.3 * t;
        d.loopX.push_back(r * std::cos(phi) + 0.002 * std::sin(i * 1.3));
        d.loopY.push_back(r * std::sin(phi) + 0.002 * std::cos(i * 1.7));
    }
    return d;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

template <typename F> double timeMs(F replot)
{
    const auto start = std::chrono::steady_clock::now();
    replot();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(7, std::atoi(argv[1])) : 9;
    const int perRound = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const Data data = makeData();

    ChartPlotControl chart;
    chart.resize(Size);
    chart.openData(2, Points);
    chart.setSeriesData(0, data.lineX, data.lineY);
    chart.setSeriesData(1, data.loopX, data.loopY);
    chart.closeData();
    ChartSeriesStyle style;
    style.markerShape = ChartMarkerShape::None;
    style.color = Qt::blue;
    chart.setSeriesStyle(0, style);
    style.color = Qt::red;
    chart.setSeriesStyle(1, style);
    for (ChartAxis axis : {ChartAxis::X, ChartAxis::Y}) {
        chart.setAxisMin(axis, -1);
        chart.setAxisMax(axis, 1);
    }
    chart.show();

    QCustomPlot plain;
    plain.resize(Size);
    auto* graph = plain.addGraph();
    graph->setData(QVector<double>(data.lineX.begin(), data.lineX.end()),
                   QVector<double>(data.lineY.begin(), data.lineY.end()), true);
    graph->setPen(QPen(Qt::blue));
    auto* curve = new QCPCurve(plain.xAxis, plain.yAxis);
    QVector<double> t(Points);
    for (int i = 0; i < Points; ++i)
        t[i] = i;
    curve->setData(t, QVector<double>(data.loopX.begin(), data.loopX.end()),
                   QVector<double>(data.loopY.begin(), data.loopY.end()), true);
    curve->setPen(QPen(Qt::red));
    plain.xAxis->setRange(-1, 1);
    plain.yAxis->setRange(-1, 1);
    plain.show();

    // Data loaded and laid out: the first replot of each is not timed.
    chart.paintNow();
    plain.replot(QCustomPlot::rpImmediateRefresh);
    app.processEvents();

    std::vector<double> ours, theirs;
    std::printf("round  chart control (ms)  plain QCustomPlot (ms)\n");
    for (int r = 0; r < rounds; ++r) {
        std::vector<double> a, b;
        for (int k = 0; k < perRound; ++k) {
            a.push_back(timeMs([&] { chart.paintNow(); }));
            b.push_back(timeMs([&] { plain.replot(QCustomPlot::rpImmediateRefresh); }));
        }
        ours.push_back(median(a));
        theirs.push_back(median(b));
        std::printf("%5d  %18.2f  %22.2f\n", r + 1, ours.back(), theirs.back());
    }
    const double mOurs = median(ours), mTheirs = median(theirs);
    std::printf("median replot: chart control %.2f ms, plain QCustomPlot %.2f ms, ratio %.1fx (target <= 10 ms: %s)\n",
                mOurs, mTheirs, mTheirs / mOurs, mOurs <= 10 ? "met" : "missed");
    return 0;
}

// Time to open a chart control's stored record and lay it out: the record read, given to a control (one
// redraw of its objects), laid out and painted on screen and into a picture of the same size, for records of
// n annotation objects up to the most a record holds, each a text object with the longest caption a record
// keeps in a small box and in a box the size of the chart, and fonts of the largest size:
// bench_chart_record [rounds].
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "ChartControlState.h"
#include "ChartPlotControl.h"
#include "FullestChartRecord.h"

namespace {

QByteArray recordOf(int objects, QPoint box)
{
    ChartControlState s;
    fillWithLargestTexts(s, objects, box);
    return s.toBytes();
}

double openMs(const QByteArray& record)
{
    const auto start = std::chrono::steady_clock::now();
    ChartPlotControl control;
    control.resize(800, 600);
    control.openData(1, 3);
    control.setSeriesData(0, {1, 2, 3}, {0.5, 2, 1});
    control.closeData();
    control.setTitle(ChartTitlePlace::Top, QStringLiteral("Tafel Fit: Ecorr = -0.6200 V, Icorr = 8.484e-6 A"));
    ChartControlState::fromBytes(record)->apply(control);
    control.updateLayout();
    control.paintNow();
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    control.paint(painter, QRectF(0, 0, 800, 600));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    openMs(recordOf(10, QPoint(100, 40))); // fonts and caches warm
    std::printf("objects  box      record bytes  median ms  ms per object\n");
    for (const QPoint box : {QPoint(100, 40), QPoint(780, 580)})
        for (const int n : {62, 125, 250, ChartControlState::MaxAnnotations}) {
            const QByteArray record = recordOf(n, box);
            std::vector<double> times;
            for (int r = 0; r < rounds; ++r)
                times.push_back(openMs(record));
            std::sort(times.begin(), times.end());
            const double median = times[times.size() / 2];
            std::printf("%7d  %3dx%-3d  %12lld  %9.1f  %13.3f\n", n, box.x(), box.y(),
                        static_cast<long long>(record.size()), median, median / n);
        }
    return 0;
}

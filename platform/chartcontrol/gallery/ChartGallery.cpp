// chartcontrol-gallery <folder>: writes pictures of real charts drawn by the chart control, for review.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>

#include "ChartPlotControl.h"

namespace {

using Values = std::vector<double>;

// Labels in engineering form with a unit, as the charts' owners write them.
QString engineering(double value, const QString& unit)
{
    if (value == 0)
        return QStringLiteral("0 ") + unit;
    static const char* prefixes[] = {"p", "n", "µ", "m", "", "k", "M", "G"};
    int exponent = int(std::floor(std::log10(std::abs(value)) / 3));
    exponent = std::clamp(exponent, -4, 3);
    return QStringLiteral("%1 %2%3")
        .arg(value / std::pow(1000.0, exponent), 0, 'g', 4)
        .arg(QString::fromUtf8(prefixes[exponent + 4]), unit);
}

struct Listener : ChartControlListener
{
    std::function<bool(ChartAxis, double, QString&)> label;
    std::function<void(QPainter&, const ChartPaintInfo&)> post;
    bool axisLabel(ChartAxis axis, double value, QString& text) override { return label && label(axis, value, text); }
    void postPaint(QPainter& painter, const ChartPaintInfo& info) override
    {
        if (post)
            post(painter, info);
    }
};

ChartSeriesStyle style(const QColor& color, ChartMarkerShape shape, ChartAxis axis = ChartAxis::Y,
                       const QString& legend = {})
{
    ChartSeriesStyle s;
    s.color = color;
    s.markerShape = shape;
    s.axis = axis;
    s.legendText = legend;
    return s;
}

void range(ChartControl& chart, ChartAxis axis, double min, double max, double step = 0)
{
    chart.setAxisMin(axis, min);
    chart.setAxisMax(axis, max);
    chart.setAxisStep(axis, step);
}

void load(ChartControl& chart, const std::vector<std::pair<Values, Values>>& series)
{
    std::size_t points = 0;
    for (const auto& s : series)
        points = std::max(points, s.first.size());
    chart.openData(int(series.size()), int(points));
    for (std::size_t i = 0; i < series.size(); ++i)
        chart.setSeriesData(int(i), series[i].first, series[i].second);
    chart.closeData();
}

// A polarization curve: Butler-Volmer current of a corroding metal, in amperes.
std::pair<Values, Values> polarization(int n, double from, double to)
{
    Values e(static_cast<std::size_t>(n)), i(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double v = from + (to - from) * k / (n - 1);
        e[std::size_t(k)] = v;
        i[std::size_t(k)] = 1e-6 * (std::exp((v + 0.45) / 0.052) - std::exp(-(v + 0.45) / 0.060));
    }
    return {e, i};
}

// A Randles cell's impedance from 100 kHz to 10 mHz: R1 + (R2 || C) with a Warburg tail.
std::vector<std::complex<double>> randles(int n)
{
    std::vector<std::complex<double>> z(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double f = std::pow(10.0, 5 - 7.0 * k / (n - 1));
        const double w = 2 * M_PI * f;
        const std::complex<double> j(0, 1);
        const std::complex<double> warburg = 40.0 / std::sqrt(j * w);
        const std::complex<double> faradaic = 100.0 + warburg;
        z[std::size_t(k)] = 10.0 + faradaic / (1.0 + j * w * 20e-6 * faradaic);
    }
    return z;
}

bool save(ChartPlotControl& chart, const QDir& dir, const char* name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    const bool ok = chart.exportPng(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: chartcontrol-gallery <folder>\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    bool ok = true;

    { // Linear axes, two series with legend, engineering labels from the owner.
        ChartPlotControl chart;
        Listener listener;
        chart.setListener(&listener);
        chart.resize(640, 480);
        const auto a = polarization(200, -0.7, -0.3);
        auto b = a;
        for (double& v : b.second)
            v *= 0.5;
        load(chart, {a, b});
        chart.setSeriesStyle(0, style(chart.paletteColor(0), ChartMarkerShape::Circle, ChartAxis::Y, "Bare"));
        auto inhibited = style(chart.paletteColor(1), ChartMarkerShape::Triangle, ChartAxis::Y, "Inhibited");
        inhibited.markerStep = 10;
        inhibited.lineStyle = ChartLineStyle::Dash;
        chart.setSeriesStyle(1, inhibited);
        range(chart, ChartAxis::X, -0.7, -0.3, 0.1);
        range(chart, ChartAxis::Y, -100e-6, 100e-6, 50e-6);
        chart.setAxisMinorStep(ChartAxis::Y, 10e-6);
        chart.setAxisVisible(ChartAxis::Y2, false);
        chart.setLegendVisible(true);
        chart.setTitle(ChartTitlePlace::Top, "Linear axes");
        chart.setTitle(ChartTitlePlace::Left, "Current");
        chart.setTitle(ChartTitlePlace::Bottom, "Potential (V)");
        listener.label = [](ChartAxis axis, double v, QString& text) {
            text = engineering(v, axis == ChartAxis::X ? "V" : "A");
            return true;
        };
        ok &= save(chart, dir, "linear.png");
    }
    { // Logarithmic axes with a Y2 axis: a Bode plot, |Z| on log Y, phase on linear Y2.
        ChartPlotControl chart;
        chart.resize(640, 480);
        const auto z = randles(300);
        Values f, magnitude, phase;
        for (std::size_t k = 0; k < z.size(); ++k) {
            f.push_back(std::pow(10.0, 5 - 7.0 * double(k) / double(z.size() - 1)));
            magnitude.push_back(std::abs(z[k]));
            phase.push_back(-std::arg(z[k]) * 180 / M_PI);
        }
        load(chart, {{f, magnitude}, {f, phase}});
        chart.setSeriesStyle(0, style(chart.paletteColor(0), ChartMarkerShape::Rect, ChartAxis::Y, "|Z|"));
        chart.setSeriesStyle(1, style(chart.paletteColor(8), ChartMarkerShape::Diamond, ChartAxis::Y2, "-Phase"));
        chart.setAxisLogBase(ChartAxis::X, 10);
        chart.setAxisLogBase(ChartAxis::Y, 10);
        chart.recalcScale();
        range(chart, ChartAxis::Y2, 0, 90, 15);
        chart.setGap(ChartSide::Right, 90);
        chart.setLegendVisible(true);
        chart.setTitle(ChartTitlePlace::Top, "Logarithmic axes and Y2");
        chart.setTitle(ChartTitlePlace::Left, "|Z| (ohm)");
        chart.setTitle(ChartTitlePlace::Right, "-Phase (degrees)");
        chart.setTitle(ChartTitlePlace::Bottom, "Frequency (Hz)");
        ok &= save(chart, dir, "log-y2.png");
    }
    { // Reversed X axis: the Y axis stands on the right, at the minimum of X.
        ChartPlotControl chart;
        chart.resize(640, 480);
        load(chart, {polarization(120, -0.7, -0.3)});
        chart.setSeriesStyle(0, style(chart.paletteColor(2), ChartMarkerShape::Cross));
        range(chart, ChartAxis::X, -0.3, -0.7, 0.1);
        range(chart, ChartAxis::Y, -100e-6, 100e-6);
        chart.setAxisVisible(ChartAxis::Y2, false);
        chart.setGap(ChartSide::Left, 40);
        chart.setGap(ChartSide::Right, 90);
        chart.setTitle(ChartTitlePlace::Top, "Reversed X");
        chart.setTitle(ChartTitlePlace::Right, "Current (A)");
        chart.setTitle(ChartTitlePlace::Bottom, "Potential (V), decreasing to the right");
        ok &= save(chart, dir, "reversed-x.png");
    }
    { // Hidden points (gaps in the data) and crossed-out marks of disabled points.
        ChartPlotControl chart;
        chart.resize(640, 480);
        Values x, y;
        for (int k = 0; k <= 40; ++k) {
            x.push_back(k * 0.25);
            y.push_back((k >= 14 && k <= 18) ? ChartHiddenValue : std::sin(k * 0.25) * 4 + 5);
        }
        load(chart, {{x, y}});
        auto s = style(chart.paletteColor(0), ChartMarkerShape::Circle);
        s.markerSize = 3;
        chart.setSeriesStyle(0, s);
        chart.setPointMarks(0, {4, 5, 6, 30, 16});
        range(chart, ChartAxis::X, 0, 10, 2);
        range(chart, ChartAxis::Y, 0, 10, 2);
        chart.setAxisVisible(ChartAxis::Y2, false);
        chart.setTitle(ChartTitlePlace::Top, "Hidden points 14 to 18; points 4, 5, 6 and 30 marked");
        ok &= save(chart, dir, "hidden-points.png");
    }
    { // A selected curve portion drawn by the owner's post-paint hook, an X strip and a rubber band.
        ChartPlotControl chart;
        Listener listener;
        chart.setListener(&listener);
        chart.resize(640, 480);
        const auto data = polarization(120, -0.7, -0.3);
        load(chart, {data});
        chart.setSeriesStyle(0, style(chart.paletteColor(0), ChartMarkerShape::Rect));
        range(chart, ChartAxis::X, -0.7, -0.3);
        range(chart, ChartAxis::Y, -100e-6, 100e-6);
        chart.setAxisVisible(ChartAxis::Y2, false);
        chart.setStrips({ChartStrip{-0.62, -0.55, QColor(255, 255, 160), ChartAxis::X}});
        chart.setTitle(ChartTitlePlace::Top, "Selection: strip, portion (post-paint) and rubber band");
        listener.post = [&](QPainter& painter, const ChartPaintInfo&) {
            painter.setPen(QPen(QColor(255, 0, 255), 3));
            QPointF previous = chart.valueToPixel(data.first[60], data.second[60]);
            for (int k = 60; k <= 90; ++k) {
                const QPointF p = chart.valueToPixel(data.first[std::size_t(k)], data.second[std::size_t(k)]);
                painter.drawLine(previous, p);
                previous = p;
            }
            for (int k : {60, 90}) {
                const QPointF p = chart.valueToPixel(data.first[std::size_t(k)], data.second[std::size_t(k)]);
                painter.drawLine(p - QPointF(7, 0), p + QPointF(7, 0));
                painter.drawLine(p - QPointF(0, 7), p + QPointF(0, 7));
            }
        };
        const QRect plot = chart.plotRect();
        chart.setRubberBand({ChartRubberShape{ChartRubberShape::Kind::Rect, QPoint(plot.left() + 40, plot.top()),
                                              QPoint(plot.left() + 90, plot.bottom()), 0, QPen(Qt::gray, 1)},
                             ChartRubberShape{ChartRubberShape::Kind::Cross, plot.center(), {}, 5,
                                              QPen(Qt::blue, 2, Qt::DashLine)}});
        chart.addAnnotationLine({plot.center(), plot.center() + QPoint(120, -80), Qt::blue, QString()});
        ok &= save(chart, dir, "selection.png");
    }
    { // Equal units per pixel on both axes: a circle stays round.
        ChartPlotControl chart;
        chart.resize(640, 480);
        Values x, y;
        for (int k = 0; k <= 360; ++k) {
            x.push_back(5 + 3.5 * std::cos(k * M_PI / 180));
            y.push_back(3.8 + 3.5 * std::sin(k * M_PI / 180));
        }
        load(chart, {{x, y}});
        chart.setSeriesStyle(0, style(chart.paletteColor(0), ChartMarkerShape::None));
        const QRect plot = chart.plotRect();
        const double unitsPerPixel = 10.0 / plot.width();
        range(chart, ChartAxis::X, 0, 10, 1);
        range(chart, ChartAxis::Y, 0, unitsPerPixel * plot.height(), 1);
        chart.setAxisVisible(ChartAxis::Y2, false);
        chart.setTitle(ChartTitlePlace::Top, "One to one: a circle of radius 3.5");
        ok &= save(chart, dir, "one-to-one.png");
    }
    { // A Nyquist loop of 262,144 points (a corroding electrode with an inductive loop at low
      // frequencies, and a little noise), drawn as a parametric curve decimated to the pixel grid.
        ChartPlotControl chart;
        chart.resize(640, 480);
        Values re, im;
        const int n = 262144;
        for (int k = 0; k < n; ++k) {
            const double w = 2 * M_PI * std::pow(10.0, 5 - 8.0 * k / (n - 1));
            const std::complex<double> j(0, 1);
            const std::complex<double> z = 10.0 + 1.0 / (1.0 / 100.0 + j * w * 20e-6 + 1.0 / (50.0 + j * w * 5.0));
            re.push_back(z.real() + 0.3 * std::sin(k * 1.3));
            im.push_back(-z.imag() + 0.3 * std::cos(k * 1.7));
        }
        load(chart, {{re, im}});
        chart.setSeriesStyle(0, style(chart.paletteColor(1), ChartMarkerShape::None));
        range(chart, ChartAxis::X, 0, 140, 20);
        range(chart, ChartAxis::Y, -55, -55 + 140.0 * chart.plotRect().height() / chart.plotRect().width(), 20);
        chart.setAxisVisible(ChartAxis::Y2, false);
        chart.setTitle(ChartTitlePlace::Top, "Nyquist loop, 262,144 points");
        chart.setTitle(ChartTitlePlace::Left, "-Z'' (ohm)");
        chart.setTitle(ChartTitlePlace::Bottom, "Z' (ohm)");
        ok &= save(chart, dir, "nyquist.png");

        // The same chart printed into a rectangle of a 300 dpi page.
        QImage page(QSize(2480, 1754), QImage::Format_RGB32); // A5 landscape at 300 dpi
        page.setDotsPerMeterX(11811);
        page.setDotsPerMeterY(11811);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            painter.drawRect(QRect(300, 200, 1600, 1200));
            chart.paint(painter, QRectF(300, 200, 1600, 1200));
        }
        const QString path = dir.filePath(QStringLiteral("printed-300dpi.png"));
        const bool saved = page.save(path);
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
        ok &= saved;
    }
    return ok ? 0 : 1;
}

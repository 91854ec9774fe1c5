#include "RecordingChartControl.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ChartPalette.h"

namespace {

QString describe(int value)
{
    return QString::number(value);
}
QString describe(quint32 value)
{
    return QStringLiteral("0x%1").arg(value, 0, 16);
}
QString describe(double value)
{
    return QString::number(value, 'g', 12);
}
QString describe(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
QString describe(const QString& value)
{
    return QLatin1Char('"') + value + QLatin1Char('"');
}
QString describe(ChartAxis axis)
{
    switch (axis) {
    case ChartAxis::Y: return QStringLiteral("Y");
    case ChartAxis::Y2: return QStringLiteral("Y2");
    case ChartAxis::X: return QStringLiteral("X");
    }
    return QString::number(int(axis));
}
QString describe(ChartTitlePlace place)
{
    static const char* names[] = {"Left", "Right", "Top", "Bottom"};
    return QString::fromLatin1(names[int(place) & 3]);
}
QString describe(ChartSide side)
{
    static const char* names[] = {"Left", "Right", "Top", "Bottom"};
    return QString::fromLatin1(names[int(side) & 3]);
}
QString describe(const QColor& color)
{
    return color.name();
}
QString describe(const QFont& font)
{
    return QStringLiteral("%1 %2pt%3").arg(font.family()).arg(font.pointSizeF()).arg(font.bold() ? " bold" : "");
}
QString describe(QPoint p)
{
    return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
}
QString describe(const QPen& pen)
{
    return QStringLiteral("pen %1 %2 style %3").arg(pen.color().name()).arg(pen.widthF()).arg(int(pen.style()));
}
QString describe(const ChartSeriesStyle& s)
{
    return QStringLiteral("{axis %1, legend %2, marker %3 step %4 shape %5, color %6, border %7, line %8 "
                          "style %9 width %10, gallery %11}")
        .arg(describe(s.axis), describe(s.legendText))
        .arg(s.markerSize)
        .arg(s.markerStep)
        .arg(int(s.markerShape))
        .arg(s.color.name(), describe(s.border), s.lineColor.name())
        .arg(int(s.lineStyle))
        .arg(s.lineWidth)
        .arg(s.gallery);
}
QString describe(const ChartStrip& s)
{
    return QStringLiteral("{%1..%2 on %3, %4}").arg(describe(s.from), describe(s.to), describe(s.axis), s.color.name());
}
QString describe(const ChartRubberShape& s)
{
    static const char* kinds[] = {"line", "rect", "cross"};
    return QStringLiteral("{%1 %2 %3 arm %4, %5}")
        .arg(QString::fromLatin1(kinds[int(s.kind)]), describe(s.a), describe(s.b))
        .arg(s.arm)
        .arg(describe(s.pen));
}
QString describe(const ChartAnnotationLine& line)
{
    return QStringLiteral("{%1 to %2, %3, %4}").arg(describe(line.start), describe(line.end), line.color.name(),
                                                    describe(line.text));
}
template <typename T> QString describe(const std::vector<T>& values)
{
    QStringList parts;
    for (const T& value : values)
        parts << describe(value);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool pointHidden(double x, double y)
{
    return !(std::abs(x) < ChartHiddenValue) || !(std::abs(y) < ChartHiddenValue);
}

} // namespace

template <typename... Args> void RecordingChartControl::record(const char* name, const Args&... args)
{
    QStringList parts;
    ((parts << describe(args)), ...);
    m_operations << QStringLiteral("%1(%2)").arg(QString::fromLatin1(name), parts.join(QStringLiteral(", ")));
}

RecordingChartControl::RecordingChartControl() : m_paletteName(ChartPalette::defaultName()) {}

QStringList RecordingChartControl::operations(const QStringList& names) const
{
    QStringList result;
    for (const QString& op : m_operations)
        if (names.contains(op.section(QLatin1Char('('), 0, 0)))
            result << op;
    return result;
}

void RecordingChartControl::simulatePaint()
{
    record("simulatePaint");
    if (!m_listener)
        return;
    ChartPaintInfo info;
    info.clientSize = m_clientSize;
    info.plotRect = plotRect();
    m_listener->paintStarting(info);
    QImage image(m_clientSize, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    m_listener->prePaint(painter, info);
    m_listener->postPaint(painter, info);
    painter.end();
    m_listener->paintFinished(info);
}

void RecordingChartControl::setListener(ChartControlListener* listener)
{
    m_listener = listener;
}

void RecordingChartControl::openData(int seriesCount, int pointCount)
{
    record("openData", seriesCount, pointCount);
    m_points = std::max(0, pointCount);
    m_series.assign(std::size_t(std::max(0, seriesCount)), Series());
    for (Series& s : m_series) {
        s.x.assign(std::size_t(m_points), ChartHiddenValue);
        s.y.assign(std::size_t(m_points), ChartHiddenValue);
    }
}

bool RecordingChartControl::validPoint(int series, int point) const
{
    return series >= 0 && series < seriesCount() && point >= 0 && point < m_points;
}

void RecordingChartControl::setPoint(int series, int point, double x, double y)
{
    record("setPoint", series, point, x, y);
    if (!validPoint(series, point))
        return;
    m_series[std::size_t(series)].x[std::size_t(point)] = x;
    m_series[std::size_t(series)].y[std::size_t(point)] = y;
}

void RecordingChartControl::setSeriesData(int series, const std::vector<double>& x, const std::vector<double>& y)
{
    record("setSeriesData", series, x, y);
    if (series < 0 || series >= seriesCount())
        return;
    Series& s = m_series[std::size_t(series)];
    for (std::size_t i = 0; i < std::size_t(m_points); ++i) {
        const bool given = i < x.size() && i < y.size();
        s.x[i] = given ? x[i] : ChartHiddenValue;
        s.y[i] = given ? y[i] : ChartHiddenValue;
    }
}

void RecordingChartControl::closeData()
{
    record("closeData");
}

void RecordingChartControl::clearData()
{
    record("clearData");
    m_series.clear();
    m_points = 0;
}

double RecordingChartControl::pointX(int series, int point) const
{
    return validPoint(series, point) ? m_series[std::size_t(series)].x[std::size_t(point)] : ChartHiddenValue;
}

double RecordingChartControl::pointY(int series, int point) const
{
    return validPoint(series, point) ? m_series[std::size_t(series)].y[std::size_t(point)] : ChartHiddenValue;
}

void RecordingChartControl::setSeriesStyle(int series, const ChartSeriesStyle& style)
{
    record("setSeriesStyle", series, style);
    if (series >= 0 && series < seriesCount())
        m_series[std::size_t(series)].style = style;
}

ChartSeriesStyle RecordingChartControl::seriesStyle(int series) const
{
    return series >= 0 && series < seriesCount() ? m_series[std::size_t(series)].style : ChartSeriesStyle();
}

void RecordingChartControl::setPointMarks(int series, const std::vector<int>& points)
{
    record("setPointMarks", series, points);
    if (series >= 0 && series < seriesCount())
        m_series[std::size_t(series)].marks = points;
}

void RecordingChartControl::setPointMarkPen(const QPen& pen)
{
    record("setPointMarkPen", pen);
    m_markPen = pen;
}

void RecordingChartControl::setAxisMin(ChartAxis axis, double value)
{
    record("setAxisMin", axis, value);
    m_axes[int(axis)].min = value;
}

void RecordingChartControl::setAxisMax(ChartAxis axis, double value)
{
    record("setAxisMax", axis, value);
    m_axes[int(axis)].max = value;
}

void RecordingChartControl::setAxisStep(ChartAxis axis, double step)
{
    record("setAxisStep", axis, step);
    m_axes[int(axis)].step = step;
}

void RecordingChartControl::setAxisMinorStep(ChartAxis axis, double step)
{
    record("setAxisMinorStep", axis, step);
    m_axes[int(axis)].minorStep = step;
}

void RecordingChartControl::setAxisLogBase(ChartAxis axis, int base)
{
    record("setAxisLogBase", axis, base);
    m_axes[int(axis)].logBase = base;
}

void RecordingChartControl::setAxisVisible(ChartAxis axis, bool visible)
{
    record("setAxisVisible", axis, visible);
    m_axes[int(axis)].visible = visible;
}

std::pair<double, double> RecordingChartControl::shown(ChartAxis axis) const
{
    if (m_zoomed && axis != ChartAxis::Y2)
        return axis == ChartAxis::X ? std::pair(m_zoom[0], m_zoom[2]) : std::pair(m_zoom[1], m_zoom[3]);
    return {m_axes[int(axis)].min, m_axes[int(axis)].max};
}

std::pair<double, double> RecordingChartControl::visibleRange(ChartAxis axis) const
{
    auto [a, b] = shown(axis);
    if (a > b)
        std::swap(a, b);
    if (m_axes[int(axis)].logBase == 10)
        return {std::log10(a), std::log10(b)};
    return {a, b};
}

void RecordingChartControl::recalcScale()
{
    record("recalcScale");
    for (int a = 0; a < 3; ++a) {
        double lower = std::numeric_limits<double>::infinity(), upper = -lower;
        for (const Series& s : m_series) {
            if (a != int(ChartAxis::X) && (s.style.axis == ChartAxis::Y2) != (a == int(ChartAxis::Y2)))
                continue;
            for (std::size_t i = 0; i < s.x.size(); ++i) {
                if (pointHidden(s.x[i], s.y[i]))
                    continue;
                const double v = a == int(ChartAxis::X) ? s.x[i] : s.y[i];
                lower = std::min(lower, v);
                upper = std::max(upper, v);
            }
        }
        if (lower <= upper) {
            m_axes[a].min = lower;
            m_axes[a].max = upper;
        }
    }
}

void RecordingChartControl::setTitle(ChartTitlePlace place, const QString& text)
{
    record("setTitle", place, text);
    m_titles[int(place)] = text;
}

void RecordingChartControl::setTitleFont(ChartTitlePlace place, const QFont& font)
{
    record("setTitleFont", place, font);
    m_titleFonts[int(place)] = font;
}

void RecordingChartControl::setChartFont(const QFont& font)
{
    record("setChartFont", font);
    m_chartFont = font;
}

void RecordingChartControl::setGap(ChartSide side, int pixels)
{
    record("setGap", side, pixels);
    m_gaps[int(side)] = pixels;
}

void RecordingChartControl::setLegendVisible(bool visible)
{
    record("setLegendVisible", visible);
    m_legendVisible = visible;
}

void RecordingChartControl::setZeroLine(bool shown)
{
    record("setZeroLine", shown);
    m_zeroLine = shown;
}

void RecordingChartControl::setPaletteName(const QString& name)
{
    record("setPaletteName", name);
    if (ChartPalette::colors(name))
        m_paletteName = name;
}

QColor RecordingChartControl::paletteColor(int index) const
{
    const auto colors = ChartPalette::colors(m_paletteName);
    return colors && index >= 0 && index < 16 ? (*colors)[std::size_t(index)] : QColor();
}

void RecordingChartControl::setBackgroundColor(const QColor& color)
{
    record("setBackgroundColor", color);
    m_background = color;
}

void RecordingChartControl::setPlotColor(const QColor& color)
{
    record("setPlotColor", color);
    m_plotColor = color;
}

void RecordingChartControl::setPlotColorEnabled(bool on)
{
    record("setPlotColorEnabled", on);
    m_plotColorEnabled = on;
}

void RecordingChartControl::setGallery(int gallery)
{
    record("setGallery", gallery);
    m_gallery = gallery;
}

void RecordingChartControl::setStyleFlags(quint32 flags)
{
    record("setStyleFlags", flags);
    m_styleFlags = flags;
}

void RecordingChartControl::setStrips(const std::vector<ChartStrip>& strips)
{
    record("setStrips", strips);
    m_strips = strips;
}

void RecordingChartControl::setRubberBand(const std::vector<ChartRubberShape>& shapes)
{
    record("setRubberBand", shapes);
    m_rubber = shapes;
}

void RecordingChartControl::setZoomTool(bool on)
{
    record("setZoomTool", on);
    m_zoomTool = on;
    if (!on)
        m_zoomed = false;
}

void RecordingChartControl::zoomTo(double x0, double y0, double x1, double y1)
{
    record("zoomTo", x0, y0, x1, y1);
    m_zoom[0] = x0;
    m_zoom[1] = y0;
    m_zoom[2] = x1;
    m_zoom[3] = y1;
    m_zoomTool = true;
    m_zoomed = true;
}

QRect RecordingChartControl::plotRect() const
{
    return QRect(QPoint(m_gaps[0], m_gaps[2]),
                 QPoint(m_clientSize.width() - 1 - m_gaps[1], m_clientSize.height() - 1 - m_gaps[3]));
}

bool RecordingChartControl::wholeNumberAxis(ChartAxis axis) const
{
    bool any = false;
    for (const Series& s : m_series) {
        const ChartAxis valueAxis = s.style.axis == ChartAxis::Y2 ? ChartAxis::Y2 : ChartAxis::Y;
        if (axis != ChartAxis::X && axis != valueAxis)
            continue;
        for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
            if (pointHidden(s.x[i], s.y[i]))
                continue;
            const double v = axis == ChartAxis::X ? s.x[i] : s.y[i];
            if (!(std::abs(v) < 1e15) || std::floor(v) != v)
                return false;
            any = true;
        }
    }
    return any;
}

double RecordingChartControl::toPixel(double value, ChartAxis axis) const
{
    const auto [from, to] = shown(axis);
    const QRect area = plotRect();
    const double span = to - from;
    const double t = span != 0 ? (value - from) / span : 0.5;
    if (axis == ChartAxis::X)
        return area.left() + t * area.width();
    return area.bottom() + 1 - t * area.height();
}

QPointF RecordingChartControl::valueToPixel(double x, double y, ChartAxis yAxis) const
{
    return {toPixel(x, ChartAxis::X), toPixel(y, yAxis == ChartAxis::Y2 ? ChartAxis::Y2 : ChartAxis::Y)};
}

QPointF RecordingChartControl::pixelToValue(QPointF pixel, ChartAxis yAxis) const
{
    const QRect area = plotRect();
    const auto [x0, x1] = shown(ChartAxis::X);
    const auto [y0, y1] = shown(yAxis == ChartAxis::Y2 ? ChartAxis::Y2 : ChartAxis::Y);
    return {x0 + (pixel.x() - area.left()) / area.width() * (x1 - x0),
            y0 + (area.bottom() + 1 - pixel.y()) / area.height() * (y1 - y0)};
}

int RecordingChartControl::nearestPoint(int series, QPointF pixel) const
{
    if (series < 0 || series >= seriesCount())
        return -1;
    const Series& s = m_series[std::size_t(series)];
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < s.x.size(); ++i) {
        if (pointHidden(s.x[i], s.y[i]))
            continue;
        const QPointF d = valueToPixel(s.x[i], s.y[i], s.style.axis) - pixel;
        const double distance = QPointF::dotProduct(d, d);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}

ChartHit RecordingChartControl::hitTest(QPoint pixel) const
{
    ChartHit hit;
    const QRect area = plotRect();
    if (!QRect(QPoint(), m_clientSize).contains(pixel))
        return hit;
    if (!area.contains(pixel)) {
        hit.hitClass = pixel.x() < area.left()    ? ChartHitClass::YAxis
                       : pixel.x() > area.right() ? ChartHitClass::Y2Axis
                       : pixel.y() > area.bottom() ? ChartHitClass::XAxis
                                                   : ChartHitClass::Background;
        return hit;
    }
    hit.hitClass = ChartHitClass::Plot;
    double best = std::numeric_limits<double>::infinity();
    for (int s = 0; s < seriesCount(); ++s) {
        const int p = nearestPoint(s, pixel);
        if (p < 0)
            continue;
        const Series& data = m_series[std::size_t(s)];
        const QPointF d = valueToPixel(data.x[std::size_t(p)], data.y[std::size_t(p)], data.style.axis) - pixel;
        const double distance = QPointF::dotProduct(d, d);
        const double reach = data.style.markerSize + 4.0;
        if (distance <= reach * reach && distance < best) {
            best = distance;
            hit = {ChartHitClass::Point, s, p};
        }
    }
    return hit;
}

int RecordingChartControl::addAnnotationLine(const ChartAnnotationLine& line)
{
    record("addAnnotationLine", line);
    const int id = m_nextAnnotation++;
    m_annotations.emplace_back(id, line);
    if (m_listener)
        m_listener->annotationCreated(id);
    return id;
}

void RecordingChartControl::setAnnotationLines(const std::vector<ChartAnnotationLine>& lines)
{
    record("setAnnotationLines", int(lines.size()));
    m_annotations.clear();
    for (const ChartAnnotationLine& line : lines)
        m_annotations.emplace_back(m_nextAnnotation++, line);
    m_selection.clear();
}

int RecordingChartControl::annotationId(int index) const
{
    return index >= 0 && index < annotationCount() ? m_annotations[std::size_t(index)].first : 0;
}

std::optional<ChartAnnotationLine> RecordingChartControl::annotation(int id) const
{
    for (const auto& [key, line] : m_annotations)
        if (key == id)
            return line;
    return std::nullopt;
}

void RecordingChartControl::setAnnotation(int id, const ChartAnnotationLine& line)
{
    record("setAnnotation", id, line);
    for (auto& [key, stored] : m_annotations)
        if (key == id)
            stored = line;
}

void RecordingChartControl::removeAnnotation(int id)
{
    record("removeAnnotation", id);
    const auto it =
        std::find_if(m_annotations.begin(), m_annotations.end(), [id](const auto& a) { return a.first == id; });
    if (it == m_annotations.end())
        return;
    m_annotations.erase(it);
    std::erase(m_selection, id);
    if (m_listener)
        m_listener->annotationDeleted(id);
}

int RecordingChartControl::annotationAt(QPoint pixel) const
{
    for (auto it = m_annotations.rbegin(); it != m_annotations.rend(); ++it) {
        const QPointF a = it->second.start, b = it->second.end, d = b - a;
        const double length2 = QPointF::dotProduct(d, d);
        const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(QPointF(pixel) - a, d) / length2, 0.0, 1.0) : 0;
        const QPointF gap = a + t * d - QPointF(pixel);
        if (QPointF::dotProduct(gap, gap) <= 16)
            return it->first;
    }
    return 0;
}

void RecordingChartControl::selectAnnotation(int id)
{
    record("selectAnnotation", id);
    if (!annotation(id) || std::find(m_selection.begin(), m_selection.end(), id) != m_selection.end())
        return;
    m_selection.push_back(id);
    if (m_listener)
        m_listener->annotationSelectionChanged();
}

void RecordingChartControl::clearAnnotationSelection()
{
    record("clearAnnotationSelection");
    if (m_selection.empty())
        return;
    m_selection.clear();
    if (m_listener)
        m_listener->annotationSelectionChanged();
}

void RecordingChartControl::requestPaint()
{
    record("requestPaint");
}

void RecordingChartControl::paintNow()
{
    record("paintNow");
}

void RecordingChartControl::updateLayout()
{
    record("updateLayout");
}

void RecordingChartControl::paint(QPainter& painter, const QRectF& rect)
{
    (void)painter;
    record("paint", rect.toRect().topLeft(), rect.toRect().bottomRight());
}

bool RecordingChartControl::exportPng(const QString& fileName, QSize size)
{
    record("exportPng", fileName, QPoint(size.width(), size.height()));
    return true;
}

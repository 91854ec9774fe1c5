#include "ChartTemplate.h"

#include "ChartControl.h"
#include "ChartStoredFont.h"
#include "TraceLines.h"
#include "TraceMarkers.h"
#include "ZelvanChart.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

#include <QFile>
#include <QFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <limits>

namespace {

const QByteArray Header = QByteArrayLiteral("ZTemplate 1");
constexpr qint64 MaxFileBytes = 1 << 20;
constexpr int MaxValueLength = 400;

enum class Kind { Text, Colour, Integer, Boolean, Font };

struct KeySpec
{
    const char* name;
    Kind kind;
    int min = 0;
    int max = 0;
};

// Keys of the chart and its control.
const KeySpec ChartKeys[] = {
    {"Palette", Kind::Text},
    {"BackgroundColor", Kind::Colour},
    {"PlotColor", Kind::Colour},
    {"Legend", Kind::Boolean},
    {"ChartFont", Kind::Font},
    {"TitleFont.Left", Kind::Font},
    {"TitleFont.Right", Kind::Font},
    {"TitleFont.Top", Kind::Font},
    {"TitleFont.Bottom", Kind::Font},
};

// Keys of one curve of a trace: "Trace<n>.<key>" for its Y curve, "Trace<n>.Y2.<key>" for its Y2 curve.
const KeySpec CurveKeys[] = {
    {"Gallery", Kind::Integer, 1, 8},
    {"MarkerShape", Kind::Integer, 0, 10},
    {"MarkerSize", Kind::Integer, 0, 32},
    {"MarkerSpacing", Kind::Integer, 1, std::numeric_limits<qint16>::max()},
    {"MarkerColor", Kind::Colour},
    {"LineStyle", Kind::Integer, 0, 4},
    {"LineWidth", Kind::Integer, 0, 32},
    {"LineColor", Kind::Colour},
    {"LineBorder", Kind::Boolean},
};

const QString TitlePlaces[] = {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Top"), QStringLiteral("Bottom")};

template <size_t N>
const KeySpec* findSpec(const KeySpec (&specs)[N], const QString& name)
{
    for (const KeySpec& spec : specs)
        if (name == QLatin1String(spec.name))
            return &spec;
    return nullptr;
}

// A trace curve key split into trace number, Y2 flag and key name.
struct CurveKey
{
    int trace = 0;
    bool y2 = false;
    QString name;
};

std::optional<CurveKey> splitCurveKey(const QString& key)
{
    static const QRegularExpression pattern(QStringLiteral("^Trace([1-9][0-9]{0,4})\\.(Y2\\.)?([A-Za-z]+)$"));
    const QRegularExpressionMatch m = pattern.match(key);
    if (!m.hasMatch())
        return std::nullopt;
    const int trace = m.captured(1).toInt();
    if (trace > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return CurveKey{trace, !m.captured(2).isEmpty(), m.captured(3)};
}

QString colourText(std::uint32_t ref) { return chartColorFromRef(ref).name(QColor::HexRgb); }
int colourRef(const QString& text) { return int(chartColorToRef(QColor::fromString(text))); }

// Why the value does not fit the key, or nothing.
std::optional<QString> checkValue(const KeySpec& spec, const QString& value)
{
    switch (spec.kind) {
    case Kind::Text:
        for (QChar c : value)
            if (c.category() == QChar::Other_Control)
                return QStringLiteral("control character in the value");
        if (value.trimmed().isEmpty())
            return QStringLiteral("empty value");
        return std::nullopt;
    case Kind::Colour: {
        static const QRegularExpression colour(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
        return colour.match(value).hasMatch() ? std::nullopt : std::optional<QString>(QStringLiteral("not a colour #rrggbb"));
    }
    case Kind::Integer: {
        bool ok = false;
        const int v = value.toInt(&ok);
        if (!ok || v < spec.min || v > spec.max)
            return QStringLiteral("not a whole number from %1 to %2").arg(spec.min).arg(spec.max);
        return std::nullopt;
    }
    case Kind::Boolean:
        return value == QLatin1String("0") || value == QLatin1String("1")
                   ? std::nullopt
                   : std::optional<QString>(QStringLiteral("not 0 or 1"));
    case Kind::Font: {
        QString why;
        return ChartStoredFont::read(value, &why) ? std::nullopt : std::optional<QString>(QStringLiteral("the font ") + why);
    }
    }
    return QStringLiteral("unknown kind");
}

std::optional<QString> checkEntry(const QString& key, const QString& value)
{
    if (value.size() > MaxValueLength)
        return QStringLiteral("value too long");
    // A value never holds a control character: a carriage return at its end would be taken for the end of
    // its line when the template is read again.
    for (QChar c : value)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("control character in the value");
    if (const KeySpec* spec = findSpec(ChartKeys, key))
        return checkValue(*spec, value);
    if (const std::optional<CurveKey> curve = splitCurveKey(key)) {
        if (const KeySpec* spec = findSpec(CurveKeys, curve->name))
            return checkValue(*spec, value);
    }
    return QStringLiteral("unknown key \"%1\"").arg(key);
}

void applyCurve(ZelvanTrace& trace, bool y2, const QString& name, const QString& value)
{
    TraceMarkers& markers = y2 ? *trace.markersY2() : *trace.markers();
    TraceLines& lines = y2 ? *trace.linesY2() : *trace.lines();
    const int number = value.toInt();
    if (name == QLatin1String("Gallery"))
        y2 ? trace.setGalleryY2(number) : trace.setGallery(number);
    else if (name == QLatin1String("MarkerShape"))
        markers.setShape(number);
    else if (name == QLatin1String("MarkerSize"))
        markers.setSize(number);
    else if (name == QLatin1String("MarkerSpacing"))
        markers.setSpacing(number);
    else if (name == QLatin1String("MarkerColor"))
        markers.setColor(colourRef(value));
    else if (name == QLatin1String("LineStyle"))
        lines.setStyle(number);
    else if (name == QLatin1String("LineWidth"))
        lines.setWidth(number);
    else if (name == QLatin1String("LineColor"))
        lines.setColor(colourRef(value));
    else if (name == QLatin1String("LineBorder"))
        lines.setBorder(number != 0);
}

} // namespace

ChartTemplate ChartTemplate::capture(const ZelvanChart& chart, const ChartControl& control)
{
    ChartTemplate t;
    auto add = [&t](const QString& key, const QString& value) { t.m_entries.append({key, value}); };
    add(QStringLiteral("Palette"), control.paletteName());
    add(QStringLiteral("BackgroundColor"), control.backgroundColor().name(QColor::HexRgb));
    add(QStringLiteral("PlotColor"), control.plotColor().name(QColor::HexRgb));
    add(QStringLiteral("Legend"), control.legendVisible() ? QStringLiteral("1") : QStringLiteral("0"));
    add(QStringLiteral("ChartFont"), control.chartFont().toString());
    for (int p = 0; p < 4; ++p)
        add(QStringLiteral("TitleFont.") + TitlePlaces[p], control.titleFont(ChartTitlePlace(p)).toString());
    const QList<ZelvanTrace*>& traces = chart.traces()->list();
    for (int i = 0; i < traces.size() && i < std::numeric_limits<qint16>::max(); ++i) {
        const ZelvanTrace& trace = *traces[i];
        for (const bool y2 : {false, true}) {
            const QString prefix = QStringLiteral("Trace%1.%2").arg(i + 1).arg(y2 ? QStringLiteral("Y2.") : QString());
            const TraceMarkers& markers = y2 ? *trace.markersY2() : *trace.markers();
            const TraceLines& lines = y2 ? *trace.linesY2() : *trace.lines();
            add(prefix + QStringLiteral("Gallery"), QString::number(y2 ? trace.GalleryY2() : trace.Gallery()));
            add(prefix + QStringLiteral("MarkerShape"), QString::number(markers.Shape()));
            add(prefix + QStringLiteral("MarkerSize"), QString::number(markers.Size()));
            add(prefix + QStringLiteral("MarkerSpacing"), QString::number(markers.Spacing()));
            add(prefix + QStringLiteral("MarkerColor"), colourText(std::uint32_t(markers.Color())));
            add(prefix + QStringLiteral("LineStyle"), QString::number(lines.Style()));
            add(prefix + QStringLiteral("LineWidth"), QString::number(lines.Width()));
            add(prefix + QStringLiteral("LineColor"), colourText(std::uint32_t(lines.Color())));
            add(prefix + QStringLiteral("LineBorder"), lines.Border() ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
    // A value the reader would refuse (a style outside the ranges a template knows) is left out.
    t.m_entries.removeIf([](const std::pair<QString, QString>& e) { return checkEntry(e.first, e.second).has_value(); });
    return t;
}

QByteArray ChartTemplate::text() const
{
    QByteArray out = Header + '\n';
    for (const auto& [key, value] : m_entries)
        out += key.toUtf8() + '=' + value.toUtf8() + '\n';
    return out;
}

std::optional<ChartTemplate> ChartTemplate::parse(const QByteArray& text, QString* error)
{
    const auto fail = [error](int line, const QString& reason) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(reason);
        return std::nullopt;
    };
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != Header)
        return fail(1, QStringLiteral("not a chart template (the first line must be \"ZTemplate 1\")"));
    ChartTemplate t;
    for (int n = 1; n < lines.size(); ++n) {
        QByteArray raw = lines[n];
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return fail(n + 1, QStringLiteral("not a \"key=value\" line"));
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        if (const std::optional<QString> bad = checkEntry(key, value))
            return fail(n + 1, *bad);
        t.m_entries.append({key, value});
    }
    return t;
}

std::optional<ChartTemplate> ChartTemplate::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    if (file.size() > MaxFileBytes) {
        if (error)
            *error = QStringLiteral("the file is larger than a chart template can be");
        return std::nullopt;
    }
    return parse(file.read(MaxFileBytes), error);
}

bool ChartTemplate::save(const QString& path, QString* error) const
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text()) >= 0 && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

void ChartTemplate::apply(ZelvanChart& chart, ChartControl& control) const
{
    const QList<ZelvanTrace*>& traces = chart.traces()->list();
    for (const auto& [key, value] : m_entries) {
        if (key == QLatin1String("Palette"))
            control.setPaletteName(value);
        else if (key == QLatin1String("BackgroundColor"))
            control.setBackgroundColor(QColor::fromString(value));
        else if (key == QLatin1String("PlotColor"))
            control.setPlotColor(QColor::fromString(value));
        else if (key == QLatin1String("Legend"))
            control.setLegendVisible(value == QLatin1String("1"));
        else if (key.startsWith(QLatin1String("TitleFont.")) || key == QLatin1String("ChartFont")) {
            const QFont font = ChartStoredFont::read(value).value_or(control.chartFont());
            if (key == QLatin1String("ChartFont"))
                control.setChartFont(font);
            for (int p = 0; p < 4; ++p)
                if (key == QStringLiteral("TitleFont.") + TitlePlaces[p])
                    control.setTitleFont(ChartTitlePlace(p), font);
        } else if (const std::optional<CurveKey> curve = splitCurveKey(key); curve && curve->trace <= traces.size()) {
            applyCurve(*traces[curve->trace - 1], curve->y2, curve->name, value);
        }
    }
}

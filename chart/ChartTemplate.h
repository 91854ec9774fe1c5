#pragma once
#include <QList>
#include <QString>
#include <optional>
#include <utility>

class ChartControl;
class ZelvanChart;

// A chart template: the look of a chart that the user saves and applies to other charts (".ZTemplate"): the
// control's palette, colours, legend and fonts, and each trace's chart type, markers and line by the trace's
// position. Its file is a UTF-8 text of our own, "key=value" lines under the header "ZTemplate 1"
// (docs/chart-templates.md). Reading checks every line; a template with any bad line is refused whole.
class ChartTemplate
{
public:
    // The look of the chart and its control now.
    static ChartTemplate capture(const ZelvanChart& chart, const ChartControl& control);
    // A template read from text; nothing and a reason ("line 4: ...") when any line is bad.
    static std::optional<ChartTemplate> parse(const QByteArray& text, QString* error);
    // Reads a file of at most 1 MiB.
    static std::optional<ChartTemplate> load(const QString& path, QString* error);

    QByteArray text() const;
    // Writes the whole file or nothing (false and a reason).
    bool save(const QString& path, QString* error) const;
    // Gives the chart and its control the template's look; traces beyond the chart's count are skipped.
    void apply(ZelvanChart& chart, ChartControl& control) const;

    const QList<std::pair<QString, QString>>& entries() const { return m_entries; }

private:
    QList<std::pair<QString, QString>> m_entries; // checked keys and values, in file order
};

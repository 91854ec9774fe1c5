// Reads arbitrary bytes as a chart template; a template that is accepted is applied to a chart with two
// traces on a recording control, and its text must read back as the same template.
#include "ChartTemplate.h"
#include "RecordingChartControl.h"
#include "ZelvanChart.h"
#include "ZelvanTable.h"
#include "ZelvanTraces.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_chart_template";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<ChartTemplate> read = ChartTemplate::parse(bytes, &error);
    if (!read)
        return 0;
    ZelvanTable table;
    table.Init(QStringLiteral("T"), QStringLiteral("T"), {QStringLiteral("X"), QStringLiteral("Y")},
               {QStringLiteral("X"), QStringLiteral("Y")}, {QString(), QString()});
    table.AddRow({1, 2});
    ZelvanChart chart;
    chart.traces()->Add(256, &table, 0, 1);
    chart.traces()->Add(256, &table, 0, 1, 1);
    RecordingChartControl control;
    read->apply(chart, control);
    const std::optional<ChartTemplate> again = ChartTemplate::parse(read->text(), &error);
    if (!again || again->entries() != read->entries())
        std::abort();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

// Reads arbitrary bytes as a chart's block of the document stream (a length and a property bag holding
// nested axes, traces with their styles and tables, lines, peaks, fits and regions), then writes the chart
// again. The input is the bag's bytes; the block's length is put in front of it, so that the bag is reached.
#include "AutomationError.h"
#include "ZelvanChart.h"

#include <QBuffer>
#include <QCoreApplication>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_chart_block";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    QByteArray bytes;
    const quint32 length = quint32(size);
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes.append(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    ZelvanChart chart;
    try {
        chart.ReadFromStream(&in);
    } catch (const AutomationError&) { // a damaged block leaves the chart new
    }

    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    chart.WriteToStream(&out);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

// Reads arbitrary bytes as the chart control's stored record; a record that is accepted is given to a control
// on QCustomPlot and written again, and what is written must read back.
#include "ChartControlState.h"
#include "StoredChartControl.h"

#include <QApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_chart_control_state";
    static char* argv[] = {name, nullptr};
    static const bool platform = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    Q_UNUSED(platform);

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<ChartControlState> read = ChartControlState::fromBytes(bytes);
    if (!read)
        return 0;
    StoredChartControl control;
    read->apply(control);
    const QByteArray written = ChartControlState::capture(control).toBytes();
    if (!ChartControlState::fromBytes(written))
        std::abort();
    return 0;
}

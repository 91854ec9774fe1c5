// Reads arbitrary bytes as the chart control's stored record; a record that is accepted is given to a control
// on QCustomPlot holding a small series and a title, which is laid out and painted offscreen as the screen and
// an export would, then written again, and what is written must read back.
#include "ChartControlState.h"
#include "StoredChartControl.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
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
    control.resize(480, 320);
    control.openData(1, 4);
    control.setSeriesData(0, {1, 2, 3, 4}, {0.001, 0.5, -0.25, 2});
    control.closeData();
    for (int p = 0; p < 4; ++p)
        control.setTitle(ChartTitlePlace(p), QStringLiteral("Current density against potential, cycle 3"));
    read->apply(control);
    control.updateLayout();
    control.paintNow();
    QImage image(240, 160, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        control.paint(painter, QRectF(0, 0, 240, 160));
    }
    const QByteArray written = ChartControlState::capture(control).toBytes();
    if (!ChartControlState::fromBytes(written))
        std::abort();
    return 0;
}

#pragma once
#include "ChartTypes.h"

#include <QColor>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

class ChartControl;
class ChartRendering;
class QMenu;
class QWidget;
class ZelvanChart;

// The chart control's own commands: what the user changes inside the control (colours of a series, the
// background and the plot area, the palette, a series's chart type, markers and line, the axes) and its
// exports. Each command takes the document's undo snapshot first and marks it changed, then changes the
// control and raises the chart's colours-changed or styles-changed flag, so that the next paint copies the
// control's styles back into the traces (ZelvanChart::UpdateColors, UpdateSeriesStyles), where they are
// stored. The point menu, the background menu and the axis menu carry them.
namespace ChartControlCommandId {
constexpr int CopyBitmap = 29471;  // the chart as a picture on the clipboard (export format 1)
constexpr int CopyPicture = 29472; // the chart as a vector picture (SVG) on the clipboard (export format 2)
constexpr int PointMenu = 29498;
constexpr int Colors = 29499;
// Series styles of the clicked series: galleries, the style dialog, marker shapes, line width.
constexpr int GalleryLines = 29510;
constexpr int GalleryBar = 29511;
constexpr int GalleryCurve = 29512;
constexpr int GalleryMarks = 29513;
constexpr int GalleryArea = 29514;
constexpr int GalleryScatter = 29515;
constexpr int SeriesStyle = 29516;
constexpr int FirstMarker = 29517; // + shape number 0 (none) .. 10 (cube)
constexpr int LastMarker = 29527;
constexpr int ThickerLine = 29528;
constexpr int ThinnerLine = 29529;
constexpr int FirstSeriesStyle = GalleryLines;
constexpr int LastSeriesStyle = ThinnerLine;
constexpr int AxisDialog = 29696;
} // namespace ChartControlCommandId

// Export formats of the control; an empty file name puts the picture on the clipboard.
enum class ChartExportFormat { Bitmap = 1, Picture = 2, Pdf = 3 };

class ChartControlCommands
{
public:
    enum class ColourTarget { Series, Background, Plot };

    // The settings the axis dialog shows and answers.
    struct AxisSettings
    {
        int axis = 2; // 0 Y, 1 Y2, 2 X
        double min = 0, max = 1, step = 0;
        bool logarithmic = false;
    };
    // Dialogs that tests may answer: the series-style dialog and the axis dialog (true: accepted).
    using StyleResponder = std::function<bool(ChartSeriesStyle&)>;
    using AxisResponder = std::function<bool(AxisSettings&)>;
    static void setStyleResponder(StyleResponder responder);
    static void setAxisResponder(AxisResponder responder);

    explicit ChartControlCommands(ZelvanChart& chart) : m_chart(chart) {}

    // 29499: a colour dialog for a series, the background or the plot area; false when cancelled.
    bool changeColour(ColourTarget target, int series = -1);
    // 29499 with a palette: the control's palette by name; every series takes its trace's colour of it.
    bool setPalette(const QString& name);
    // 29510 .. 29529 for a series of the control.
    bool seriesStyle(int id, int series);
    // 29696: the axis dialog for one axis (0 Y, 1 Y2, 2 X).
    bool axisDialog(int axis);
    // 29471 / 29472, or an export to a file by format; false, and why, when nothing was written.
    bool exportChart(ChartExportFormat format, const QString& fileName, QString* why = nullptr);
    // The format a file name's extension asks for (".png", ".svg", ".pdf"), or nothing.
    static std::optional<ChartExportFormat> formatOfFile(const QString& fileName);

    // Adds the control's entries to a context menu opened at a pixel: a point's menu gets the series
    // colour, gallery, marker and style entries (29498); the background and plot the colours, palette,
    // axis and export entries; an axis its axis dialog.
    void extendMenu(QMenu& menu, QPoint pixel);

private:
    ChartControl* control() const;
    ChartRendering* rendering() const;
    QWidget* dialogParent() const;
    void begin() const; // marks the document changed and takes the snapshot
    void stylesChanged();
    void coloursChanged();

    ZelvanChart& m_chart;
};

// The chart's side of the chart control's own commands: copying what the user changed inside the control
// back into the traces after a paint, and the control's commands and annotation bar of the chart.
#include "ChartAnnotationBar.h"
#include "ChartContainer.h"
#include "ChartControl.h"
#include "ChartControlCommands.h"
#include "ChartControlLink.h"
#include "ChartEnvironment.h"
#include "ChartRendering.h"
#include "OptionsChart.h"
#include "TraceLines.h"
#include "TraceMarkers.h"
#include "ZelvanChart.h"
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

#include <exception>

namespace {

// One series' style into its own curve of its trace: a Y series into the Y markers and lines, a Y2 series into
// the Y2 ones, which also draw it (its marker size and spacing included), so neither curve's copy touches the
// other's style.
void copyStyle(ZelvanTrace& trace, const ChartSeriesStyle& style, bool y2)
{
    TraceMarkers& markers = y2 ? *trace.markersY2() : *trace.markers();
    TraceLines& lines = y2 ? *trace.linesY2() : *trace.lines();
    if (y2)
        trace.setGalleryY2(style.gallery);
    else
        trace.setGallery(style.gallery);
    markers.setShape(int(style.markerShape));
    markers.setColor(int(chartColorToRef(style.color)));
    markers.setSize(style.markerSize);
    markers.setSpacing(style.markerStep);
    lines.setBorder(style.border);
    lines.setColor(int(chartColorToRef(style.lineColor)));
    lines.setStyle(int(style.lineStyle));
    lines.setWidth(style.lineWidth);
}

} // namespace

void ZelvanChart::UpdateColors()
{
    ::ChartControl* control = link().control();
    const auto* rendering = dynamic_cast<const ChartRendering*>(&link());
    if (!control || !rendering)
        return;
    const std::vector<int>& map = rendering->seriesTraceMap();
    for (int s = 0; s < control->seriesCount() && s < int(map.size()); ++s) {
        try {
            ZelvanTrace* trace = m_traces->item(map[size_t(s)]);
            if (!trace)
                continue;
            const ChartSeriesStyle style = control->seriesStyle(s);
            copyStyle(*trace, style, style.axis == ChartAxis::Y2);
        } catch (const std::exception&) {
            return; // what was copied before stays
        }
    }
}

void ZelvanChart::UpdateSeriesStyles()
{
    // Every series of the last refresh that loaded series names its trace and its curve, so the same copy
    // serves both: the drawable traces of the moment are the ones the series were loaded from.
    UpdateColors();
}

void ZelvanChart::updateAfterPaint()
{
    if (m_colorsChanged) {
        m_colorsChanged = false;
        UpdateColors();
    }
    if (m_stylesChanged) {
        m_stylesChanged = false;
        UpdateSeriesStyles();
    }
}

ChartControlCommands& ZelvanChart::controlCommands()
{
    if (!m_controlCommands)
        m_controlCommands = std::make_unique<ChartControlCommands>(*this);
    return *m_controlCommands;
}

ChartAnnotationBar* ZelvanChart::annotationBar() const { return m_annotationBar; }

// The annotation tool bar of a chart with a container: made once, shown while the option Annotation is on.
void ZelvanChart::setUpAnnotationBar()
{
    if (!m_container)
        return;
    if (!m_annotationBar)
        m_annotationBar = new ChartAnnotationBar(*this, m_container);
    m_annotationBar->setBarVisible(ChartEnvironment::options().Annotation());
}

#pragma once

// The identifiers of a chart's commands: the buttons of its selection tool bar (bar 101), the commands it
// adds to its context menus and the chart control's own commands the chart uses.
namespace ChartCommandId {

constexpr int SelectionBar = 101; // the bar's own number

// Selection tool bar.
constexpr int ShowCurveSelector = 101;
constexpr int SelectXRegion = 102;
constexpr int SelectYRegion = 103;
constexpr int SelectPortionWithMouse = 105;
constexpr int DrawFreehandLine = 106;
constexpr int MarkFoundPeaks = 107;
constexpr int ApplyTemplate = 108;
constexpr int SaveTemplate = 109;
constexpr int SelectPortionWithKeyboard = 110;
constexpr int ShowDisabledPoints = 1010;
constexpr int DisableAutoscaling = 1011;

// Context-menu commands.
constexpr int ActivateTrace = 1001;
constexpr int HideTrace = 1002;
constexpr int SelectionToolbar = 1004;
constexpr int LogScale = 1005;
constexpr int EnablePoint = 1006;
constexpr int Reversed = 1008;
constexpr int EditTraceLabels = 1009;

// The chart control's own commands.
constexpr int Zoom = 29448;
constexpr int CopyToClipboard = 29441;
constexpr int Separator = 29468;

} // namespace ChartCommandId

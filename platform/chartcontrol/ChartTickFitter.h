#pragma once
#include <QFont>
#include <QString>
#include <vector>

// Which ticks of an axis may carry labels: every label, measured in the axis font, must keep a gap to its
// neighbours along the axis. A crowded axis takes a coarser step (1-2-5) or, on a logarithmic axis, labels
// every second (third, fifth...) decade. Knows nothing of the drawing library.
namespace ChartTickFitter {

// True when no two neighbouring labels come closer than the gap. positions are the ticks' pixels along the
// axis (in any order of ticks, in the order of the labels), extents the labels' lengths along it.
bool labelsFit(const std::vector<double>& positions, const std::vector<double>& extents, double gap);

// A label's length along the axis: its width on a horizontal axis, its line height on a vertical one.
double labelExtent(const QFont& font, const QString& text, bool horizontal);

// The least free room between two labels: a share of the font's height (more across than along lines).
double labelGap(const QFont& font, bool horizontal);

// The next coarser step of the 1-2-5 sequence: 1 → 2 → 5 → 10; a step between them goes to the next of them.
double nextNiceStep(double step);

// The next coarser stride of labelled decades: 1, 2, 3, 5, 10, 20, 30, 50, ...
int nextDecadeStride(int stride);

// The step of an axis whose values are whole numbers: the least of 1, 2, 5, 10, ... that is not below step.
double wholeStep(double step);

} // namespace ChartTickFitter

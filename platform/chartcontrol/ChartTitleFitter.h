#pragma once
#include <QFont>
#include <QSizeF>
#include <QStringList>

// How a title is set into the room it has: on one line when it fits, else broken at a blank into two lines
// of about equal width, else in a smaller font (down to a least size) on two lines, and at the least size on
// as many lines as it needs. The text itself is never shortened.
struct ChartTitleLayout
{
    QFont font;
    QStringList lines;
    QSizeF size; // the widest line by the height of all lines, in the font's pixels
};

namespace ChartTitleFitter {

constexpr double LeastPointSize = 6.0;

ChartTitleLayout fit(const QString& text, const QFont& font, double available);

} // namespace ChartTitleFitter

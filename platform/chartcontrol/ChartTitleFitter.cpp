#include "ChartTitleFitter.h"

#include <QFontMetricsF>
#include <algorithm>

namespace {

ChartTitleLayout layoutOf(const QFont& font, QStringList lines)
{
    const QFontMetricsF metrics(font);
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    ChartTitleLayout layout;
    layout.font = font;
    layout.size = QSizeF(width, metrics.height() * double(lines.size()));
    layout.lines = std::move(lines);
    return layout;
}

// The text broken at the blank that makes its wider half narrowest; the text whole when it has no blank. A break
// after a comma, colon or semicolon (between the parts of a result) is taken when its lines fit the room, so a
// value keeps its units.
QStringList twoLines(const QString& text, const QFontMetricsF& metrics, double available)
{
    QStringList best{text}, bestAtPunctuation;
    double bestWidth = metrics.horizontalAdvance(text), bestPunctuationWidth = available;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u' ')
            continue;
        const QString first = text.left(i).trimmed(), second = text.mid(i + 1).trimmed();
        if (first.isEmpty() || second.isEmpty())
            continue;
        const double width = std::max(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (width < bestWidth) {
            bestWidth = width;
            best = {first, second};
        }
        const QChar before = first.back();
        if ((before == u',' || before == u':' || before == u';') && width <= bestPunctuationWidth) {
            bestPunctuationWidth = width;
            bestAtPunctuation = {first, second};
        }
    }
    return bestAtPunctuation.isEmpty() ? best : bestAtPunctuation;
}

// Words filled into lines no wider than the room (a word wider than it stands on a line of its own).
QStringList filledLines(const QString& text, const QFontMetricsF& metrics, double available)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > available) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

} // namespace

namespace ChartTitleFitter {

ChartTitleLayout fit(const QString& text, const QFont& font, double available)
{
    const QString simple = QString(text).replace(u'\n', u' ').replace(u'\r', u' ');
    if (simple.trimmed().isEmpty())
        return layoutOf(font, {});
    const double start = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    const double least = std::min(start, LeastPointSize);
    QFont current = font;
    for (double size = start;; size = std::max(least, size - 0.5)) {
        if (font.pointSizeF() > 0)
            current.setPointSizeF(size);
        const QFontMetricsF metrics(current);
        if (metrics.horizontalAdvance(simple) <= available)
            return layoutOf(current, {simple});
        const QStringList two = twoLines(simple, metrics, available);
        bool fits = two.size() == 2;
        for (const QString& line : two)
            fits = fits && metrics.horizontalAdvance(line) <= available;
        if (fits)
            return layoutOf(current, two);
        if (size <= least || font.pointSizeF() <= 0)
            return layoutOf(current, filledLines(simple, metrics, available));
    }
}

} // namespace ChartTitleFitter

#include "ChartTitleFitter.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <optional>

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

// The text in the font on one line, else on two, when either fits the room.
std::optional<ChartTitleLayout> fitted(const QString& text, const QFont& font, double available)
{
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(text) <= available)
        return layoutOf(font, {text});
    const QStringList two = twoLines(text, metrics, available);
    bool fits = two.size() == 2;
    for (const QString& line : two)
        fits = fits && metrics.horizontalAdvance(line) <= available;
    if (fits)
        return layoutOf(font, two);
    return std::nullopt;
}

} // namespace

namespace ChartTitleFitter {

ChartTitleLayout fit(const QString& text, const QFont& font, double available)
{
    const QString simple = QString(text).replace(u'\n', u' ').replace(u'\r', u' ');
    if (simple.trimmed().isEmpty())
        return layoutOf(font, {});
    if (font.pointSizeF() <= 0) // a size in pixels is kept
        return fitted(simple, font, available).value_or(layoutOf(font, filledLines(simple, QFontMetricsF(font), available)));
    // The sizes tried are the font's own less whole half points, down to the least: the largest that fits is found
    // by bisection, as a smaller size never fits worse.
    const double start = font.pointSizeF();
    const double least = std::min(start, LeastPointSize);
    const int steps = int(std::ceil((start - least) / 0.5));
    const auto sized = [&](int step) {
        QFont f = font;
        f.setPointSizeF(std::max(least, start - 0.5 * step));
        return f;
    };
    if (std::optional<ChartTitleLayout> layout = fitted(simple, font, available))
        return *layout;
    const QFont smallest = sized(steps);
    std::optional<ChartTitleLayout> best = fitted(simple, smallest, available);
    if (!best)
        return layoutOf(smallest, filledLines(simple, QFontMetricsF(smallest), available));
    int tooLarge = 0, fits = steps; // step 0 does not fit, step `steps` does
    while (fits - tooLarge > 1) {
        const int middle = tooLarge + (fits - tooLarge) / 2;
        if (std::optional<ChartTitleLayout> layout = fitted(simple, sized(middle), available)) {
            fits = middle;
            best = std::move(layout);
        } else {
            tooLarge = middle;
        }
    }
    return *best;
}

} // namespace ChartTitleFitter

#pragma once
#include "ChartTypes.h"

#include <QByteArray>
#include <QFont>
#include <QString>
#include <array>
#include <optional>
#include <vector>

class ChartControl;

// What a chart control keeps of its own in a document: its look (palette, the two background colours,
// legend, fonts, the chart-wide gallery) and its annotation objects, in the order of its list. The owner's
// data, series and axes are not part of it: the owner loads them again.
struct ChartControlState
{
    QString paletteName;
    QColor backgroundColor = Qt::white;
    QColor plotColor = Qt::white;
    bool plotColorEnabled = true;
    bool legendVisible = false;
    QFont chartFont;
    std::array<QFont, 4> titleFonts;
    int gallery = 1;
    std::vector<ChartAnnotationLine> annotations;

    // The state of a control now, and giving it to a control (its annotation list is replaced).
    static ChartControlState capture(const ChartControl& control);
    void apply(ChartControl& control) const;

    // The stored form: a header, a version and the fields, little-endian; texts as UTF-8 with a byte count.
    QByteArray toBytes() const;
    // Nothing, and why, when the bytes are not a whole state of a known version or hold more than a chart can
    // show (every count, size and font is checked).
    static std::optional<ChartControlState> fromBytes(const QByteArray& bytes, QString* why = nullptr);

    // What a chart can show, and so what a stored state may hold: its annotation objects, and the longest
    // text of one (its text item or its caption, as UTF-8). The fonts are bounded as ChartStoredFont says.
    static constexpr int MaxAnnotations = 500;
    static constexpr int MaxTextBytes = 2048;
    // Why the object may not be added to a control that holds `count` objects (too many objects, too long a
    // text); empty when it may.
    static QString refusal(const ChartAnnotationLine& object, int count);
    // The farthest an object's ends may lie from the control's corner, in pixels.
    static constexpr int MaxCoordinate = 1000000;
};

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
    // Nothing when the bytes are not a whole state of a known version (every count and size is checked).
    static std::optional<ChartControlState> fromBytes(const QByteArray& bytes);

    // The most annotation objects a stored state may hold, and the longest text in it.
    static constexpr int MaxAnnotations = 100000;
    static constexpr int MaxTextBytes = 1 << 16;
    // The farthest an object's ends may lie from the control's corner, in pixels.
    static constexpr int MaxCoordinate = 1000000;
};

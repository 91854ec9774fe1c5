#pragma once
#include <QFont>
#include <QString>
#include <optional>

// The fonts a chart keeps from a stored description (its control's record, a chart template): the family, the
// size, the weight, the slant, underline and strike-out, which is what the font dialog offers. The size is
// bounded to what a chart can show, so that no stored font makes a title or a tick label that costs a long
// layout or a picture of hundreds of megabytes.
namespace ChartStoredFont {

constexpr double LeastPoints = 1;
constexpr double MostPoints = 200;

// The font of a description written by QFont::toString, its size read from the description's own text; nothing,
// and why (in a few words that follow "the font ... "), when the description is no font, names no size or its
// size lies outside LeastPoints to MostPoints.
std::optional<QFont> read(const QString& description, QString* why = nullptr);

} // namespace ChartStoredFont

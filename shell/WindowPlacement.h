#pragma once
#include <QList>
#include <QRect>
#include <optional>

// Where the main window opens. At the first start (no place stored) it takes a sensible share of the screen,
// centred; afterwards the stored place wins, except that a place lying off every screen (a monitor since
// unplugged) is moved back onto the first screen, and shrunk to it when larger.
namespace WindowPlacement {

// The share of the screen's width and height a first start takes.
constexpr double FirstShare = 0.85;

QRect place(const std::optional<QRect>& stored, const QList<QRect>& screens);

} // namespace WindowPlacement

#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The named 16-colour palettes of the charts. Traces take their colours from the chart's palette.
class ChartPalette
{
public:
    using Colors = std::array<QColor, 16>;

    // The palette of that name (exact), or nothing for an unknown name.
    static std::optional<Colors> colors(const QString& name);
    static QStringList names();
    static QString defaultName() { return QStringLiteral("Zelvan Default"); }
};

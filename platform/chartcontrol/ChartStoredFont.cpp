#include "ChartStoredFont.h"

namespace ChartStoredFont {

std::optional<QFont> read(const QString& description, QString* why)
{
    const auto refuse = [why](const QString& reason) -> std::optional<QFont> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QFont stored;
    if (description.trimmed().isEmpty() || !stored.fromString(description) || stored.family().isEmpty())
        return refuse(QStringLiteral("\"%1\" is not a font").arg(description.left(80)));
    // A size given in pixels is taken at 96 dots per inch, as the chart is laid out.
    const double points = stored.pointSizeF() > 0 ? stored.pointSizeF() : stored.pixelSize() * 72.0 / 96.0;
    if (!(points >= LeastPoints && points <= MostPoints))
        return refuse(QStringLiteral("\"%1\" has a size of %2 pt; a chart's fonts are %3 to %4 pt")
                          .arg(stored.family().left(80))
                          .arg(points)
                          .arg(LeastPoints)
                          .arg(MostPoints));
    QFont font(stored.family());
    if (stored.pointSizeF() > 0)
        font.setPointSizeF(stored.pointSizeF());
    else
        font.setPixelSize(stored.pixelSize());
    font.setWeight(stored.weight());
    font.setItalic(stored.italic());
    font.setUnderline(stored.underline());
    font.setStrikeOut(stored.strikeOut());
    return font;
}

} // namespace ChartStoredFont

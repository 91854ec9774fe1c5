#include "ChartStoredFont.h"

#include <QStringList>

namespace {

// The size a description names, as its text gives it: QFont::fromString passes over a size of 0 or less (and
// one that is no number), and the font it makes would then show the default size instead.
struct StoredSize
{
    double value = 0;
    bool pixels = false;
};

// Nothing when the description gives no size that can be read. QFont::toString writes the point size second and,
// from its ten-field form on, the pixel size third, -1 for the one that is not used; a pixel size above 0 is the
// one QFont keeps, and a point size of -1 beside a pixel size that is not -1 names that pixel size.
std::optional<StoredSize> storedSize(const QString& description)
{
    const QStringList fields = description.trimmed().split(u',');
    if (fields.size() < 2)
        return std::nullopt;
    bool ok = false;
    const double points = fields[1].toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (fields.size() >= 10) {
        const int pixels = fields[2].toInt(&ok);
        if (!ok)
            return std::nullopt;
        if (pixels > 0 || (points == -1 && pixels != -1))
            return StoredSize{double(pixels), true};
    }
    return StoredSize{points, false};
}

} // namespace

namespace ChartStoredFont {

std::optional<QFont> read(const QString& description, QString* why)
{
    const auto refuse = [why](const QString& reason) -> std::optional<QFont> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QFont stored;
    const std::optional<StoredSize> size = storedSize(description);
    if (!size || !stored.fromString(description) || stored.family().isEmpty())
        return refuse(QStringLiteral("\"%1\" is not a font").arg(description.left(80)));
    // A size given in pixels is taken at 96 dots per inch, as the chart is laid out.
    const double points = size->pixels ? size->value * 72.0 / 96.0 : size->value;
    if (!(points >= LeastPoints && points <= MostPoints))
        return refuse(QStringLiteral("\"%1\" has a size of %2 pt%3; a chart's fonts are %4 to %5 pt")
                          .arg(stored.family().left(80))
                          .arg(points)
                          .arg(size->pixels ? QStringLiteral(" (%1 px)").arg(size->value) : QString())
                          .arg(LeastPoints)
                          .arg(MostPoints));
    QFont font(stored.family());
    if (size->pixels)
        font.setPixelSize(int(size->value));
    else
        font.setPointSizeF(size->value);
    font.setWeight(stored.weight());
    font.setItalic(stored.italic());
    font.setUnderline(stored.underline());
    font.setStrikeOut(stored.strikeOut());
    return font;
}

} // namespace ChartStoredFont

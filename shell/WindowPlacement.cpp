#include "WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {

namespace {
// A stored place counts as on a screen when this much of its title bar's width and height is.
constexpr int Visible = 60;
} // namespace

QRect place(const std::optional<QRect>& stored, const QList<QRect>& screens)
{
    const QRect first = screens.isEmpty() ? QRect(0, 0, 1024, 768) : screens.first();
    if (!stored || stored->width() <= 0 || stored->height() <= 0) {
        const QSize size(int(first.width() * FirstShare), int(first.height() * FirstShare));
        QRect r(QPoint(), size);
        r.moveCenter(first.center());
        return r;
    }
    for (const QRect& screen : screens) {
        const QRect common = screen.intersected(*stored);
        if (common.width() >= std::min(Visible, stored->width()) && common.height() >= std::min(Visible, stored->height()))
            return *stored;
    }
    QRect r(first.topLeft(), stored->size().boundedTo(first.size()));
    r.moveCenter(first.center());
    return r;
}

} // namespace WindowPlacement

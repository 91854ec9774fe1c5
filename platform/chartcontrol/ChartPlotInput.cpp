// ChartPlotControl: mouse, keyboard and tool-tip events, and the editing of a title in place.
#include <QToolTip>
#include <algorithm>

#include "ChartPlotControlPrivate.h"

namespace {

constexpr int HandleReach = 6;     // pixels within which a press takes an end of a selected line
constexpr int MinZoomPixels = 3;

double squaredDistance(QPointF a, QPointF b)
{
    const QPointF d = a - b;
    return QPointF::dotProduct(d, d);
}

} // namespace

bool ChartPlotControl::Private::handleEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: press(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseMove: move(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseButtonRelease: release(static_cast<QMouseEvent*>(event)); return true;
    case QEvent::MouseButtonDblClick: {
        const ChartHit hit = q->hitTest(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (hit.hitClass == ChartHitClass::Title)
            editTitle(ChartTitlePlace(hit.series));
        return true;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && !selection.empty()) {
            const std::vector<int> doomed = selection;
            for (int id : doomed)
                q->removeAnnotation(id);
            return true;
        }
        return false;
    case QEvent::ToolTip: showTip(static_cast<QHelpEvent*>(event)); return true;
    default: return false;
    }
}

void ChartPlotControl::Private::press(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (titleEditor)
        titleEditor->clearFocus();
    if (event->button() == Qt::RightButton) {
        if (listener)
            listener->rightButtonDown(pos);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    pressPos = pos;
    if (listener && listener->leftButtonDown(pos)) {
        drag = Drag::Owner;
        return;
    }
    drag = Drag::None;
    const int id = q->annotationAt(pos);
    for (int selected : selection) {
        const auto line = q->annotation(selected);
        if (!line)
            continue;
        if (squaredDistance(pos, line->start) <= HandleReach * HandleReach)
            drag = Drag::MoveStart;
        else if (squaredDistance(pos, line->end) <= HandleReach * HandleReach)
            drag = Drag::MoveEnd;
        if (drag != Drag::None) {
            dragId = selected;
            dragOrigin = *line;
            return;
        }
    }
    if (id) {
        if (selection != std::vector<int>{id}) {
            q->selectAnnotation(id);
        }
        drag = Drag::MoveLine;
        dragId = id;
        dragOrigin = *q->annotation(id);
        return;
    }
    if (!selection.empty())
        q->clearAnnotationSelection();
    if (zoomTool) {
        drag = Drag::Zoom;
        zoomBand = {ChartRubberShape{ChartRubberShape::Kind::Rect, pos, pos, 0, QPen(Qt::gray, 1, Qt::DotLine)}};
        replotOverlays();
    }
}

void ChartPlotControl::Private::move(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QPoint delta = pos - pressPos;
    switch (drag) {
    case Drag::Zoom:
        zoomBand.front().b = pos;
        replotOverlays();
        return;
    case Drag::MoveLine:
    case Drag::MoveStart:
    case Drag::MoveEnd: {
        const int i = annotationIndex(dragId);
        if (i < 0)
            return;
        ChartAnnotationLine& line = annotations[std::size_t(i)].line;
        if (drag != Drag::MoveEnd)
            line.start = dragOrigin.start + delta;
        if (drag != Drag::MoveStart)
            line.end = dragOrigin.end + delta;
        replotOverlays();
        return;
    }
    case Drag::Owner:
    case Drag::None:
        if (listener)
            listener->mouseMoving(pos);
        return;
    }
}

void ChartPlotControl::Private::release(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const Drag ended = drag;
    drag = Drag::None;
    if (ended == Drag::MoveLine || ended == Drag::MoveStart || ended == Drag::MoveEnd)
        return;
    if (ended == Drag::Zoom) {
        zoomBand.clear();
        replotOverlays();
        const QRect r = QRect(pressPos, pos).normalized();
        if (r.width() >= MinZoomPixels && r.height() >= MinZoomPixels) {
            const QPointF a = q->pixelToValue(r.bottomLeft()), b = q->pixelToValue(r.topRight());
            // Keep each axis running the way it runs now.
            const auto [x0, x1] = shownRange(ChartAxis::X);
            const auto [y0, y1] = shownRange(ChartAxis::Y);
            const double left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
            const double low = std::min(a.y(), b.y()), high = std::max(a.y(), b.y());
            q->zoomTo(x0 > x1 ? right : left, y0 > y1 ? high : low, x0 > x1 ? left : right, y0 > y1 ? low : high);
            if (listener)
                listener->zoomedTo(zoomWindow[2][0], zoomWindow[0][0], zoomWindow[2][1], zoomWindow[0][1]);
        }
    }
    if (listener)
        listener->leftButtonUp(pos);
}

void ChartPlotControl::Private::editTitle(ChartTitlePlace place)
{
    ensureLayout();
    QRect r = titleRect(place);
    if (place == ChartTitlePlace::Left || place == ChartTitlePlace::Right)
        r = QRect(r.center().x() - 100, r.center().y() - r.width() / 2, 200, r.width());
    delete titleEditor;
    titleEditor = new QLineEdit(titles[int(place)], plot);
    titleEditor->setFont(titleFonts[int(place)]);
    titleEditor->setGeometry(r.intersected(plot->rect()));
    titleEditor->selectAll();
    titleEditor->show();
    titleEditor->setFocus();
    QLineEdit* editor = titleEditor;
    QObject::connect(editor, &QLineEdit::editingFinished, q, [this, editor, place] {
        const QString text = editor->text();
        editor->deleteLater();
        if (text == titles[int(place)])
            return;
        q->setTitle(place, text);
        if (listener)
            listener->titleChanged(place, text);
    });
}

void ChartPlotControl::Private::showTip(QHelpEvent* event)
{
    const QPoint pos = event->pos();
    const ChartHit hit = q->hitTest(pos);
    QString text;
    if (hit.hitClass == ChartHitClass::Point) {
        const Series& s = series[std::size_t(hit.series)];
        const std::size_t p = std::size_t(hit.point);
        text = QStringLiteral("X=%1, Y=%2").arg(s.x[p], 0, 'g', 6).arg(s.y[p], 0, 'g', 6);
    }
    if (hit.hitClass == ChartHitClass::Point || hit.hitClass == ChartHitClass::Plot) {
        if (listener)
            listener->tip(hit, pos, text);
    }
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), text, plot);
}

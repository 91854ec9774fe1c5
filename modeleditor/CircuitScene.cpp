/*
 * Draws the editor model as a graphics scene and turns mouse presses, moves and releases into
 * model edits and signals. rebuild clears the scene and recreates every item from the model,
 * tagging each control with its kind and index; controlAt reads those tags to find the topmost
 * control under a point. A drag starts on press and is previewed during moves with a dashed
 * outline and a green frame on the target. It ends on release with Drop, DropOutsideCanvas or the
 * waste bin. Each rebuild deletes the outline and rubber band, so their pointers are reset there
 * and a drag re-adds its outline.
 */
#include "CircuitScene.h"

#include "ElementPictures.h"
#include "Geometry.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>

using namespace Geometry;

namespace {

// What an item of the scene stands for.
enum Role { RoleKind = 0, RoleIndex = 1 };
// Kind stored on selection frames so that controlAt passes over them.
constexpr int NotAControl = -1;

// Stores kind and index in the item's data slots; controlAt reads the same two roles back.
void tag(QGraphicsItem* item, ControlKind kind, int index)
{
    item->setData(RoleKind, int(kind));
    item->setData(RoleIndex, index);
}

const QColor WireBlue(0, 0, 255);
const QColor FrameRed(255, 0, 0);
const QColor FrameGreen(0, 128, 0);

} // namespace

CircuitScene::CircuitScene(EditorModel& model, PictureSource pictures, QObject* parent)
    : QGraphicsScene(parent), m(model), m_pictures(std::move(pictures))
{
    // The scene reaches one Cell beyond the canvas's right and bottom edges.
    setSceneRect(0, 0, CanvasRight + Cell, CanvasBottom + Cell);
    setBackgroundBrush(Qt::white);
    rebuild();
}

void CircuitScene::addFrame(const QRectF& rect, Frame frame)
{
    if (frame == Frame::Hidden)
        return;
    // Callers grow the rect by 6 on each side and it is inset 3 here. A 6-wide pen centred there
    // covers exactly the 6-pixel band around the item; for example, an element at Left 100 gets a
    // stroke from 94 to 100. Z 50000 puts frames above wires and elements but under handles and
    // the drag outline.
    auto* item = addRect(rect.adjusted(3, 3, -3, -3), QPen(frame == Frame::Green ? FrameGreen : FrameRed, 6));
    item->setZValue(50000);
    item->setData(RoleKind, NotAControl);
}

void CircuitScene::rebuild()
{
    // clear() deletes every item, so these pointers are reset first.
    m_outline = nullptr;
    m_rubberBand = nullptr;
    clear();

    const auto electrode = [&](const Electrode& el, ControlKind kind, const QString& label, const QString& tip) {
        auto* item = addPixmap(ElementPictures::electrode(label));
        item->setPos(el.Left, el.Top);
        item->setToolTip(tip);
        tag(item, kind, 0);
        addFrame(QRectF(el.Left - 6, el.Top - 6, el.Width + 12, el.Height + 12), el.Selection);
    };
    electrode(m.RE, ControlKind::RE, QStringLiteral("R.E."), QStringLiteral("Reference Electrode"));
    electrode(m.WE, ControlKind::WE, QStringLiteral("W.E."), QStringLiteral("Working Electrode"));

    for (int w = 1; w < m.NextWire; ++w) {
        if (!m.WireInUse(w))
            continue;
        const WireRecord& wire = m.Wires[size_t(w)];
        // Each wire is drawn as three segments: horizontally to the route's column M, vertically,
        // then horizontally to the far end.
        const Route r = RouteBetween(wire.X1, wire.Y1, wire.X2, wire.Y2);
        QPainterPath path(QPointF(r.X1, r.Y1));
        path.lineTo(r.M, r.Y1);
        path.lineTo(r.M, r.Y2);
        path.lineTo(r.X2, r.Y2);
        auto* line = addPath(path, QPen(WireBlue, 2));
        line->setZValue(1);
        // Tagged Canvas so controlAt ignores wire lines; wires are picked through the model's
        // WireAtPoint instead.
        line->setData(RoleKind, int(ControlKind::Canvas));
        // Each wire end gets a square handle at its terminal's corner, stacked above frames so it
        // stays grabbable.
        for (const int t : {WireEnd1(w), WireEnd2(w)}) {
            const QPointF corner = m.terminal(t);
            auto* handle = addRect(0, 0, 2 * m.TerminalHalfWidth, 2 * m.TerminalHalfHeight, Qt::NoPen, WireBlue);
            handle->setPos(corner);
            handle->setZValue(60000);
            tag(handle, ControlKind::Terminal, t);
        }
    }

    for (int e = 1; e < m.NextElement; ++e) {
        const ElementRecord& el = m.Elements[size_t(e)];
        if (!el.InUse)
            continue;
        auto* body = addRect(0, 0, ElementRecord::Width, el.Height(), Qt::NoPen, Qt::black);
        body->setPos(el.Left, el.Top);
        // Later elements stack above earlier ones, which decides which one controlAt returns where
        // they overlap.
        body->setZValue(10 + e);
        tag(body, ControlKind::Element, e);
        // The picture, like each button's text, carries its parent's tag, so controlAt reports
        // coordinates in the body's or button's frame.
        auto* picture = new QGraphicsPixmapItem(m_pictures(el.TypeName), body);
        tag(picture, ControlKind::Element, e);
        for (int j = 0; j < el.ParamCount; ++j) {
            auto* button = new QGraphicsRectItem(0, 0, ElementRecord::Width, 16, body);
            button->setPos(0, ElementRecord::ParamButtonTop(j));
            button->setBrush(QColor(0xE0, 0xE0, 0xE0));
            button->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
            button->setCursor(Qt::IBeamCursor);
            // The button index packs element and parameter as e*10+j; for example, element 3's
            // parameter 2 is 32. showDragOver divides by 10 to get the element back.
            tag(button, ControlKind::ParamButton, e * 10 + j);
            auto* text = new QGraphicsSimpleTextItem(el.Params[size_t(j)].Name, button);
            QFont f("DejaVu Sans", 7);
            text->setFont(f);
            text->setPos((ElementRecord::Width - text->boundingRect().width()) / 2, 1);
            tag(text, ControlKind::ParamButton, e * 10 + j);
        }
        addFrame(QRectF(el.Left - 6, el.Top - 6, ElementRecord::Width + 12, el.Height() + 12), el.Selection);
    }
}

CircuitScene::Hit CircuitScene::controlAt(const QPointF& scenePos) const
{
    for (QGraphicsItem* item : items(scenePos)) {
        // items() lists the topmost item first, so the first tagged control wins. The drag
        // outline, rubber band, untagged items, frames and wire lines are skipped.
        if (item == m_outline || item == m_rubberBand || !item->data(RoleKind).isValid())
            continue;
        const int kind = item->data(RoleKind).toInt();
        if (kind == NotAControl || kind == int(ControlKind::Canvas))
            continue;
        const ControlRef ref{ControlKind(kind), item->data(RoleIndex).toInt()};
        // Coordinates are those of the control: the element picture, the button, the electrode, the handle.
        QGraphicsItem* owner = item;
        // A child tagged like its parent belongs to that control, so coordinates are mapped into
        // the parent.
        if (item->parentItem() && item->parentItem()->data(RoleKind) == item->data(RoleKind)
            && item->parentItem()->data(RoleIndex) == item->data(RoleIndex))
            owner = item->parentItem();
        return {ref, owner->mapFromScene(scenePos)};
    }
    return {ControlRef{}, scenePos};
}

void CircuitScene::startDrag(ControlRef control, const QSizeF& size)
{
    m_dragging = true;
    m_dragged = control;
    m_outline = addRect(QRectF(QPointF(0, 0), size), QPen(Qt::black, 1, Qt::DashLine));
    m_outline->setZValue(70000);
    // The outline stays hidden until the first move has sized and placed it.
    m_outline->setVisible(false);
}

bool CircuitScene::overWasteBin(const QPoint& screenPos) const
{
    // False when there is no bin or it is hidden; the screen point is mapped into the bin's own
    // coordinates.
    return m_bin && m_bin->isVisible() && m_bin->rect().contains(m_bin->mapFromGlobal(screenPos));
}

// True only when the point lies in no view's viewport, and then windowPos holds it in the first
// view's window coordinates. With no views, a drop never counts as outside.
bool CircuitScene::outsideCanvas(const QPoint& screenPos, QPointF& windowPos) const
{
    const QList<QGraphicsView*> shown = views();
    if (shown.isEmpty())
        return false;
    for (QGraphicsView* view : shown)
        if (view->viewport()->rect().contains(view->viewport()->mapFromGlobal(screenPos)))
            return false;
    windowPos = shown.first()->window()->mapFromGlobal(screenPos);
    return true;
}

void CircuitScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    QGraphicsScene::drawBackground(painter, rect);
    const QRectF canvas = rect.intersected(sceneRect());
    if (canvas.isEmpty())
        return;
    QList<QPointF> dots;
    // ceil and floor keep only the grid points inside the exposed part of the scene.
    const int firstColumn = int(std::ceil(canvas.left() / Cell)), lastColumn = int(std::floor(canvas.right() / Cell));
    const int firstRow = int(std::ceil(canvas.top() / Cell)), lastRow = int(std::floor(canvas.bottom() / Cell));
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column)
            dots.append(QPointF(column * Cell, row * Cell));
    painter->save();
    painter->setPen(QPen(gridDotColour(), 1));
    painter->drawPoints(dots.constData(), int(dots.size()));
    painter->restore();
}

void CircuitScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF pos = event->scenePos();
    const Hit hit = controlAt(pos);
    const float x = float(hit.local.x()), y = float(hit.local.y());
    const bool left = event->button() == Qt::LeftButton, right = event->button() == Qt::RightButton;
    switch (hit.control.Kind) {
    case ControlKind::Element:
        // Pressing an element with any button sets Dirty.
        m.Dirty = -1;
        if (left) {
            // Element drag offsets snap to the grid; electrodes and terminals keep the exact press
            // point.
            m.SetDragOffset(SnapToGrid(x), SnapToGrid(y));
            const ElementRecord& el = m.Elements[size_t(hit.control.Index)];
            startDrag(hit.control, QSizeF(ElementRecord::Width, el.Height()));
        } else if (right) {
            // The element index is stored for the menu's handler before the signal goes out.
            ComponentMenuTarget = hit.control.Index;
            emit componentMenuRequested(event->screenPos());
        }
        break;
    case ControlKind::ParamButton:
        // A button acts on release, and only if it is released over the same button.
        if (left)
            m_pressedButton = hit.control.Index;
        break;
    case ControlKind::RE:
    case ControlKind::WE:
        m.Dirty = -1;
        if (left) {
            m.SetDragOffset(x, y);
            // Both electrodes use the R.E.'s size for the outline.
            startDrag(hit.control, QSizeF(m.RE.Width, m.RE.Height));
        }
        break;
    case ControlKind::Terminal:
        if (left) {
            m.SetDragOffset(x, y);
            startDrag(hit.control, QSizeF(2 * m.TerminalHalfWidth, 2 * m.TerminalHalfHeight));
        }
        break;
    default:
        WireUnderMouse = m.WireAtPoint(float(pos.x()), float(pos.y()));
        // A left press off any wire starts a rubber band at the rounded point. On a wire,
        // GrabWireEnd gives the terminal to drag; the scene is rebuilt from the model before
        // startDrag, because a rebuild deletes the outline.
        if (left && WireUnderMouse <= 0) {
            m_bandAnchor = QPointF(std::round(pos.x()), std::round(pos.y()));
            m_rubberBand = addRect(QRectF(pos, QSizeF(1, 1)), QPen(QColor(0, 192, 192), 1, Qt::DotLine));
            m_rubberBand->setZValue(70000);
        } else if (left) {
            const int t = m.GrabWireEnd(float(pos.x()), float(pos.y()));
            rebuild();
            startDrag(ControlRef{ControlKind::Terminal, t}, QSizeF(2 * m.TerminalHalfWidth, 2 * m.TerminalHalfHeight));
        } else if (right && WireUnderMouse > 0) {
            emit wireMenuRequested(event->screenPos());
        }
        break;
    }
    event->accept();
}

void CircuitScene::showDragOver(const QPointF& scenePos, const QPoint& screenPos)
{
    ControlRef over;
    // Only a dragged terminal highlights a target: an element (a parameter button counts as its
    // element) or an electrode.
    if (m_dragged.Kind == ControlKind::Terminal) {
        over = controlAt(scenePos).control;
        if (over.Kind == ControlKind::ParamButton)
            over = ControlRef{ControlKind::Element, over.Index / 10};
        if (over.Kind != ControlKind::Element && over.Kind != ControlKind::RE && over.Kind != ControlKind::WE)
            over = ControlRef{};
    }
    const bool binLit = overWasteBin(screenPos);
    // With the target and bin state unchanged nothing is redrawn, so ordinary moves avoid a
    // rebuild.
    if (over.Kind == m_feedback.Kind && over.Index == m_feedback.Index && binLit == m_binLit)
        return;
    m.setFrame(m_feedback, Frame::Hidden);
    m.setFrame(over, Frame::Green);
    m_feedback = over;
    m_binLit = binLit;
    if (m_bin)
        m_bin->setStyleSheet(binLit ? QStringLiteral("border: 3px solid rgb(0,192,0);") : QString());
    const ControlRef dragged = m_dragged;
    // rebuild deletes the outline, so the drag is restarted; the empty size is replaced by
    // mouseMoveEvent straight after.
    rebuild();
    startDrag(dragged, QSizeF());
}

void CircuitScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF pos = event->scenePos();
    if (m_dragging) {
        showDragOver(pos, event->screenPos());
        if (m_outline) {
            // The outline size follows the dragged kind: the terminal handle by default, the
            // element's height for elements, the R.E. size for electrodes.
            QSizeF size(2 * m.TerminalHalfWidth, 2 * m.TerminalHalfHeight);
            if (m_dragged.Kind == ControlKind::Element)
                size = QSizeF(ElementRecord::Width, m.Elements[size_t(m_dragged.Index)].Height());
            else if (m_dragged.Kind != ControlKind::Terminal)
                size = QSizeF(m.RE.Width, m.RE.Height);
            m_outline->setRect(QRectF(QPointF(0, 0), size));
            // Subtracting the drag offset keeps the grabbed point under the cursor.
            m_outline->setPos(pos - QPointF(m.DragOffsetX, m.DragOffsetY));
            m_outline->setVisible(true);
        }
    } else if (m_rubberBand) {
        // normalized() lets the band be dragged in any direction from its anchor.
        m_rubberBand->setRect(QRectF(m_bandAnchor, pos).normalized());
    } else {
        // When not dragging, this sets the hover cursor: a move cursor over anything draggable and
        // an I-beam over parameter buttons.
        WireUnderMouse = m.WireAtPoint(float(pos.x()), float(pos.y()));
        const ControlKind kind = controlAt(pos).control.Kind;
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (WireUnderMouse > 0 || kind == ControlKind::Element || kind == ControlKind::RE || kind == ControlKind::WE
            || kind == ControlKind::Terminal)
            shape = Qt::SizeAllCursor;
        if (kind == ControlKind::ParamButton)
            shape = Qt::IBeamCursor;
        for (QGraphicsView* view : views())
            view->viewport()->setCursor(shape);
    }
    event->accept();
}

void CircuitScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const QPointF pos = event->scenePos();
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        // The feedback frame and bin highlight are cleared before the drop so that neither
        // survives the rebuild.
        m.setFrame(m_feedback, Frame::Hidden);
        m_feedback = ControlRef{};
        if (m_bin)
            m_bin->setStyleSheet(QString());
        m_binLit = false;
        Hit target = controlAt(pos);
        QPointF windowPos;
        // The bin takes precedence over whatever control lies under the pointer.
        if (overWasteBin(event->screenPos()))
            target = Hit{ControlRef{ControlKind::WasteBin, 0}, QPointF()};
        // Outside the canvas the drop gets window coordinates; otherwise it gets the target's
        // local coordinates.
        if (target.control.Kind != ControlKind::WasteBin && outsideCanvas(event->screenPos(), windowPos))
            m.DropOutsideCanvas(m_dragged, float(windowPos.x()), float(windowPos.y()));
        else
            m.Drop(m_dragged, target.control, float(target.local.x()), float(target.local.y()));
        rebuild();
        emit drawingChanged();
    } else if (m_rubberBand) {
        // The band is only removed here; its release makes no change to the model.
        removeItem(m_rubberBand);
        delete m_rubberBand;
        m_rubberBand = nullptr;
    } else if (m_pressedButton && event->button() == Qt::LeftButton) {
        const Hit hit = controlAt(pos);
        const int k = m_pressedButton;
        m_pressedButton = 0;
        if (hit.control.Kind == ControlKind::ParamButton && hit.control.Index == k)
            emit paramButtonClicked(k);
    }
    event->accept();
}

/*
 * Keeps the drawing as slot vectors of elements and wires numbered from 1. Deleting only clears a
 * slot's InUse flag, so numbers stay stable and NextElement and NextWire only grow until
 * ClearModel. Drop turns a target-local point into a canvas point and hands it to
 * MoveDroppedControl. That method takes off the shared drag offset, snaps to the grid and carries
 * along the wire ends sitting on a moved picture's connection points. The drag offset has to be
 * set, through SetDragOffset or GrabWireEnd, before a drop uses it. The node methods turn the
 * stored pixel positions back into grid node identifiers.
 */
#include "EditorModel.h"

#include "ElementCatalogue.h"
#include "Geometry.h"
#include "ModelNumbers.h"

#include <algorithm>

using namespace Geometry;
using ModelNumbers::roundHalfEven;

// Two default slots are there from the start, so slot 1 exists before anything is placed, the same
// state ClearModel returns to.
EditorModel::EditorModel(const ElementCatalogue& catalogue) : Elements(2), Wires(2), m_catalogue(catalogue)
{
    ApplyFixedLayout();
}

void EditorModel::ApplyFixedLayout()
{
    RE.Left = 32;
    RE.Top = 112;
    WE.Left = 592;
    WE.Top = 112;
}

int EditorModel::PlaceElement(const QString& typeName, float col, float row)
{
    const ComponentType* type = m_catalogue.type(typeName);
    // The test is "greater than", so slot MaxElementSlots itself can still be filled.
    if (!type || NextElement > MaxElementSlots)
        return 0;
    const int e = NextElement;
    CurrentElement = e;
    NextElement = e + 1;
    // Keeps one spare default slot after the new element, as the constructor and ClearModel do.
    Elements.resize(size_t(e) + 2);
    ElementRecord& el = Elements[size_t(e)];
    el = ElementRecord{};
    el.InUse = -1;
    el.TypeName = typeName;
    el.ParamCount = type->ParamCount();
    // Row counts from 1, so row 1 gives Top = SnapToGrid(0) and column 0 gives Left =
    // SnapToGrid(0).
    el.Top = SnapToGrid((row - 1) * Cell);
    el.Left = SnapToGrid(col * Cell);
    for (int j = 0; j < el.ParamCount; ++j) {
        CurrentParam = j;
        // ParamCounter runs across the whole model, so names get distinct suffixes. For example, a
        // first element with two parameters gets suffixes 1 and 2, and the next element's
        // parameters continue at 3 until ClearModel resets the counter.
        ++ParamCounter;
        ParamEntry& p = el.Params[size_t(j)];
        p.Name = m_catalogue.DefaultParamName(typeName, j) + QString::number(ParamCounter);
        p.Initial = 0;
        p.LLEnabled = m_catalogue.DefaultLLEnabled(typeName, j);
        p.ULEnabled = m_catalogue.DefaultULEnabled(typeName, j);
        p.LLValue = m_catalogue.DefaultLLValue(typeName, j);
        p.ULValue = m_catalogue.DefaultULValue(typeName, j);
        p.Units = m_catalogue.DefaultUnits(typeName, j);
        p.NormUnits = m_catalogue.DefaultNormUnits(typeName, j);
        // Drop decodes this number as a parameter button with / 10 and % 10.
        p.ListIndex = e * 10 + j;
    }
    return e;
}

// Indices outside 1..NextElement-1 are ignored. The slot keeps its data and number, and
// NextElement does not go down.
void EditorModel::DeleteElement(int e)
{
    if (e <= 0 || e >= NextElement)
        return;
    Elements[size_t(e)].InUse = 0;
    Elements[size_t(e)].Selection = Frame::Hidden;
}

// Electrode positions are kept; only their frames are hidden.
void EditorModel::ClearModel()
{
    for (int e = 1; e < NextElement; ++e)
        if (Elements[size_t(e)].InUse)
            DeleteElement(e);
    NextElement = 1;
    Elements.assign(2, ElementRecord{});
    RE.Selection = Frame::Hidden;
    WE.Selection = Frame::Hidden;
    for (int w = 1; w < NextWire; ++w)
        if (Wires[size_t(w)].InUse)
            DeleteWire(w);
    ParamCounter = 0;
    NextWire = 1;
    Wires.assign(2, WireRecord{});
}

int EditorModel::ElementsInUse() const
{
    int n = 0;
    for (int e = 1; e < NextElement; ++e)
        if (Elements[size_t(e)].InUse)
            ++n;
    return n;
}

// Grid units are scaled by Cell and snapped. Each end is stored as the top-left corner of its
// handle, half a handle before the grid point: with the default half sizes, a snapped point (px,
// py) gives the corner (px - 3, py - 3).
int EditorModel::AddWire(float gx1, float gy1, float gx2, float gy2)
{
    if (NextWire > MaxWireSlots)
        return 0;
    const float x1 = SnapToGrid(gx1 * Cell), y1 = SnapToGrid(gy1 * Cell);
    const float x2 = SnapToGrid(gx2 * Cell), y2 = SnapToGrid(gy2 * Cell);
    const int w = NextWire;
    NextWire = w + 1;
    Wires.resize(size_t(w) + 2);
    WireRecord& wire = Wires[size_t(w)];
    wire = WireRecord{};
    wire.InUse = -1;
    wire.End1 = QPointF(x1 - TerminalHalfWidth, y1 - TerminalHalfHeight);
    wire.End2 = QPointF(x2 - TerminalHalfWidth, y2 - TerminalHalfHeight);
    DrawWire(w);
    return w;
}

void EditorModel::DeleteWire(int w)
{
    if (!WireInUse(w))
        return;
    Wires[size_t(w)].InUse = 0;
}

// Recomputes the route from the snapped stored corners and caches it for WiresOverlap; unused
// wires are skipped.
void EditorModel::DrawWire(int w)
{
    if (!WireInUse(w))
        return;
    WireRecord& wire = Wires[size_t(w)];
    const Route r = RouteBetween(SnapToGrid(float(wire.End1.x())), SnapToGrid(float(wire.End1.y())),
                                 SnapToGrid(float(wire.End2.x())), SnapToGrid(float(wire.End2.y())));
    wire.X1 = r.X1;
    wire.Y1 = r.Y1;
    wire.X2 = r.X2;
    wire.Y2 = r.Y2;
    wire.MinX = r.MinX;
    wire.MaxX = r.MaxX;
    wire.MinY = r.MinY;
    wire.MaxY = r.MaxY;
}

// Index 0, indices at or past NextWire and deleted slots all give false.
bool EditorModel::WireInUse(int w) const
{
    return w > 0 && w < NextWire && Wires[size_t(w)].InUse != 0;
}

// Compares the boxes cached by the last DrawWire of each wire, so the answer follows the routes
// last drawn, not the current ends.
bool EditorModel::WiresOverlap(int a, int b) const
{
    const WireRecord& p = Wires[size_t(a)];
    const WireRecord& q = Wires[size_t(b)];
    return BoxesOverlap(Route{p.X1, p.Y1, p.X2, p.Y2, 0, p.MinX, p.MaxX, p.MinY, p.MaxY},
                        Route{q.X1, q.Y1, q.X2, q.Y2, 0, q.MinX, q.MaxX, q.MinY, q.MaxY});
}

// Wires are scanned in slot order, so the lowest-numbered matching wire wins.
int EditorModel::WireAtPoint(float x, float y) const
{
    for (int w = 1; w < NextWire; ++w) {
        if (!WireInUse(w))
            continue;
        const WireRecord& wire = Wires[size_t(w)];
        if (PointOnWire(x, y, float(wire.End1.x()), float(wire.End1.y()), float(wire.End2.x()), float(wire.End2.y())))
            return w;
    }
    return -1;
}

QPointF EditorModel::terminal(int t) const
{
    const WireRecord& wire = Wires[size_t(WireOfTerminal(t))];
    // Handle 2w - 1 (odd) is End1 and 2w is End2.
    return t % 2 ? wire.End1 : wire.End2;
}

void EditorModel::SetDragOffset(float x, float y)
{
    DragOffsetX = x;
    DragOffsetY = y;
}

// For a handle this is its stored corner; for a kind without a position it is 0.
float EditorModel::controlLeft(ControlRef c) const
{
    switch (c.Kind) {
    case ControlKind::Element: return Elements[size_t(c.Index)].Left;
    case ControlKind::RE: return RE.Left;
    case ControlKind::WE: return WE.Left;
    case ControlKind::Terminal: return float(terminal(c.Index).x());
    default: return 0;
    }
}

float EditorModel::controlTop(ControlRef c) const
{
    switch (c.Kind) {
    case ControlKind::Element: return Elements[size_t(c.Index)].Top;
    case ControlKind::RE: return RE.Top;
    case ControlKind::WE: return WE.Top;
    case ControlKind::Terminal: return float(terminal(c.Index).y());
    default: return 0;
    }
}

// Handles and other kinds have width 0.
float EditorModel::controlWidth(ControlRef c) const
{
    switch (c.Kind) {
    case ControlKind::Element: return ElementRecord::Width;
    case ControlKind::RE: return RE.Width;
    case ControlKind::WE: return WE.Width;
    default: return 0;
    }
}

// Keeps every connection point on a grid node that an identifier can name.
void EditorModel::moveControl(ControlRef c, float left, float top)
{
    // Pictures are kept inside the canvas. A handle's corner is clamped to [-half, edge - half],
    // which keeps the handle's centre within 0..CanvasRight and 0..CanvasBottom.
    switch (c.Kind) {
    case ControlKind::Element: {
        ElementRecord& el = Elements[size_t(c.Index)];
        el.Left = std::clamp(left, 0.0f, CanvasRight - ElementRecord::Width);
        el.Top = std::clamp(top, 0.0f, CanvasBottom - Cell);
        break;
    }
    case ControlKind::RE:
        RE.Left = std::clamp(left, 0.0f, CanvasRight - RE.Width);
        RE.Top = std::clamp(top, 0.0f, CanvasBottom - Cell);
        break;
    case ControlKind::WE:
        WE.Left = std::clamp(left, 0.0f, CanvasRight);
        WE.Top = std::clamp(top, 0.0f, CanvasBottom - Cell);
        break;
    case ControlKind::Terminal: {
        WireRecord& wire = Wires[size_t(WireOfTerminal(c.Index))];
        const QPointF corner(std::clamp(left, -TerminalHalfWidth, CanvasRight - TerminalHalfWidth),
                             std::clamp(top, -TerminalHalfHeight, CanvasBottom - TerminalHalfHeight));
        (c.Index % 2 ? wire.End1 : wire.End2) = corner;
        break;
    }
    default: break;
    }
}

void EditorModel::MoveDroppedControl(ControlRef control, float x, float y)
{
    // The offset is taken off first, so callers that pass a final point add the offset back
    // beforehand.
    x -= DragOffsetX;
    y -= DragOffsetY;
    if (control.Kind == ControlKind::Terminal) {
        const float X = SnapToGrid(x), Y = SnapToGrid(y);
        moveControl(control, X - TerminalHalfWidth, Y - TerminalHalfHeight);
        DrawWire(WireOfTerminal(control.Index));
        return;
    }
    if (control.Kind != ControlKind::Element && control.Kind != ControlKind::RE && control.Kind != ControlKind::WE)
        return;
    // Attached ends are moved before moveControl, because MoveAttachedTerminal reads the picture's
    // old Left and Top to find which handles sit on its connection points.
    for (int v = 1; v < NextWire; ++v)
        if (WireInUse(v)) {
            MoveAttachedTerminal(control, WireEnd1(v), x, y);
            MoveAttachedTerminal(control, WireEnd2(v), x, y);
        }
    moveControl(control, SnapToGrid(x), SnapToGrid(y));
}

// A handle counts as attached when its corner lies in a 4 x 4 box just left of a connection point.
// A handle centred on (L, T + 16) has its corner at (L - 3, T + 13), which is inside [L - 4, L] x
// [T + 11, T + 15].
void EditorModel::MoveAttachedTerminal(ControlRef control, int t, float x, float y)
{
    const float L = controlLeft(control), T = controlTop(control), W = controlWidth(control);
    const QPointF h = terminal(t);
    const float hL = float(h.x()), hT = float(h.y());
    float left;
    if (PointInRect(hL, hT, L - 4, T + 11, L, T + 15))
        left = SnapToGrid(x);
    else if (PointInRect(hL, hT, L + W - 4, T + 11, L + W, T + 15))
        left = SnapToGrid(x) + W;
    else
        return;
    // The drag offset is added back because MoveDroppedControl takes it off again. The handle
    // keeps its rounded vertical distance from the top: a corner at T + 13 goes to the new snapped
    // top + 13 + half height before the final snap.
    const float tx = left + DragOffsetX + TerminalHalfWidth;
    const float ty = SnapToGrid(y) + DragOffsetY + TerminalHalfHeight + float(roundHalfEven(hT - T));
    MoveDroppedControl(ControlRef{ControlKind::Terminal, t}, tx, ty);
}

// Checks elements in use in slot order, using zones 16 px wide on either side of the full picture
// height; the first match wins. When nothing matches, x and y are left unchanged.
int EditorModel::AttachDroppedTerminal(float& x, float& y)
{
    for (int i = 1; i < NextElement; ++i) {
        ElementRecord& el = Elements[size_t(i)];
        if (!el.InUse)
            continue;
        const float L = el.Left, T = el.Top, W = ElementRecord::Width, H = el.Height();
        if (PointInRect(x, y, L - 16, T, L, T + H)) {
            x = L;
        } else if (PointInRect(x, y, L + W, T, L + W + 16, T + H)) {
            x = L + W;
        } else {
            continue;
        }
        y = T + 16;
        el.Selection = Frame::Hidden;
        return i;
    }
    return 0;
}

void EditorModel::dropOnConnectionPoint(int t, float px, float py)
{
    // Pre-adds the drag offset and half the handle size, as the canvas branch of Drop does, since
    // MoveDroppedControl takes the offset off.
    MoveDroppedControl(ControlRef{ControlKind::Terminal, t}, px + DragOffsetX + TerminalHalfWidth,
                       py + DragOffsetY + TerminalHalfHeight);
}

// Only wire ends and pictures can be dropped. Targets with positions re-enter Drop as a canvas
// drop, after their corner is added to the local point.
void EditorModel::Drop(ControlRef dragged, ControlRef target, float x, float y)
{
    const bool end = dragged.Kind == ControlKind::Terminal;
    const bool picture = dragged.Kind == ControlKind::Element || dragged.Kind == ControlKind::RE
        || dragged.Kind == ControlKind::WE;
    if (!end && !picture)
        return;
    switch (target.Kind) {
    case ControlKind::Canvas:
        if (end) {
            AttachDroppedTerminal(x, y);
            MoveDroppedControl(dragged, x + DragOffsetX + TerminalHalfWidth, y + DragOffsetY + TerminalHalfHeight);
        } else {
            MoveDroppedControl(dragged, x, y);
        }
        break;
    case ControlKind::Element: {
        ElementRecord& el = Elements[size_t(target.Index)];
        if (end) {
            // A wire end over the left half (x <= 32) goes to the left connection point; anything
            // further right goes to the right one.
            dropOnConnectionPoint(dragged.Index, x <= ElementRecord::Width / 2 ? el.Left : el.Left + ElementRecord::Width,
                                  el.Top + 16);
            el.Selection = Frame::Hidden;
        } else if (el.InUse) {
            Drop(dragged, ControlRef{}, el.Left + x, el.Top + y);
        }
        break;
    }
    case ControlKind::ParamButton: {
        // For example, button 23 is element 2, button 3, and the point moves down by 31 + 16 * 3 =
        // 79 into the element picture's coordinates.
        const int e = target.Index / 10, j = target.Index % 10;
        Drop(dragged, ControlRef{ControlKind::Element, e}, x, y + 31 + 16 * float(j));
        break;
    }
    case ControlKind::RE:
    case ControlKind::WE: {
        Electrode& el = target.Kind == ControlKind::RE ? RE : WE;
        if (end) {
            // A wire end attaches to RE's right edge and WE's left edge.
            dropOnConnectionPoint(dragged.Index, target.Kind == ControlKind::RE ? el.Left + el.Width : el.Left,
                                  el.Top + 16);
            el.Selection = Frame::Hidden;
        } else {
            Drop(dragged, ControlRef{}, el.Left + x, el.Top + y);
        }
        break;
    }
    case ControlKind::Terminal:
        // Dropping a handle on itself leaves it where it is.
        if (end && dragged.Index == target.Index)
            break;
        MoveDroppedControl(dragged, controlLeft(target) + x, controlTop(target) + y);
        break;
    case ControlKind::WasteBin:
        // A handle in the bin deletes its whole wire and an element is deleted; an electrode in
        // the bin stays.
        if (end && WireOfTerminal(dragged.Index) > 0)
            DeleteWire(WireOfTerminal(dragged.Index));
        else if (dragged.Kind == ControlKind::Element)
            DeleteElement(dragged.Index);
        break;
    }
}

void EditorModel::DropOutsideCanvas(ControlRef dragged, float x, float y)
{
    if (dragged.Kind == ControlKind::Terminal || dragged.Kind == ControlKind::Element || dragged.Kind == ControlKind::RE
        || dragged.Kind == ControlKind::WE)
        MoveDroppedControl(dragged, x, y);
}

// Only horizontal distance decides, and ties go to End2: for ends at x = 10 and 50, a press at 30
// gives 20 and 20, so End2 is chosen.
int EditorModel::GrabWireEnd(float x, float y)
{
    const int w = WireAtPoint(x, y);
    if (w <= 0)
        return 0;
    const WireRecord& wire = Wires[size_t(w)];
    const int d1 = std::abs(roundHalfEven(wire.End1.x() - x));
    const int d2 = std::abs(roundHalfEven(wire.End2.x() - x));
    const int t = d1 < d2 ? WireEnd1(w) : WireEnd2(w);
    // The old offset is added so the handle lands on the snapped press point. The offset is then
    // reset to the press minus the new corner, which keeps the handle under the cursor for the
    // rest of the drag.
    MoveDroppedControl(ControlRef{ControlKind::Terminal, t}, x + DragOffsetX, y + DragOffsetY);
    const QPointF corner = terminal(t);
    SetDragOffset(x - float(corner.x()), y - float(corner.y()));
    return t;
}

// Element indices outside 1..NextElement-1 and kinds without a frame are ignored.
void EditorModel::setFrame(ControlRef control, Frame frame)
{
    switch (control.Kind) {
    case ControlKind::Element:
        if (control.Index > 0 && control.Index < NextElement)
            Elements[size_t(control.Index)].Selection = frame;
        break;
    case ControlKind::RE: RE.Selection = frame; break;
    case ControlKind::WE: WE.Selection = frame; break;
    default: break;
    }
}

void EditorModel::HideAllFrames()
{
    RE.Selection = Frame::Hidden;
    WE.Selection = Frame::Hidden;
    // Slot 0 and deleted slots are cleared too.
    for (ElementRecord& el : Elements)
        el.Selection = Frame::Hidden;
}

// The row is round(Top / Cell) + 1 and the column round(Left / Cell), with halves going to even:
// 2.5 gives 2. ElementNode2 is four columns further right.
int EditorModel::ElementNode1(int e) const
{
    const ElementRecord& el = Elements[size_t(e)];
    if (!el.InUse)
        return 0;
    return MakeNodeId(roundHalfEven(el.Top / Cell) + 1, roundHalfEven(el.Left / Cell));
}

int EditorModel::ElementNode2(int e) const
{
    const ElementRecord& el = Elements[size_t(e)];
    if (!el.InUse)
        return 0;
    return MakeNodeId(roundHalfEven(el.Top / Cell) + 1, roundHalfEven(el.Left / Cell) + 4);
}

int EditorModel::RENodeId() const
{
    return MakeNodeId(roundHalfEven(RE.Top / Cell) + 1, roundHalfEven(RE.Left / Cell) + 2);
}

int EditorModel::WENodeId() const
{
    return MakeNodeId(roundHalfEven(WE.Top / Cell) + 1, roundHalfEven(WE.Left / Cell));
}

// Uses the handle's centre, its corner plus the half sizes, as row then column.
int EditorModel::nodeOfHandle(int t) const
{
    const QPointF h = terminal(t);
    return MakeNodeId(roundHalfEven((h.y() + TerminalHalfHeight) / Cell), roundHalfEven((h.x() + TerminalHalfWidth) / Cell));
}

int EditorModel::WireNode1(int w) const { return WireInUse(w) ? nodeOfHandle(WireEnd1(w)) : 0; }
int EditorModel::WireNode2(int w) const { return WireInUse(w) ? nodeOfHandle(WireEnd2(w)) : 0; }

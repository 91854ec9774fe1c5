#pragma once
#include <QPointF>
#include <QString>
#include <array>
#include <vector>

class ElementCatalogue;

// One parameter of a placed element; the same record is an entry of the compiled parameter list.
struct ParamEntry
{
    QString Name;
    float Initial = 0.0f;
    int ListIndex = 0; // after placement element * 10 + position; after compiling the compiled position
    int LLEnabled = 0;
    float LLValue = 0.0f;
    int ULEnabled = 0;
    float ULValue = 0.0f;
    QString Units;
    QString NormUnits;
};

// How a selection frame shows: hidden, red (a compile error points at it) or green (a wire end is over it).
enum class Frame { Hidden, Red, Green };

// One placed element: its picture's top-left corner in canvas pixels, 64 wide and (ParamCount + 2) * 16
// high, with its left terminal at (Left, Top + 16) and its right one at (Left + 64, Top + 16).
struct ElementRecord
{
    static constexpr float Width = 64.0f;
    int InUse = 0; // -1 in use, 0 deleted (the slot is kept)
    int Node1 = 0, Node2 = 0;
    int Net1 = -1, Net2 = -1;
    QString TypeName;
    int ParamCount = 0;
    std::array<ParamEntry, 11> Params;
    float Left = 0.0f, Top = 0.0f;
    Frame Selection = Frame::Hidden;
    float Height() const { return float(ParamCount + 2) * 16.0f; }
    // Parameter button j (64 x 16) lies at (0, ParamButtonTop(j)) inside the picture.
    static float ParamButtonTop(int j) { return 31.0f + 16.0f * float(j); }
};

// One wire: its two end handles (6 x 6 pixels, stored by their top-left corners) and the route last drawn.
struct WireRecord
{
    int InUse = 0;
    int Node1 = 0, Node2 = 0;
    int Net1 = -1, Net2 = -1;
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    float MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    QPointF End1, End2;
};

// The reference (RE) and working (WE) electrode pictures.
struct Electrode
{
    float Left = 0.0f, Top = 0.0f;
    float Width = 32.0f, Height = 40.0f;
    Frame Selection = Frame::Hidden;
};

// What a drag or a drop concerns. Index: the element, the parameter button (element * 10 + position) or the
// wire-end handle (2w - 1, 2w).
enum class ControlKind { Canvas, Element, ParamButton, RE, WE, Terminal, WasteBin };
struct ControlRef
{
    ControlKind Kind = ControlKind::Canvas;
    int Index = 0;
};

// The circuit being drawn: placed elements, wires and the two electrodes, with the drawing operations that
// keep them on the grid. Free of windows; the drawing surface shows what this holds.
class EditorModel
{
public:
    // Limits of the slot numbering: parameter buttons element * 10 + j and handles 2w fit 16 bits.
    static constexpr int MaxElementSlots = 3275;
    static constexpr int MaxWireSlots = 16383;

    explicit EditorModel(const ElementCatalogue& catalogue);
    const ElementCatalogue& catalogue() const { return m_catalogue; }

    std::vector<ElementRecord> Elements; // index 0 never used
    std::vector<WireRecord> Wires;       // index 0 never used
    int NextElement = 1;
    int NextWire = 1;
    int ParamCounter = 0;
    int CurrentElement = 0;
    int CurrentParam = 0;
    QString ModelFileName;
    QString ModelTitle;
    int Dirty = 0;
    Electrode RE;
    Electrode WE;
    float TerminalHalfWidth = 3.0f;
    float TerminalHalfHeight = 3.0f;
    float DragOffsetX = 0.0f;
    float DragOffsetY = 0.0f;

    void ApplyFixedLayout();

    // Places an element of a catalogue type at a grid column (from 0) and row (from 1); 0 for an unknown type
    // or when the element slots are used up.
    int PlaceElement(const QString& typeName, float col, float row);
    void DeleteElement(int e);
    void ClearModel();
    int ElementsInUse() const;

    // A wire between two grid points (grid units); 0 when the wire slots are used up.
    int AddWire(float gx1, float gy1, float gx2, float gy2);
    void DeleteWire(int w);
    void DrawWire(int w);
    bool WireInUse(int w) const;
    bool WiresOverlap(int a, int b) const;
    // The first wire in use whose zones hold the point, or -1.
    int WireAtPoint(float x, float y) const;

    QPointF terminal(int t) const;
    void SetDragOffset(float x, float y);

    // Moves an element, an electrode or a wire end to the snapped drop point (x, y before the drag offset is
    // taken off), carrying along the wire ends that sit on the control's connection points.
    void MoveDroppedControl(ControlRef control, float x, float y);
    void MoveAttachedTerminal(ControlRef control, int t, float x, float y);
    // For a wire end dropped beside an element: replaces the drop point by the element's connection point
    // and gives that element's index (0: no element's zone holds the point).
    int AttachDroppedTerminal(float& x, float& y);
    // A drop of the dragged control on a target at (x, y) in the target's own coordinates.
    void Drop(ControlRef dragged, ControlRef target, float x, float y);
    // A drop on the editor window outside the canvas, at (x, y) in the window's coordinates: an element
    // picture, an electrode or a wire end goes to that point as if it were a canvas point, without looking
    // for a connection point; anything else is ignored.
    void DropOutsideCanvas(ControlRef dragged, float x, float y);
    // A left press on the canvas over a wire: its nearer end moves to the press's grid point and becomes the
    // dragged handle (the drag offset is set). Returns the handle, or 0 when no wire is there.
    int GrabWireEnd(float x, float y);

    // Frames shown while a wire end is dragged over a control.
    void setFrame(ControlRef control, Frame frame);
    void HideAllFrames();

    // Grid nodes of the connection points (0 for an element or wire not in use).
    int ElementNode1(int e) const;
    int ElementNode2(int e) const;
    int RENodeId() const;
    int WENodeId() const;
    int WireNode1(int w) const;
    int WireNode2(int w) const;

private:
    float controlLeft(ControlRef c) const;
    float controlTop(ControlRef c) const;
    float controlWidth(ControlRef c) const;
    void moveControl(ControlRef c, float left, float top);
    void dropOnConnectionPoint(int t, float px, float py);
    int nodeOfHandle(int t) const;

    const ElementCatalogue& m_catalogue;
};

/*
 * Tests the grid arithmetic and the EditorModel operations built on it: placing elements, routing
 * wires, finding wires under a point, dropping things onto targets or outside the canvas, and
 * deleting. Grid arguments are node columns and rows, 16 pixels apart, so column 32 is x 512. A
 * placed element's picture sits one node above its terminal row. Its parameters are named from the
 * type's default names plus a running count. Wire ends are addressed as terminals 2w - 1 and 2w,
 * and nodes as MakeNodeId of row and column. The catalogue tests cover caseless lookup and the
 * fixed room for plug-ins.
 */
#include "ElementCatalogue.h"
#include "EditorModel.h"
#include "Geometry.h"
#include "ModelFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace Geometry;

// The standard elements and a plug-in element with ten parameters.
ElementCatalogue withTenParameters()
{
    // Adds a plug-in type Uten whose ten parameters must arrive with the limits 0.125 and 2.5
    // unrounded.
    ElementCatalogue c = Fixtures::standard();
    ComponentType t;
    t.TypeName = "Uten";
    for (int j = 0; j < 10; ++j)
        t.Params << ElementParamDefault{QStringLiteral("P%1_").arg(j), "u", "u/cm^2", 1, 1, 2.5f, 0.125f};
    c.addPlugIn(t);
    return c;
}

TEST(Geometry, SnapGoesToTheNearestNodeWithHalvesUp)
{
    // Values snap to the nearest multiple of 16, with halves going up: 8 gives 16, 7.9 gives 0,
    // and -8 gives 0 while -8.1 gives -16.
    const std::pair<float, float> cases[] = {{7.9f, 0}, {8, 16}, {-8, 0}, {-8.1f, -16}, {24, 32}, {100, 96}};
    for (auto [v, snapped] : cases)
        EXPECT_EQ(SnapToGrid(v), snapped) << v;
}

TEST(Geometry, PointInRectCountsTheBorderWhicheverCornersAreGiven)
{
    // The rectangle's corners are given in either order, and its border counts as inside.
    EXPECT_TRUE(PointInRect(10, 10, 20, 20, 10, 10));
    EXPECT_TRUE(PointInRect(15, 12, 10, 10, 20, 20));
    EXPECT_FALSE(PointInRect(9.9f, 15, 10, 10, 20, 20));
    EXPECT_FALSE(PointInRect(15, 20.1f, 10, 10, 20, 20));
    EXPECT_EQ(LargerOf(1, 1), 1);
    // Wire w owns terminals 2w - 1 and 2w, so terminals 3 and 4 both belong to wire 2.
    EXPECT_EQ(WireOfTerminal(3), 2);
    EXPECT_EQ(WireOfTerminal(4), 2);
    EXPECT_EQ(MakeNodeId(5, 2), 5 * 256 + 2);
}

TEST(Geometry, PlacedElementSitsOnTheGridWithItsButtonsInside)
{
    const ElementCatalogue c = withTenParameters();
    EditorModel m(c);
    // Row 1 is y 16, and the picture sits one node above its terminals, so its top is 0.
    const int e = m.PlaceElement("Ccpe", 0, 1);
    const ElementRecord& el = m.Elements[size_t(e)];
    EXPECT_EQ(el.Left, 0);
    EXPECT_EQ(el.Top, 0);
    EXPECT_EQ(el.Height(), 64);
    EXPECT_EQ(ElementRecord::ParamButtonTop(2), 63);
    // A running count is appended to each parameter name: Ccpe takes 1 and 2, Uten takes 3 to 12,
    // so its tenth parameter becomes P9_12 and the next Cres gets R13.
    EXPECT_EQ(el.Params[0].Name, QStringLiteral("Yo1"));
    EXPECT_EQ(el.Params[1].Name, QStringLiteral("a2"));
    EXPECT_EQ(el.Params[1].ULEnabled, 1);
    EXPECT_EQ(el.Params[1].ULValue, 1.0f);
    EXPECT_EQ(el.Params[1].ListIndex, 11);

    // Limits of the component table arrive exactly, not rounded to whole numbers.
    const int u = m.PlaceElement("uTEN", 8, 1);
    EXPECT_EQ(m.Elements[size_t(u)].Params[9].LLValue, 0.125f);
    EXPECT_EQ(m.Elements[size_t(u)].Params[9].ULValue, 2.5f);
    EXPECT_EQ(m.Elements[size_t(u)].Params[9].Name, QStringLiteral("P9_12"));

    EXPECT_EQ(m.PlaceElement("Cnone", 0, 1), 0);
    m.DeleteElement(e);
    // Element numbers are not reused: after element 1 is deleted, the next placement gets 3.
    EXPECT_EQ(m.PlaceElement("Cres", 0, 1), 3);
    EXPECT_EQ(m.Elements[3].Params[0].Name, QStringLiteral("R13")); // deleting does not lower the count
    m.ClearModel();
    // Clearing the model resets both the element numbers and the name count to 1.
    EXPECT_EQ(m.PlaceElement("Cres", 0, 1), 1);
    EXPECT_EQ(m.Elements[1].Params[0].Name, QStringLiteral("R1"));
}

TEST(Geometry, WiresRunHorizontalVerticalHorizontal)
{
    EditorModel m(Fixtures::standard());
    const int flat = m.AddWire(32, 1, 36, 1);
    EXPECT_EQ(m.Wires[size_t(flat)].X1, 512);
    EXPECT_EQ(m.Wires[size_t(flat)].Y1, 16);
    EXPECT_EQ(m.Wires[size_t(flat)].X2, 576);
    EXPECT_EQ(m.Wires[size_t(flat)].MaxY, 16);
    // From (64, 128) to (192, 176) the wire turns at the midpoint x 128; its box is 64 at the left
    // and 176 at the bottom.
    const int bent = m.AddWire(4, 8, 12, 11);
    const WireRecord& w = m.Wires[size_t(bent)];
    const Route r = RouteBetween(w.X1, w.Y1, w.X2, w.Y2);
    EXPECT_EQ(r.M, 128);
    EXPECT_EQ(w.MinX, 64);
    EXPECT_EQ(w.MaxY, 176);
    // The node identifier takes the row first: (column 4, row 8) becomes MakeNodeId(8, 4).
    EXPECT_EQ(m.WireNode1(bent), MakeNodeId(8, 4));
    EXPECT_FALSE(m.WiresOverlap(flat, bent));
    m.DeleteWire(bent);
    // A second delete of the same wire is harmless, and a deleted wire's node reads 0.
    m.DeleteWire(bent);
    EXPECT_FALSE(m.WireInUse(bent));
    EXPECT_EQ(m.WireNode1(bent), 0);
}

TEST(Geometry, WireAtPointUsesZonesFromTheHandleCornersAndPrefersTheLowestWire)
{
    EditorModel m(Fixtures::standard());
    // Wire ends are 6 by 6 boxes centred on their nodes, so the node at x 64 has its corner at 61.
    const int a = m.AddWire(4, 4, 12, 4); // handles' corners at (61, 61) and (189, 61)
    const int b = m.AddWire(4, 4, 12, 4);
    EXPECT_EQ(m.WireAtPoint(100, 62), a);
    EXPECT_EQ(m.WireAtPoint(65, 62), a); // zone A begins 4 pixels right of the corner
    EXPECT_EQ(m.WireAtPoint(64, 62), -1);
    EXPECT_EQ(m.WireAtPoint(100, 70), -1);
    m.DeleteWire(a);
    EXPECT_EQ(m.WireAtPoint(100, 62), b);
}

TEST(Geometry, MovingAnElementCarriesTheWireEndsOnItsConnectionPoints)
{
    EditorModel m(Fixtures::standard());
    // Wire onRight starts on the right terminal at (224, 80); wire elsewhere starts at (192, 96),
    // inside the picture but not on a terminal.
    const int e = m.PlaceElement("Cres", 10, 5); // left terminal (160, 80), right (224, 80)
    const int onRight = m.AddWire(14, 5, 20, 5);
    const int elsewhere = m.AddWire(12, 6, 20, 8); // on the picture, not on a connection point
    m.SetDragOffset(16, 16);
    // With offset 16, the picture's new corner is the drop point minus 16: (96, 160). That puts
    // the right terminal at (160, 176), and the attached wire end follows it there.
    m.Drop({ControlKind::Element, e}, {}, 16 + 96, 16 + 160); // to left 96, top 160
    EXPECT_EQ(m.Elements[size_t(e)].Left, 96);
    EXPECT_EQ(m.Elements[size_t(e)].Top, 160);
    EXPECT_EQ(m.Wires[size_t(onRight)].X1, 160);
    EXPECT_EQ(m.Wires[size_t(onRight)].Y1, 176);
    EXPECT_EQ(m.WireNode1(onRight), m.ElementNode2(e));
    EXPECT_EQ(m.Wires[size_t(elsewhere)].X1, 192);
    EXPECT_EQ(m.Wires[size_t(elsewhere)].Y1, 96);
}

TEST(Geometry, DroppedWireEndsFindTheirConnectionPoints)
{
    const ElementCatalogue c = withTenParameters();
    EditorModel m(c);
    const int e = m.PlaceElement("Cres", 10, 5); // picture (160, 64), 64 x 48
    const int w = m.AddWire(2, 2, 3, 3);
    const int end = WireEnd2(w);
    m.SetDragOffset(2, 2);

    // Beside the element on the canvas, anywhere along its height.
    m.Drop({ControlKind::Terminal, end}, {}, 150, 100);
    EXPECT_EQ(m.WireNode2(w), m.ElementNode1(e));
    // On the picture: the nearer side by the horizontal half.
    m.Drop({ControlKind::Terminal, end}, {ControlKind::Element, e}, 40, 5);
    EXPECT_EQ(m.WireNode2(w), m.ElementNode2(e));
    // On the electrodes.
    m.Drop({ControlKind::Terminal, end}, {ControlKind::RE}, 1, 1);
    EXPECT_EQ(m.WireNode2(w), m.RENodeId());
    m.Drop({ControlKind::Terminal, end}, {ControlKind::WE}, 30, 30);
    EXPECT_EQ(m.WireNode2(w), m.WENodeId());
    // On a button of a later parameter: the button's own element.
    const int u = m.PlaceElement("Uten", 20, 1);
    // A parameter button is named as element times 10 plus button, so 7 here is on element u.
    m.Drop({ControlKind::Terminal, end}, {ControlKind::ParamButton, u * 10 + 7}, 60, 2);
    EXPECT_EQ(m.WireNode2(w), m.ElementNode2(u));
    // Onto itself: nothing moves.
    const QPointF before = m.terminal(end);
    m.Drop({ControlKind::Terminal, end}, {ControlKind::Terminal, end}, 1, 1);
    EXPECT_EQ(m.terminal(end), before);
}

// Outside the canvas the drop point (window coordinates) is taken as it is: no connection point is looked for.
TEST(Geometry, ADropOutsideTheCanvasMovesWithoutAttaching)
{
    EditorModel m(Fixtures::standard());
    const int e = m.PlaceElement("Cres", 10, 5); // picture (160, 64)
    const int w = m.AddWire(2, 2, 3, 3);
    m.SetDragOffset(2, 2);
    m.DropOutsideCanvas({ControlKind::Terminal, WireEnd2(w)}, 150, 100); // beside the element, but not on the canvas
    EXPECT_NE(m.WireNode2(w), m.ElementNode1(e));
    // The drop point minus offset 2 is (148, 98), which snaps to (144, 96) for the end's centre;
    // no terminal is looked for.
    EXPECT_EQ(m.terminal(WireEnd2(w)) + QPointF(m.TerminalHalfWidth, m.TerminalHalfHeight), QPointF(144, 96));
    m.DropOutsideCanvas({ControlKind::Element, e}, 322, 242);
    EXPECT_EQ(m.Elements[size_t(e)].Left, 320);
    EXPECT_EQ(m.Elements[size_t(e)].Top, 240);
    // Parameter buttons cannot be dragged, so this drop changes nothing.
    m.DropOutsideCanvas({ControlKind::ParamButton, e * 10 + 1}, 500, 500); // not something that moves
    EXPECT_EQ(m.Elements[size_t(e)].Left, 320);
}

TEST(Geometry, WasteBinDeletesElementsAndWiresButNotElectrodes)
{
    EditorModel m(Fixtures::standard());
    const int e = m.PlaceElement("Cres", 10, 5);
    const int w = m.AddWire(14, 5, 20, 5);
    const int other = m.AddWire(1, 1, 2, 2);
    // Only the element goes; wires on its terminals remain, and electrodes dropped on the bin stay
    // where they are.
    m.Drop({ControlKind::Element, e}, {ControlKind::WasteBin}, 0, 0);
    EXPECT_EQ(m.Elements[size_t(e)].InUse, 0);
    EXPECT_TRUE(m.WireInUse(w)); // its wires stay
    m.Drop({ControlKind::Terminal, WireEnd2(other)}, {ControlKind::WasteBin}, 0, 0);
    EXPECT_FALSE(m.WireInUse(other));
    const float left = m.RE.Left;
    m.Drop({ControlKind::RE}, {ControlKind::WasteBin}, 0, 0);
    EXPECT_EQ(m.RE.Left, left);
}

TEST(Geometry, GrabbingAWireDragsItsNearerEnd)
{
    EditorModel m(Fixtures::standard());
    const int w = m.AddWire(4, 4, 12, 4);
    m.SetDragOffset(0, 0);
    // The press at (170, 62) is nearer the wire's end at x 192 than its start at x 64. That end's
    // centre moves to the nearest node (176, 64), its corner is at (173, 61), and the offset is
    // 170 - 173 = -3.
    EXPECT_EQ(m.GrabWireEnd(170, 62), WireEnd2(w));
    EXPECT_EQ(m.terminal(WireEnd2(w)), QPointF(173, 61)); // its centre on the node nearest the press
    EXPECT_EQ(m.DragOffsetX, -3);
    // When no wire is under the press the result is 0.
    EXPECT_EQ(m.GrabWireEnd(500, 500), 0);
}

TEST(ElementCatalogue, FindsTypesCaselessAndRefusesPlugInsBeyondItsRoom)
{
    ElementCatalogue c = Fixtures::standard();
    ComponentType t;
    t.Params << ElementParamDefault{"X", "", "", 0, 0, 0, 0};
    for (int i = 0; i < ElementCatalogue::PlugInRoom; ++i) {
        t.TypeName = QStringLiteral("U%1").arg(i);
        ASSERT_TRUE(c.addPlugIn(t));
    }
    t.TypeName = "Uextra";
    EXPECT_FALSE(c.addPlugIn(t));
    EXPECT_EQ(c.FindComponentType("cRES"), 0);
    // Plug-ins are indexed after the standard types, and the one refused for lack of room is not
    // found.
    EXPECT_EQ(c.FindComponentType("U33"), 41);
    EXPECT_EQ(c.FindComponentType("Uextra"), -1);
    EXPECT_EQ(c.DefaultUnits("Cnone", 0), QString());
    EXPECT_EQ(c.DefaultLLEnabled("Ccpe", 1), 1);
}

} // namespace

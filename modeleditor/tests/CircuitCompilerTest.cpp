/*
 * Tests the compiler that turns a circuit drawn between the reference and working electrodes into
 * a parameter list and a list of named entries. Each test builds an EditorModel from the standard
 * catalogue, places elements and wires in grid columns and rows, and compiles it. The entry list
 * is compared as name plus first two operands. For an element entry the first operand is its
 * parameter's index; Cser and Cpar entries refer to earlier entries by position. Broken drawings
 * must fail with the wiring message and a red frame, and oversized ones with their own messages.
 */
#include "CircuitCompiler.h"
#include "ModelFixtures.h"

#include <gtest/gtest.h>

namespace {

// Circuits drawn on the grid: the reference electrode's terminal is node (4, 8), the working electrode's
// (37, 8); an element placed at (col, row) has its terminals at (col, row) and (col + 4, row).
class Circuit
{
public:
    Circuit() : m(Fixtures::standard()) {}
    // Returns the number of the new element; the first element placed is number 1.
    int place(const char* type, int col, int row) { return m.PlaceElement(type, float(col), float(row)); }
    void wire(int c1, int r1, int c2, int r2) { m.AddWire(float(c1), float(r1), float(c2), float(r2)); }
    CompileResult compile() { return CircuitCompiler::CompileModel(m); }
    QStringList entries(const CompileResult& r) const
    {
        QStringList list;
        for (const CheqEntry& e : r.CheqEntries)
            list << QStringLiteral("%1 %2 %3").arg(e.Name).arg(e.Operands[0]).arg(e.Operands[1]);
        return list;
    }
    EditorModel m;
};

TEST(CircuitCompiler, WorkedExampleGivesItsParameterAndConnectionLists)
{
    Circuit c;
    Fixtures::buildSeriesParallelExample(c.m);
    const CompileResult r = c.compile();
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.CompiledParams.size(), 3u);
    EXPECT_EQ(r.CompiledParams[2].Name, QStringLiteral("C3"));
    EXPECT_EQ(r.CompiledParams[2].NormUnits, QStringLiteral("F/cm^2"));
    // Three element entries come first, then Cpar joins entries 1 and 2 into entry 3, and Cser
    // joins entry 0 with entry 3; operand 3 can only be an entry, since there are just three
    // parameters.
    EXPECT_EQ(c.entries(r), (QStringList{"Cres 0 0", "Cres 1 0", "Ccap 2 0", "Cpar 1 2", "Cser 0 3"}));
}

TEST(CircuitCompiler, OneElementSeriesAndParallel)
{
    Circuit one;
    one.place("Cres", 6, 8);
    // The left terminal is wired to the reference electrode at (4, 8) and the right terminal at
    // (10, 8) to the working electrode at (37, 8).
    one.wire(4, 8, 6, 8);
    one.wire(10, 8, 37, 8);
    EXPECT_EQ(one.entries(one.compile()), QStringList{"Cres 0 0"});

    Circuit series; // the second element touches the first at a node without a wire
    series.place("Cres", 6, 8);
    series.place("Ccap", 10, 8);
    series.wire(4, 8, 6, 8);
    series.wire(14, 8, 37, 8);
    EXPECT_EQ(series.entries(series.compile()), (QStringList{"Cres 0 0", "Ccap 1 0", "Cser 0 1"}));

    Circuit parallel;
    parallel.place("Cres", 10, 4);
    parallel.place("Cind", 10, 12);
    // Both left terminals wire to the reference electrode and both right terminals to the working
    // electrode, so the two elements share both nodes.
    parallel.wire(4, 8, 10, 4);
    parallel.wire(4, 8, 10, 12);
    parallel.wire(14, 4, 37, 8);
    parallel.wire(14, 12, 37, 8);
    EXPECT_EQ(parallel.entries(parallel.compile()), (QStringList{"Cres 0 0", "Cind 1 0", "Cpar 0 1"}));
}

TEST(CircuitCompiler, SharedParameterKeepsTheTighterLimits)
{
    Circuit c;
    const int a = c.place("Cres", 6, 8);
    // The second element's left terminal is the first one's right terminal at (10, 8), so the two
    // are in series.
    const int b = c.place("Cres", 10, 8);
    c.wire(4, 8, 6, 8);
    c.wire(14, 8, 37, 8);
    ParamEntry& pa = c.m.Elements[size_t(a)].Params[0];
    ParamEntry& pb = c.m.Elements[size_t(b)].Params[0];
    pa.Name = pb.Name = "Rs";
    pa.LLValue = 1;
    pb.LLValue = 2;
    pa.ULEnabled = 0;
    pb.ULEnabled = 1;
    pb.ULValue = 50;
    pb.Units = "kohm";
    const CompileResult r = c.compile();
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.CompiledParams.size(), 1u);
    // Of the lower limits 1 and 2, the merged parameter keeps 2. The only upper limit, 50, is kept
    // with its enabled flag stored as -1, and the units come with it.
    EXPECT_EQ(r.CompiledParams[0].LLValue, 2);
    EXPECT_EQ(r.CompiledParams[0].ULEnabled, -1);
    EXPECT_EQ(r.CompiledParams[0].ULValue, 50);
    EXPECT_EQ(r.CompiledParams[0].Units, QStringLiteral("kohm"));
    EXPECT_EQ(r.CheqEntries[1].Operands[0], 0); // both elements refer to the one parameter
}

// Each broken drawing fails with the wiring error and shows the frame of an element or electrode on the
// faulty net.
TEST(CircuitCompiler, WiringErrorsNameAnElementOnTheFaultyNet)
{
    struct Case
    {
        const char* name;
        std::function<void(Circuit&)> draw;
        // A positive number must be the element with the red frame; any other value only requires
        // some element to be framed.
        int framedElement; // 0: an electrode's frame
    };
    const Case cases[] = {
        {"bridge",
         [](Circuit& c) {
             // The fifth resistor, at (16, 8), joins the top and bottom branches between their two
             // resistors. The result is a bridge, which no nesting of series and parallel entries
             // describes.
             c.place("Cres", 10, 2);
             c.place("Cres", 10, 14);
             c.place("Cres", 20, 2);
             c.place("Cres", 20, 14);
             c.place("Cres", 16, 8);
             c.wire(4, 8, 10, 2);
             c.wire(4, 8, 10, 14);
             c.wire(14, 2, 20, 2);
             c.wire(14, 14, 20, 14);
             c.wire(14, 2, 16, 8);
             c.wire(20, 8, 14, 14);
             c.wire(24, 2, 37, 8);
             c.wire(24, 14, 37, 8);
         },
         -1},
        {"dangling terminal",
         [](Circuit& c) {
             c.place("Cres", 6, 8);
             // Element 2's terminals at (20, 8) and (24, 8) are left without a wire.
             c.place("Cres", 20, 8);
             c.wire(4, 8, 6, 8);
             c.wire(10, 8, 37, 8);
         },
         2},
        {"element wired to itself",
         [](Circuit& c) {
             c.place("Cres", 6, 8);
             c.place("Cres", 20, 12);
             c.wire(4, 8, 6, 8);
             c.wire(10, 8, 37, 8);
             // This wire joins element 2's own two terminals.
             c.wire(20, 12, 24, 12);
         },
         2},
        {"ring of three beside the circuit",
         [](Circuit& c) {
             c.place("Cres", 6, 8);
             // Elements 2, 3 and 4 are wired into a closed loop that touches neither electrode.
             c.place("Cres", 10, 20);
             c.place("Cres", 20, 20);
             c.place("Cres", 16, 26);
             c.wire(4, 8, 6, 8);
             c.wire(10, 8, 37, 8);
             c.wire(14, 20, 20, 20);
             c.wire(24, 20, 20, 26);
             c.wire(16, 26, 10, 20);
         },
         -1},
    };
    for (const Case& k : cases) {
        Circuit c;
        k.draw(c);
        const CompileResult r = c.compile();
        EXPECT_FALSE(r.ok) << k.name;
        EXPECT_EQ(r.message.text, CircuitCompiler::wiringError()) << k.name;
        EXPECT_EQ(r.message.title, QStringLiteral("Compile Error")) << k.name;
        int framed = 0;
        // Elements are numbered from 1 to NextElement - 1; if several are framed, the highest
        // number is the one recorded.
        for (int e = 1; e < c.m.NextElement; ++e)
            if (c.m.Elements[size_t(e)].Selection == Frame::Red)
                framed = e;
        if (k.framedElement > 0) {
            EXPECT_EQ(framed, k.framedElement) << k.name;
        } else {
            EXPECT_GT(framed, 0) << k.name;
        }
    }
}

TEST(CircuitCompiler, ElectrodeTouchingNothingShowsItsFrame)
{
    Circuit c;
    c.place("Cres", 10, 4);
    c.place("Cres", 10, 12);
    c.wire(4, 8, 10, 4);
    c.wire(4, 8, 10, 12);
    // The two right terminals are wired only to each other, so nothing reaches the working
    // electrode, and its frame is the one turned red.
    c.wire(14, 4, 14, 12);
    const CompileResult r = c.compile();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(c.m.WE.Selection, Frame::Red);
}

TEST(CircuitCompiler, LimitsOfSize)
{
    Circuit empty;
    CompileResult r = empty.compile();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.title, QStringLiteral("Model not valid..."));
    EXPECT_EQ(r.message.icon, CompileMessage::Icon::Warning);

    // These elements have no wires, so the size limits are checked before any wiring is.
    Circuit many; // 21 elements in series
    for (int i = 0; i < 21; ++i)
        many.place("Cres", 6 + 4 * i, 8);
    r = many.compile();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.text, QStringLiteral("Too many components"));

    // Each Ccpe carries two parameters, so 13 of them give 26 names, one over the limit of 25.
    Circuit named; // 26 distinct parameter names in 13 elements
    for (int i = 0; i < 13; ++i)
        named.place("Ccpe", 6 + 4 * i, 8);
    r = named.compile();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.text, QStringLiteral("Too many (>25) Parameters."));
}

} // namespace

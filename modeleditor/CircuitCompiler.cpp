/*
 * Compiles the drawn circuit into a merged parameter list and a connection list of elements and
 * series/parallel combinations. run merges parameters by name and sets each element parameter's
 * ListIndex, then floods from node to node over the wires to number the nets, then reduces the
 * circuit. Reduction tracks, per entry, the nets it touches (EntryNets) and, per net, how many
 * entries touch it (NetDegree). It repeatedly folds two entries on the same two nets into a Cpar,
 * and the entries meeting at a net of degree two into a Cser. Each failure fills result.message
 * and leaves ok false.
 */
#include "CircuitCompiler.h"

#include "Geometry.h"

#include <algorithm>
#include <vector>

namespace {

using Matrix = std::vector<std::vector<char>>;

// Holds one compile's state; the model is held by reference and its node, net, ListIndex and
// Selection fields are written in place.
class Compiler
{
public:
    explicit Compiler(EditorModel& model) : m(model) {}

    // A parameter overflow returns before nets are assigned, leaving ok false; otherwise ok is the
    // reduction's verdict. result is moved out, so each Compiler yields one result.
    CompileResult run()
    {
        if (!BuildParamList())
            return std::move(result);
        AssignNets();
        result.ok = ReduceCircuit();
        return std::move(result);
    }

private:
    // Records the message and returns false so callers can end with return fail(...).
    bool fail(const QString& text, const QString& title, CompileMessage::Icon icon)
    {
        result.message = {text, title, icon};
        return false;
    }

    // Merges parameters of equal name across the elements in use, in element order. A limit
    // enabled only on the new occurrence is copied over, one enabled on both is combined through
    // Geometry, and the units are always those of the last occurrence seen.
    bool BuildParamList()
    {
        auto& list = result.CompiledParams;
        for (int e = 1; e < m.NextElement; ++e) {
            ElementRecord& el = m.Elements[size_t(e)];
            if (!el.InUse)
                continue;
            for (int j = 0; j < el.ParamCount; ++j) {
                const ParamEntry P = el.Params[size_t(j)];
                int a = 0;
                // Linear search by name; when nothing matches, a ends equal to list.size(), which
                // is exactly the index push_back gives the new entry, so the ListIndex stored
                // below is right in both cases.
                while (a < int(list.size()) && list[size_t(a)].Name != P.Name)
                    ++a;
                if (a < int(list.size())) {
                    ParamEntry& entry = list[size_t(a)];
                    if (P.LLEnabled) {
                        if (entry.LLEnabled) {
                            entry.LLValue = Geometry::LargerOf(P.LLValue, entry.LLValue);
                        } else {
                            // -1 is the value these flags use for enabled.
                            entry.LLEnabled = -1;
                            entry.LLValue = P.LLValue;
                        }
                    }
                    if (P.ULEnabled) {
                        if (entry.ULEnabled) {
                            entry.ULValue = Geometry::SmallerOf(P.ULValue, entry.ULValue);
                        } else {
                            entry.ULEnabled = -1;
                            entry.ULValue = P.ULValue;
                        }
                    }
                    entry.Units = P.Units;
                } else {
                    // The limit is checked only when a new name would be added, so any number of
                    // elements may share up to MaxParams distinct names.
                    if (int(list.size()) == CircuitCompiler::MaxParams)
                        return fail(CircuitCompiler::tooManyParameters(), {}, CompileMessage::Icon::None);
                    list.push_back(P);
                }
                el.Params[size_t(j)].ListIndex = a;
            }
        }
        return true;
    }

    // Numbers the nets 0..NetCount-1. Each connected group of wires gets one first, then the
    // reference and working electrodes if no wire reached them, then each element terminal still
    // without a net. Node ids from the model are cached on the records for FloodNet to compare.
    void AssignNets()
    {
        for (int w = 1; w < m.NextWire; ++w)
            if (m.WireInUse(w)) {
                WireRecord& wire = m.Wires[size_t(w)];
                wire.Node1 = m.WireNode1(w);
                wire.Node2 = m.WireNode2(w);
                // -1 marks a wire not yet reached; FloodNet relies on it to visit each wire once.
                wire.Net1 = wire.Net2 = -1;
            }
        WENode = m.WENodeId();
        RENode = m.RENodeId();
        WENet = RENet = -1;
        for (int e = 1; e < m.NextElement; ++e) {
            ElementRecord& el = m.Elements[size_t(e)];
            if (!el.InUse)
                continue;
            el.Node1 = m.ElementNode1(e);
            el.Node2 = m.ElementNode2(e);
            el.Net1 = el.Net2 = -1;
        }
        NetCount = 0;
        for (int w = 1; w < m.NextWire; ++w) {
            WireRecord& wire = m.Wires[size_t(w)];
            if (!m.WireInUse(w) || wire.Net1 != -1)
                continue;
            // The seed wire is marked before flooding, so FloodNet skips it, and each of its two
            // ends is flooded separately.
            wire.Net1 = wire.Net2 = NetCount;
            FloodNet(NetCount, wire.Node1);
            FloodNet(NetCount, wire.Node2);
            ++NetCount;
        }
        // An unwired electrode still gets a net of its own, so RENet and WENet are valid indexes
        // for the reduction.
        if (RENet == -1)
            FloodNet(NetCount++, RENode);
        if (WENet == -1)
            FloodNet(NetCount++, WENode);
        for (int e = 1; e < m.NextElement; ++e) {
            ElementRecord& el = m.Elements[size_t(e)];
            if (!el.InUse)
                continue;
            if (el.Net1 == -1) {
                el.Net1 = NetCount;
                FloodNet(NetCount++, el.Node1);
            }
            // Terminals are handled one by one, so if both terminals sit on one unwired node,
            // flooding from the first already sets Net2 and no second net is made.
            if (el.Net2 == -1) {
                el.Net2 = NetCount;
                FloodNet(NetCount++, el.Node2);
            }
        }
    }

    // Gives every wire, element terminal and electrode reached from the node the net; a work list instead of
    // recursion, so long chains of wires cannot exhaust the stack.
    void FloodNet(int net, int node)
    {
        std::vector<int> pending{node};
        while (!pending.empty()) {
            const int n = pending.back();
            pending.pop_back();
            for (int w = 1; w < m.NextWire; ++w) {
                WireRecord& wire = m.Wires[size_t(w)];
                // Only wires still without a net are taken, so each wire is pushed once and the
                // loop ends after at most one seed plus two nodes per wire.
                if (m.WireInUse(w) && wire.Net1 == -1 && (wire.Node1 == n || wire.Node2 == n)) {
                    wire.Net1 = wire.Net2 = net;
                    pending.push_back(wire.Node2);
                    pending.push_back(wire.Node1);
                }
            }
            for (int e = 1; e < m.NextElement; ++e) {
                ElementRecord& el = m.Elements[size_t(e)];
                if (!el.InUse)
                    continue;
                if (el.Node1 == n)
                    el.Net1 = net;
                if (el.Node2 == n)
                    el.Net2 = net;
            }
            if (n == WENode)
                WENet = net;
            if (n == RENode)
                RENet = net;
        }
    }

    // True when entries j and k touch the same nets and exactly two of them, i.e. they are in
    // parallel. An emptied row has count 0 and never matches.
    bool SameNets(int j, int k) const
    {
        int count = 0;
        for (int net = 0; net < NetCount; ++net) {
            if (EntryNets[size_t(j)][size_t(net)] != EntryNets[size_t(k)][size_t(net)])
                return false;
            count += EntryNets[size_t(j)][size_t(net)];
        }
        return count == 2;
    }

    // Used by the final check that the last entry spans exactly two nets.
    int netsOf(int entry) const
    {
        int count = 0;
        for (int net = 0; net < NetCount; ++net)
            count += EntryNets[size_t(entry)][size_t(net)];
        return count;
    }

    // Rows of EntryNets are made as entries are made, so no step can write past them.
    size_t newEntry(CheqEntry entry)
    {
        result.CheqEntries.push_back(std::move(entry));
        EntryNets.emplace_back(size_t(NetCount + 1), 0);
        return result.CheqEntries.size() - 1;
    }

    // Worked example: R1 from the R.E. net A to net B and R2 from B to the W.E. net C give degrees
    // A=3, B=2, C=3. B has degree 2, so a Cser of R1 and R2 spanning A and C is added and B drops
    // to 0. A and C each lose 3 at the end and reach 0. There are 3 = 2*2-1 entries, and the last
    // spans both electrode nets, so the circuit compiles.
    bool ReduceCircuit()
    {
        const int n = m.ElementsInUse();
        if (n == 0)
            return fail(CircuitCompiler::noElements(), QStringLiteral("Model not valid..."), CompileMessage::Icon::Warning);
        // n elements reduce to n entries plus n-1 combinations. With MaxEntries 41 this allows n
        // up to 20 (2*20+1 = 41) and refuses 21.
        if (2 * n + 1 > CircuitCompiler::MaxEntries)
            return fail(CircuitCompiler::tooManyComponents(), {}, CompileMessage::Icon::None);

        EntryNets.clear();
        // The electrodes start at degree 2, so with at least one entry on them their degree stays
        // 3 or more and they are never taken as a series junction.
        NetDegree.assign(size_t(NetCount + 1), 0);
        NetDegree[size_t(RENet)] += 2;
        NetDegree[size_t(WENet)] += 2;

        auto& entries = result.CheqEntries;
        // A step the reduction cannot make soundly: an element whose two terminals share a net, or a series
        // step on a net that does not join exactly two entries. Either is a wiring error.
        int shortedElement = 0;
        int degenerateNet = -1;
        for (int e = 1; e < m.NextElement; ++e) {
            const ElementRecord& el = m.Elements[size_t(e)];
            if (!el.InUse)
                continue;
            CheqEntry entry;
            entry.Name = el.TypeName;
            for (int j = 0; j < el.ParamCount; ++j)
                entry.Operands[size_t(j)] = el.Params[size_t(j)].ListIndex;
            const size_t c = newEntry(entry);
            EntryNets[c][size_t(el.Net1)] = 1;
            ++NetDegree[size_t(el.Net1)];
            EntryNets[c][size_t(el.Net2)] = 1;
            ++NetDegree[size_t(el.Net2)];
            // Only the first shorted element is kept for the error frame. Its entry is still
            // built, marking one net but adding 2 to that net's degree.
            if (el.Net1 == el.Net2 && !shortedElement)
                shortedElement = e;
        }

        // Parallel and series passes repeat until a whole pass changes nothing.
        for (bool changed = true; changed;) {
            changed = false;
            // jmax is fixed when the pass starts, while kmax is re-read for each j. A Cpar made in
            // this pass can therefore still be paired, but only as k.
            const int jmax = int(entries.size()) - 2;
            for (int j = 0; j <= jmax; ++j) {
                const int kmax = int(entries.size()) - 1;
                for (int k = j + 1; k <= kmax; ++k) {
                    if (!SameNets(j, k))
                        continue;
                    CheqEntry entry;
                    entry.Name = QStringLiteral("Cpar");
                    entry.Operands[0] = j;
                    entry.Operands[1] = k;
                    const size_t c = newEntry(entry);
                    // The new Cpar takes the pair's two nets and both rows are emptied so they
                    // cannot match again. Each of the two nets loses one touching entry.
                    for (int net = 0; net <= NetCount; ++net)
                        if (EntryNets[size_t(j)][size_t(net)]) {
                            EntryNets[c][size_t(net)] = 1;
                            EntryNets[size_t(j)][size_t(net)] = 0;
                            EntryNets[size_t(k)][size_t(net)] = 0;
                            --NetDegree[size_t(net)];
                        }
                    changed = true;
                }
            }
            // A net touched twice is a series junction. The entries touching it are emptied into a
            // Cser that spans their other nets.
            for (int net = 0; net < NetCount; ++net) {
                if (NetDegree[size_t(net)] != 2)
                    continue;
                const size_t c = newEntry(CheqEntry{QStringLiteral("Cser"), {}});
                size_t operands = 0;
                // Only rows before c are scanned; c's own row is the one being filled.
                for (size_t e = 0; e < c; ++e) {
                    if (!EntryNets[e][size_t(net)])
                        continue;
                    for (int other = 0; other <= NetCount; ++other)
                        if (other != net && EntryNets[e][size_t(other)])
                            EntryNets[c][size_t(other)] = 1;
                    std::fill(EntryNets[e].begin(), EntryNets[e].end(), 0);
                    // Operands has 11 slots; touching entries beyond that are counted but not
                    // stored.
                    if (operands < entries[c].Operands.size())
                        entries[c].Operands[operands] = int(e);
                    ++operands;
                }
                // Other than two entries at a degree-2 net makes the Cser unsound, for example one
                // element shorted onto that net. The first such net is remembered for the error
                // frame.
                if (operands != 2 && degenerateNet < 0)
                    degenerateNet = net;
                // The junction is consumed either way, so later passes do not pick it again.
                NetDegree[size_t(net)] -= 2;
                changed = true;
            }
        }

        // Frames are hidden before any check so that an error shows only its own frame.
        m.HideAllFrames();
        // This removes the starting bias of 2 and the one final entry at each electrode. Any net
        // left nonzero still has entries not folded into the circuit; the highest-numbered such
        // net is reported.
        NetDegree[size_t(RENet)] -= 3;
        NetDegree[size_t(WENet)] -= 3;
        for (int net = NetCount; net >= 0; --net)
            if (NetDegree[size_t(net)] != 0)
                return wiringErrorOn(net);
        if (shortedElement) {
            m.Elements[size_t(shortedElement)].Selection = Frame::Red;
            return fail(CircuitCompiler::wiringError(), QStringLiteral("Compile Error"), CompileMessage::Icon::Error);
        }
        if (degenerateNet >= 0)
            return wiringErrorOn(degenerateNet);
        // Only a circuit reduced to one entry between two distinct electrode nets compiles.
        const int last = int(entries.size()) - 1;
        // 2n-1 entries means every combination merged two entries into one, ending in a single
        // tree. Its last entry must span exactly the two electrode nets, and these must differ.
        if (int(entries.size()) != 2 * n - 1 || RENet == WENet || netsOf(last) != 2
            || !EntryNets[size_t(last)][size_t(RENet)] || !EntryNets[size_t(last)][size_t(WENet)])
            return wiringErrorOn(RENet);
        return true;
    }

    // Frames the highest-numbered element in use on the net. With none, it frames the R.E. when
    // the net is RENet and the W.E. for any other net.
    bool wiringErrorOn(int net)
    {
        m.HideAllFrames();
        int shown = 0;
        for (int e = m.NextElement - 1; e >= 1 && !shown; --e) {
            const ElementRecord& el = m.Elements[size_t(e)];
            if (el.InUse && (el.Net1 == net || el.Net2 == net))
                shown = e;
        }
        if (shown)
            m.Elements[size_t(shown)].Selection = Frame::Red;
        else if (net == RENet)
            m.RE.Selection = Frame::Red;
        else
            m.WE.Selection = Frame::Red;
        return fail(CircuitCompiler::wiringError(), QStringLiteral("Compile Error"), CompileMessage::Icon::Error);
    }

    EditorModel& m;
    CompileResult result;
    int RENode = 0, WENode = 0, RENet = -1, WENet = -1, NetCount = 0;
    Matrix EntryNets;
    std::vector<int> NetDegree;
};

} // namespace

CompileResult CircuitCompiler::CompileModel(EditorModel& model)
{
    return Compiler(model).run();
}

QString CircuitCompiler::tooManyParameters()
{
    return QStringLiteral("Too many (>%1) Parameters.").arg(MaxParams);
}

QString CircuitCompiler::noElements()
{
    return QStringLiteral("The model should have at least one element in addition to the Working and Reference Electrodes.");
}

QString CircuitCompiler::tooManyComponents() { return QStringLiteral("Too many components"); }

QString CircuitCompiler::wiringError()
{
    return QStringLiteral("Wiring Error\r\nOne or more components has missing wires.");
}

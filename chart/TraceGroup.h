#pragma once
#include "ZelvanTrace.h"
#include "ZelvanTraces.h"

// The traces of a chart's fits or lines: those of a chart's traces for which the group's test holds, in order.
namespace TraceGroup {

// Removes the group's trace at that index (0 for its first); nothing when the group has fewer.
template <typename InGroup>
void removeAt(ZelvanTraces& traces, int index, InGroup inGroup)
{
    int n = 0;
    for (int i = 0; i < traces.Count(); ++i) {
        if (inGroup(traces.at(i)) && ++n == index + 1) {
            traces.removeAt(i);
            return;
        }
    }
}

// Removes every trace of the group.
template <typename InGroup>
void clear(ZelvanTraces& traces, InGroup inGroup)
{
    for (int i = traces.Count() - 1; i >= 0; --i)
        if (inGroup(traces.at(i)))
            traces.removeAt(i);
}

// Calls number(trace, n) on each of the group's traces, n counting them from 1.
template <typename InGroup, typename Number>
void renumber(const ZelvanTraces& traces, InGroup inGroup, Number number)
{
    int n = 1;
    for (ZelvanTrace* trace : traces.list()) {
        if (!inGroup(trace))
            continue;
        number(trace, n);
        ++n;
    }
}

} // namespace TraceGroup

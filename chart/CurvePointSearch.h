#pragma once
#include <QList>
#include <vector>

// Finding the data points of a curve nearest to a typed value, for the keyboard curve-portion selection. A
// point replaces a better one only when it is nearer by more than the double's relative epsilon, so equal
// distances keep the earliest point. Free of widgets.
namespace CurvePointSearch {

// The index of the value nearest to v; -1 for no values.
int nearestPoint(const QList<float>& values, double v);

// Up to `count` indexes of the values nearest to v, nearest first (equal distances in curve order). The
// slots start empty, at an infinite distance, so each point is listed at most once: on a cyclic scan whose
// cycles pass through v alike this gives the nearest point of each cycle. Fewer values give fewer indexes.
std::vector<int> nearestPoints(const QList<float>& values, double v, int count = 3);

} // namespace CurvePointSearch

#pragma once
#include "ZelvanTable.h" // complete, so the members' table type is known to the meta-object system
#include <QObject>

// Savitzky-Golay smoothing (or a Savitzky-Golay derivative coefficient) of one column of a table; returns
// a copy of the table with that column replaced.
class ZelvanSGFilter : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* ClassName = "ZelvanSGFilter";
    explicit ZelvanSGFilter(QObject* parent = nullptr) : QObject(parent) {}

    // Order: degree of the local polynomial; nl, nr: points left and right of each point; nPoints: the
    // length of the coefficient set (at least nl + nr + 1); ld: which polynomial coefficient (0: the
    // smoothed value). The first nl and last nr rows keep their values.
    Q_INVOKABLE ZelvanTable* Smooth(QObject* Table, int Column, int Order, int nPoints, int nl, int nr, int ld);
};

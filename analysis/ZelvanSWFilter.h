#pragma once
#include "ZelvanTable.h" // complete, so the members' table type is known to the meta-object system
#include <QObject>

// Low-pass smoothing of one column through the Fourier transform with a parabolic window; returns a copy
// of the table with that column replaced.
class ZelvanSWFilter : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* ClassName = "ZelvanSWFilter";
    explicit ZelvanSWFilter(QObject* parent = nullptr) : QObject(parent) {}

    // nPoints: the approximate width of the smoothing in points (0 leaves the column as it is).
    Q_INVOKABLE ZelvanTable* Smooth(QObject* Table, int Column, int nPoints);
};

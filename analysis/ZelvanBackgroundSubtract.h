#pragma once
#include "ZelvanTable.h" // complete, so the members' table type is known to the meta-object system
#include "numeric/BackgroundCurve.h"

#include <QObject>
#include <array>
#include <optional>

// A background curve (typically a blank cyclic scan) cut into three segments at two turning rows, and its
// subtraction, interpolated at each x, from the Y column of another table cut at its own turning rows.
class ZelvanBackgroundSubtract : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* ClassName = "ZelvanBackgroundSubtract";
    explicit ZelvanBackgroundSubtract(QObject* parent = nullptr) : QObject(parent) {}

    // Segments: rows 0..Vertex1−1, Vertex1..Vertex2−1, Vertex2..n−1. A segment that is not empty needs at
    // least four points. A failed call keeps the background stored before.
    Q_INVOKABLE void SetBackground(QObject* Table, int XColumn, int YColumn, int Vertex1, int Vertex2);
    // A copy of the table with background subtracted from its Y column.
    Q_INVOKABLE ZelvanTable* Subtract(QObject* Table, int XColumn, int YColumn, int Vertex1, int Vertex2);

private:
    struct Columns
    {
        ZelvanTable* table = nullptr;
        std::vector<float> x, y;
    };
    Columns take(const QString& member, QObject* table, int xColumn, int yColumn, int vertex1, int vertex2) const;

    std::optional<std::array<BackgroundCurve::Segment, 3>> m_background;
};

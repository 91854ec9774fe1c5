#pragma once
#include <QObject>

// One annotation line of the chart control as the chart holds it (its LastLine): the line's id in the
// control's annotation list. The rendering makes one per line on demand and deletes it with the line.
class ChartAnnotation : public QObject
{
    Q_OBJECT
public:
    ChartAnnotation(int id, QObject* parent) : QObject(parent), m_id(id) {}
    int id() const { return m_id; }

private:
    int m_id;
};

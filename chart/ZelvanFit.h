#pragma once
#include "BagPersistable.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>

// The result of a curve fit shown on a chart: its name and its parameters, as four arrays indexed from 0
// (labels, values, units, errors) that describe parameter i at index i.
class ZelvanFit : public QObject, public BagPersistable
{
    Q_OBJECT
    Q_INTERFACES(Persistable)
    Q_PROPERTY(QVariant ParamLabels READ ParamLabels WRITE setParamLabels)
    Q_PROPERTY(QVariant ParamValues READ ParamValues WRITE setParamValues)
    Q_PROPERTY(QVariant ParamErrors READ ParamErrors WRITE setParamErrors)
    Q_PROPERTY(QString Name MEMBER m_name)
    Q_PROPERTY(QVariant ParamUnits READ ParamUnits WRITE setParamUnits)

public:
    static const QString ProgId; // "ZelvanOrvalis.ZelvanFit"
    static const QUuid ClassId;

    explicit ZelvanFit(QObject* parent = nullptr) : QObject(parent) {}

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // Each get returns a copy of the stored array (an empty value when never set); each put copies the
    // elements of an array and ignores anything else.
    QVariant ParamLabels() const { return m_labels; }
    void setParamLabels(const QVariant& v) { putArray(m_labels, v); }
    QVariant ParamValues() const { return m_values; }
    void setParamValues(const QVariant& v) { putArray(m_values, v); }
    QVariant ParamErrors() const { return m_errors; }
    void setParamErrors(const QVariant& v) { putArray(m_errors, v); }
    QVariant ParamUnits() const { return m_units; }
    void setParamUnits(const QVariant& v) { putArray(m_units, v); }

    QUuid classId() const override { return ClassId; }
    // "Name", "ParamCount" (the last index of the labels; -1 without parameters), then per parameter i
    // "ParamLabel<i>", "ParamValue<i>", "ParamError<i>", "ParamUnits<i>". An array shorter than the labels
    // gives its missing elements their defaults.
    void writeBag(PropertyBag& bag) const override;
    void readBag(const PropertyBag& bag) override;

private:
    static void putArray(QVariant& field, const QVariant& value);

    QString m_name;
    QVariant m_labels;
    QVariant m_values;
    QVariant m_errors;
    QVariant m_units;
};

/*
 * Declares the VarUnits kind: the real base's Value plus a description, an SI value, SI units and
 * a multiplier, each a Qt property with its own change signal. The setters store and emit without
 * comparing and without recomputing one another. applyFields derives Multiplier, and the VarUnits
 * view derives SIValue.
 */
#pragma once
#include "ZelvanRealObject.h"

// A value in the units the user sees (`Value`), the same quantity in SI units (`SIValue`, named by
// `SIUnits`) and the factor between them (`Multiplier`, SI value per shown value).
class ZelvanVarUnits : public ZelvanRealObject
{
    Q_OBJECT
    Q_PROPERTY(QString ValueDescription READ valueDescription WRITE setValueDescription NOTIFY OnChangeValueDescription)
    Q_PROPERTY(float SIValue READ siValue WRITE setSIValue NOTIFY OnChangeSIValue)
    Q_PROPERTY(QString SIUnits READ siUnits WRITE setSIUnits NOTIFY OnChangeSIUnits)
    Q_PROPERTY(float Multiplier READ multiplier WRITE setMultiplier NOTIFY OnChangeMultiplier)

public:
    static QUuid staticClassId() { return QUuid("{D70E99D9-B163-41E5-8A9A-2B6C112B3B6A}"); }

    explicit ZelvanVarUnits(QObject* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }
    // Six fields are read from a line; Multiplier, the seventh streamed field, is computed from
    // them.
    int fieldCount() const override { return 6; }

    QString valueDescription() const { return m_valueDescription; }
    void setValueDescription(const QString& value)
    {
        m_valueDescription = value;
        emit OnChangeValueDescription(m_valueDescription);
    }
    float siValue() const { return m_siValue; }
    void setSIValue(float value)
    {
        m_siValue = value;
        emit OnChangeSIValue(m_siValue);
    }
    QString siUnits() const { return m_siUnits; }
    void setSIUnits(const QString& value)
    {
        m_siUnits = value;
        emit OnChangeSIUnits(m_siUnits);
    }
    float multiplier() const { return m_multiplier; }
    void setMultiplier(float value)
    {
        m_multiplier = value;
        emit OnChangeMultiplier(m_multiplier);
    }

signals:
    void OnChangeValueDescription(const QString& Text);
    // Distinct from the base's OnChangeValue; connectEvents routes each signal to the view slot of
    // its own name.
    void OnChangeSIValue(float Value);
    void OnChangeSIUnits(const QString& Text);
    void OnChangeMultiplier(float Value);

protected:
    const StreamLayout& streamLayout() const override;
    void applyFields(const QStringList& f) override;

private:
    // Placeholder texts, kept until a line or a setter replaces them.
    QString m_valueDescription = QStringLiteral("No Description");
    float m_siValue = 0.0f;
    QString m_siUnits = QStringLiteral("No Units");
    // 0 until applyFields computes it.
    float m_multiplier = 0.0f;
};

#pragma once
#include "ZelvanDataObject.h"

// The real kinds (Quant, and Poten, OneParam, MltParam and VarUnits with their other members): a real
// `Value` besides the base texts; a Quant line holds the name, the value and the prompt.
class ZelvanRealObject : public ZelvanDataObject
{
    Q_OBJECT
    Q_PROPERTY(float Value READ value WRITE setValue NOTIFY OnChangeValue)

public:
    int fieldCount() const override { return 3; }
    float value() const { return m_value; }
    void setValue(float value)
    {
        m_value = value;
        emit OnChangeValue(m_value);
    }

signals:
    void OnChangeValue(float Value);

protected:
    using ZelvanDataObject::ZelvanDataObject;
    const StreamLayout& streamLayout() const override;
    void applyFields(const QStringList& f) override;

private:
    float m_value = 0.0f;
};

#pragma once
#include "ZelvanDataObject.h"

// The integer kinds (IQuant, Selector, and Dropdown with its text): an integer `Value` besides the base
// texts; their lines begin with the name, the value and the prompt.
class ZelvanIntegerObject : public ZelvanDataObject
{
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue NOTIFY OnChangeValue)

public:
    int fieldCount() const override { return 3; }
    int value() const { return m_value; }
    void setValue(int value)
    {
        m_value = value;
        emit OnChangeValue(m_value);
    }

signals:
    void OnChangeValue(int Value);

protected:
    using ZelvanDataObject::ZelvanDataObject;
    const StreamLayout& streamLayout() const override;
    void applyFields(const QStringList& f) override;

private:
    int m_value = 0;
};

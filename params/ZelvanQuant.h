#pragma once
#include "ZelvanDataObject.h"

// A real quantity.
class ZelvanQuant : public ZelvanDataObject
{
    Q_OBJECT
    Q_PROPERTY(float Value READ value WRITE setValue NOTIFY OnChangeValue)

public:
    static QUuid staticClassId() { return QUuid("{51C1E891-1462-11D4-BF42-00609737B5E5}"); }

    explicit ZelvanQuant(QObject* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }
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
    const StreamLayout& streamLayout() const override;
    void applyFields(const QStringList& f) override;

private:
    float m_value = 0.0f;
};

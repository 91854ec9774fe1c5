#pragma once
#include "ZelvanDataObject.h"

// An integer choice.
class ZelvanSelector : public ZelvanDataObject
{
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue NOTIFY OnChangeValue)

public:
    static QUuid staticClassId() { return QUuid("{9934FD08-2FC0-11D4-BF42-00609737B5E5}"); }

    explicit ZelvanSelector(QObject* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }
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
    QString className() const override { return QStringLiteral("ZelvanSelector"); }
    const StreamLayout& streamLayout() const override;
    void applyFields(const QStringList& f) override;

private:
    int m_value = 0;
};

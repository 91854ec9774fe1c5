/*
 * Declares the Toggle kind, an on/off Check with its change signal, streamed through the data
 * base.
 */
#pragma once
#include "ZelvanDataObject.h"

// An on/off switch.
class ZelvanToggle : public ZelvanDataObject
{
    Q_OBJECT
    Q_PROPERTY(bool Check READ check WRITE setCheck NOTIFY OnChangeCheck)

public:
    static QUuid staticClassId() { return QUuid("{9934FD05-2FC0-11D4-BF42-00609737B5E5}"); }

    explicit ZelvanToggle(QObject* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }
    // Three fields, matching the f[0] to f[2] that applyFields reads.
    int fieldCount() const override { return 3; }

    bool check() const { return m_check; }
    // Emits OnChangeCheck on every call, even when the value does not change.
    void setCheck(bool value)
    {
        m_check = value;
        emit OnChangeCheck(m_check);
    }

signals:
    void OnChangeCheck(bool Check);

protected:
    const StreamLayout& streamLayout() const override;
    void applyFields(const QStringList& f) override;

private:
    bool m_check = false;
};

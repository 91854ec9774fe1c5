#pragma once
#include "ZelvanRealObject.h"

// A potential and what it is measured against: `Reference` true means against the open-circuit
// potential, false against the reference electrode.
class ZelvanPoten : public ZelvanRealObject
{
    Q_OBJECT
    Q_PROPERTY(bool Reference READ reference WRITE setReference NOTIFY OnChangeReference)

public:
    static QUuid staticClassId() { return QUuid("{84C0BDE5-1509-11D4-8F92-206651C10801}"); }

    explicit ZelvanPoten(QObject* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }
    int fieldCount() const override { return 4; }

    bool reference() const { return m_reference; }
    void setReference(bool value)
    {
        m_reference = value;
        emit OnChangeReference(m_reference);
    }

signals:
    void OnChangeReference(bool bReference);

protected:
    const StreamLayout& streamLayout() const override;
    void applyFields(const QStringList& f) override;

private:
    bool m_reference = false;
};

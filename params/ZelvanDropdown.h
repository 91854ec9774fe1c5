#pragma once
#include "ZelvanIntegerObject.h"

// An integer choice with a text. The stream form of format version 0x900 leaves out
// `SelectorString`; the extended format keeps it after the other fields.
class ZelvanDropdown : public ZelvanIntegerObject
{
    Q_OBJECT
    Q_PROPERTY(QString SelectorString READ selectorString WRITE setSelectorString NOTIFY OnChangeSelectorString)

public:
    static QUuid staticClassId() { return QUuid("{0840CE17-A25A-4FE6-93E5-91498FE93894}"); }

    explicit ZelvanDropdown(QObject* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }
    int fieldCount() const override { return 4; }

    QString selectorString() const { return m_selectorString; }
    void setSelectorString(const QString& value)
    {
        m_selectorString = value;
        emit OnChangeSelectorString(m_selectorString);
    }

signals:
    void OnChangeSelectorString(const QString& Text);

protected:
    const StreamLayout& streamLayout() const override;
    void applyFields(const QStringList& f) override;

private:
    QString m_selectorString;
};

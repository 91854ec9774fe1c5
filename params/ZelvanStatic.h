#pragma once
#include "ZelvanDataObject.h"

// A text that the view shows read-only.
class ZelvanStatic : public ZelvanDataObject
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText NOTIFY OnChangeText)

public:
    static QUuid staticClassId() { return QUuid("{9934FD11-2FC0-11D4-BF42-00609737B5E5}"); }

    explicit ZelvanStatic(QObject* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }
    int fieldCount() const override { return 3; }

    QString text() const { return m_text; }
    void setText(const QString& value)
    {
        m_text = value;
        emit OnChangeText(m_text);
    }

signals:
    void OnChangeText(const QString& Text);

protected:
    QString className() const override { return QStringLiteral("ZelvanStatic"); }
    const StreamLayout& streamLayout() const override;
    void applyFields(const QStringList& f) override;

private:
    QString m_text = QString();
};

#pragma once
#include "ZelvanRealObject.h"

// A switch with one real value and its prompt. The stream form of format version 0x900 leaves
// out `Tag` and `Prompt`; the extended format keeps them after the other fields.
class ZelvanOneParam : public ZelvanRealObject
{
    Q_OBJECT
    Q_PROPERTY(bool Check READ check WRITE setCheck NOTIFY OnChangeCheck)
    Q_PROPERTY(QString ValuePrompt READ valuePrompt WRITE setValuePrompt NOTIFY OnChangeValuePrompt)

public:
    static QUuid staticClassId() { return QUuid("{9934FD0B-2FC0-11D4-BF42-00609737B5E5}"); }

    explicit ZelvanOneParam(QObject* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }
    int fieldCount() const override { return 5; }

    bool check() const { return m_check; }
    void setCheck(bool value)
    {
        m_check = value;
        emit OnChangeCheck(m_check);
    }
    QString valuePrompt() const { return m_valuePrompt; }
    void setValuePrompt(const QString& value)
    {
        m_valuePrompt = value;
        emit OnChangeValuePrompt(m_valuePrompt);
    }

signals:
    void OnChangeCheck(bool Check);
    void OnChangeValuePrompt(const QString& bstrPrompt);

protected:
    const StreamLayout& streamLayout() const override;
    void applyFields(const QStringList& f) override;

private:
    bool m_check = false;
    QString m_valuePrompt;
};

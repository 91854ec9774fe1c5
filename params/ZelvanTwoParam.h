/*
 * Declares the TwoParam kind: a Check, two float values and a prompt for each. Each is a Qt
 * property with its own change signal, so a bound view can redraw one part at a time. The setters
 * store and emit without comparing, so every call reaches the connected views. streamLayout and
 * applyFields set the stream and line orders.
 */
#pragma once
#include "ZelvanDataObject.h"

// A switch with two real values and their prompts.
class ZelvanTwoParam : public ZelvanDataObject
{
    Q_OBJECT
    Q_PROPERTY(bool Check READ check WRITE setCheck NOTIFY OnChangeCheck)
    Q_PROPERTY(float Value1 READ value1 WRITE setValue1 NOTIFY OnChangeValue1)
    Q_PROPERTY(float Value2 READ value2 WRITE setValue2 NOTIFY OnChangeValue2)
    Q_PROPERTY(QString Value1Prompt READ value1Prompt WRITE setValue1Prompt NOTIFY OnChangeValue1Prompt)
    Q_PROPERTY(QString Value2Prompt READ value2Prompt WRITE setValue2Prompt NOTIFY OnChangeValue2Prompt)

public:
    static QUuid staticClassId() { return QUuid("{9934FD0E-2FC0-11D4-BF42-00609737B5E5}"); }

    explicit ZelvanTwoParam(QObject* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }
    // Seven fields: applyFields reads f[0] to f[6].
    int fieldCount() const override { return 7; }

    bool check() const { return m_check; }
    void setCheck(bool value)
    {
        m_check = value;
        emit OnChangeCheck(m_check);
    }
    float value1() const { return m_value1; }
    void setValue1(float value)
    {
        m_value1 = value;
        emit OnChangeValue1(m_value1);
    }
    float value2() const { return m_value2; }
    void setValue2(float value)
    {
        m_value2 = value;
        emit OnChangeValue2(m_value2);
    }
    QString value1Prompt() const { return m_value1Prompt; }
    void setValue1Prompt(const QString& value)
    {
        m_value1Prompt = value;
        emit OnChangeValue1Prompt(m_value1Prompt);
    }
    QString value2Prompt() const { return m_value2Prompt; }
    void setValue2Prompt(const QString& value)
    {
        m_value2Prompt = value;
        emit OnChangeValue2Prompt(m_value2Prompt);
    }

signals:
    void OnChangeCheck(bool Check);
    // A view with only an OnChangeValue slot still receives this signal: connectEvents drops a
    // trailing digit when no exact slot exists.
    void OnChangeValue1(float Value1);
    void OnChangeValue2(float Value2);
    // Parameter names play no part in connecting; views match these signals by name and types.
    void OnChangeValue1Prompt(const QString& bstrPrompt);
    void OnChangeValue2Prompt(const QString& bstrPrompt);

protected:
    const StreamLayout& streamLayout() const override;
    void applyFields(const QStringList& f) override;

private:
    // Defaults: unchecked, both values 0, both prompts empty.
    bool m_check = false;
    float m_value1 = 0.0f;
    float m_value2 = 0.0f;
    QString m_value1Prompt;
    QString m_value2Prompt;
};

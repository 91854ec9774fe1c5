#pragma once
#include "ZelvanDataObject.h"

// An 8-bit selection mask (box n is bit n - 1) with an optional toggle: `ShowToggle` says whether the
// toggle is offered, `Toggle` is its state and `TogglePrompt` its caption. Put `Value` keeps bits above 7.
class ZelvanAeSelect : public ZelvanDataObject
{
    Q_OBJECT
    Q_PROPERTY(bool Toggle READ toggle WRITE setToggle NOTIFY OnChangeToggle)
    Q_PROPERTY(bool ShowToggle READ showToggle WRITE setShowToggle NOTIFY OnChangeShowToggle)
    Q_PROPERTY(int Value READ value WRITE setValue NOTIFY OnChangeValue1)
    Q_PROPERTY(QString TogglePrompt READ togglePrompt WRITE setTogglePrompt NOTIFY OnChangeTogglePrompt)

public:
    static QUuid staticClassId() { return QUuid("{ED943287-20F6-49AB-B7C5-343C5E1A0759}"); }

    explicit ZelvanAeSelect(QObject* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }
    int fieldCount() const override { return 5; }

    bool toggle() const { return m_toggle; }
    void setToggle(bool value)
    {
        m_toggle = value;
        emit OnChangeToggle(m_toggle);
    }
    bool showToggle() const { return m_showToggle; }
    void setShowToggle(bool value)
    {
        m_showToggle = value;
        emit OnChangeShowToggle(m_showToggle);
    }
    int value() const { return m_value; }
    void setValue(int value)
    {
        m_value = value;
        emit OnChangeValue1(m_value);
    }
    QString togglePrompt() const { return m_togglePrompt; }
    void setTogglePrompt(const QString& value)
    {
        m_togglePrompt = value;
        emit OnChangeTogglePrompt(m_togglePrompt);
    }

signals:
    void OnChangeToggle(bool Toggle);
    void OnChangeShowToggle(bool ShowToggle);
    void OnChangeValue1(int Value);
    void OnChangeTogglePrompt(const QString& bstrPrompt);

protected:
    const StreamLayout& streamLayout() const override;
    void applyFields(const QStringList& f) override;

private:
    // "NIL" hides the toggle; any other text offers it, checked exactly for "T".
    void applyToggleField(const QString& field);

private:
    bool m_toggle = false;
    bool m_showToggle = false;
    int m_value = 0;
    QString m_togglePrompt = QStringLiteral("DefaultPrompt");
};

/*
 * Declares the Dropdown view. It exposes Prompt and Enabled as properties and receives the
 * object's Value, SelectorString and OnDeleted signals through slots with matching names.
 */
#pragma once
#include "ZelvanView.h"

// Shows a Dropdown: its prompt and its `SelectorString` (223). `Value` is not shown.
class ZelvanDropdownView : public ZelvanView
{
    Q_OBJECT
    Q_PROPERTY(QString Prompt READ promptText WRITE setPromptText)
    Q_PROPERTY(QVariant Enabled READ enabledProperty WRITE setEnabledProperty)
public:
    static QUuid staticClassId() { return QUuid("{929BB8BE-E88D-4124-A7C8-F918ABDFBCE2}"); }
    explicit ZelvanDropdownView(QWidget* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }

public slots:
    void OnChangeValue(int Value);
    void OnChangeSelectorString(const QString& Text);
    void OnDeleted(QObject* newVal);

protected:
    void pullState() override;
};

#pragma once
#include "ZelvanView.h"

// Shows a Quant: its prompt and its `Value` in "%G" form in edit 204.
class ZelvanQuantView : public ZelvanView
{
    Q_OBJECT
    Q_PROPERTY(QString Prompt READ promptText WRITE setPromptText)
    Q_PROPERTY(QVariant Enabled READ enabledProperty WRITE setEnabledProperty)
public:
    static QUuid staticClassId() { return QUuid("{51C1E893-1462-11D4-BF42-00609737B5E5}"); }
    explicit ZelvanQuantView(QWidget* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }

public slots:
    void OnChangeValue(float Value);
    void OnDeleted(QObject* newVal);

protected:
    void pullState() override;
};

#pragma once
#include "ZelvanView.h"

// Shows a Toggle: its prompt and its `Check` as the box 208 captioned "&On" or "&Off".
class ZelvanToggleView : public ZelvanView
{
    Q_OBJECT
    Q_PROPERTY(QString Prompt READ promptText WRITE setPromptText)
    Q_PROPERTY(QVariant Enabled READ enabledProperty WRITE setEnabledProperty)
public:
    static QUuid staticClassId() { return QUuid("{9934FD26-2FC0-11D4-BF42-00609737B5E5}"); }
    explicit ZelvanToggleView(QWidget* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }

public slots:
    void OnChangeCheck(bool Check);
    void OnDeleted(QObject* newVal);

protected:
    void pullState() override;
};

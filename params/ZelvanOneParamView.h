#pragma once
#include "ZelvanView.h"

// Shows a OneParam: its prompt, its `Check` as the box 208, and while checked its `Value` in "%G" form
// in edit 209 with the value's prompt (210) beside it.
class ZelvanOneParamView : public ZelvanView
{
    Q_OBJECT
    Q_PROPERTY(QString Prompt READ promptText WRITE setPromptText)
    Q_PROPERTY(QString ValuePrompt READ valuePrompt WRITE setValuePrompt)
    Q_PROPERTY(QVariant Enabled READ enabledProperty WRITE setEnabledProperty)
public:
    static QUuid staticClassId() { return QUuid("{9934FD23-2FC0-11D4-BF42-00609737B5E5}"); }
    explicit ZelvanOneParamView(QWidget* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }

    QString valuePrompt() const;
    void setValuePrompt(const QString& text);

public slots:
    void OnChangeValue(float Value);
    void OnChangeCheck(bool Check);
    void OnChangeValuePrompt(const QString& bstrPrompt);
    void OnDeleted(QObject* newVal);

protected:
    void pullState() override;
};

#pragma once
#include "ZelvanView.h"

// Shows a TwoParam: its prompt, its `Check` as the box 208, and while checked `Value1` (edit 211) and
// `Value2` (edit 206) in "%G" form, each followed by its prompt (212, 213).
class ZelvanTwoParamView : public ZelvanView
{
    Q_OBJECT
    Q_PROPERTY(QString Prompt READ promptText WRITE setPromptText)
    Q_PROPERTY(QString Value1Prompt READ value1Prompt WRITE setValue1Prompt)
    Q_PROPERTY(QString Value2Prompt READ value2Prompt WRITE setValue2Prompt)
    Q_PROPERTY(QVariant Enabled READ enabledProperty WRITE setEnabledProperty)
public:
    static QUuid staticClassId() { return QUuid("{9934FD29-2FC0-11D4-BF42-00609737B5E5}"); }
    explicit ZelvanTwoParamView(QWidget* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }

    QString value1Prompt() const;
    void setValue1Prompt(const QString& text);
    QString value2Prompt() const;
    void setValue2Prompt(const QString& text);

public slots:
    void OnChangeCheck(bool Check);
    void OnChangeValue1(float Value1);
    void OnChangeValue2(float Value2);
    void OnChangeValue1Prompt(const QString& bstrPrompt);
    void OnChangeValue2Prompt(const QString& bstrPrompt);
    void OnDeleted(QObject* newVal);

protected:
    void pullState() override;
};

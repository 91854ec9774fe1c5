#pragma once
#include "ZelvanView.h"

// The integer views (IQuant, Selector): the prompt and the integer `Value` in "%i" form in one edit.
class ZelvanIntegerView : public ZelvanView
{
    Q_OBJECT
    Q_PROPERTY(QString Prompt READ promptText WRITE setPromptText)
    Q_PROPERTY(QVariant Enabled READ enabledProperty WRITE setEnabledProperty)

public slots:
    void OnChangeValue(int Value);
    void OnDeleted(QObject* newVal);

protected:
    ZelvanIntegerView(const QMetaObject* kind, int editId, QWidget* parent);
    void pullState() override;

private:
    int m_editId;
};

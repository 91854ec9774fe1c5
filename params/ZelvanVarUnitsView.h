#pragma once
#include "ZelvanView.h"

// Shows a VarUnits: its prompt, `Value` in "%f" form in edit 224 and `ValueDescription` (225). Whenever
// it shows a value it keeps the object's `SIValue` at `Multiplier` times that value.
class ZelvanVarUnitsView : public ZelvanView
{
    Q_OBJECT
    Q_PROPERTY(QString Prompt READ promptText WRITE setPromptText)
    Q_PROPERTY(QVariant Enabled READ enabledProperty WRITE setEnabledProperty)
public:
    static QUuid staticClassId() { return QUuid("{9721C584-550A-4B42-95CD-545B2F610F33}"); }
    explicit ZelvanVarUnitsView(QWidget* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }

public slots:
    void OnChangeValue(float Value);
    void OnChangeSIValue(float Value);
    void OnChangeValueDescription(const QString& Text);
    void OnChangeSIUnits(const QString& Text);
    void OnChangeMultiplier(float Value);
    void OnDeleted(QObject* newVal);

protected:
    void pullState() override;
};

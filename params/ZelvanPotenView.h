#pragma once
#include "ZelvanView.h"

// Shows a Poten: its `Value` in "%G" form in edit 202 and its `Reference` as the choice between
// "vs. E&ref" (216, false) and "vs. E&oc" (217, true). It has no prompt text of its own.
class ZelvanPotenView : public ZelvanView
{
    Q_OBJECT
    Q_PROPERTY(QVariant Enabled READ enabledProperty WRITE setEnabledProperty)
public:
    static QUuid staticClassId() { return QUuid("{84C0BDE8-1509-11D4-8F92-206651C10801}"); }
    explicit ZelvanPotenView(QWidget* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }

public slots:
    void OnChangeValue(float Value);
    void OnChangeReference(bool bReference);
    void OnDeleted(QObject* newVal);

protected:
    void pullState() override;
};

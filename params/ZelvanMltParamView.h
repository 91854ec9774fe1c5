#pragma once
#include "ZelvanView.h"

// Shows a MltParam: its prompt, `SelectorString` (221), `Value` in "%f" form in edit 219 and
// `SelectionString` (222). `Selection` is not shown.
class ZelvanMltParamView : public ZelvanView
{
    Q_OBJECT
    Q_PROPERTY(QString Prompt READ promptText WRITE setPromptText)
    Q_PROPERTY(QVariant Enabled READ enabledProperty WRITE setEnabledProperty)
public:
    static QUuid staticClassId() { return QUuid("{320F8C0B-E4E7-46AA-9143-E3C0FA75473A}"); }
    explicit ZelvanMltParamView(QWidget* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }

public slots:
    void OnChangeValue(float Value);
    void OnChangeSelection(int Selection);
    void OnChangeSelectorString(const QString& Text);
    void OnChangeSelectionString(const QString& Text);
    void OnDeleted(QObject* newVal);

protected:
    void pullState() override;
};

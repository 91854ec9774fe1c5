#pragma once
#include "ZelvanView.h"

// Shows an AeSelect: its prompt, the eight boxes "&1" to "&8" (227 to 234) for bits 0 to 7 of `Value`,
// and the toggle box 226, captioned by `TogglePrompt` and hidden while `ShowToggle` is false.
class ZelvanAeSelectView : public ZelvanView
{
    Q_OBJECT
    Q_PROPERTY(QString Prompt READ promptText WRITE setPromptText)
    Q_PROPERTY(QString TogglePrompt READ togglePrompt WRITE setTogglePrompt)
    Q_PROPERTY(QVariant Enabled READ enabledProperty WRITE setEnabledProperty)
public:
    static QUuid staticClassId() { return QUuid("{4BBF818C-9D68-4DBB-B44C-3114048AEFFE}"); }
    explicit ZelvanAeSelectView(QWidget* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }

    QString togglePrompt() const;
    void setTogglePrompt(const QString& text);

public slots:
    void OnChangeToggle(bool Toggle);
    void OnChangeShowToggle(bool ShowToggle);
    void OnChangeValue(int Value);
    void OnChangeTogglePrompt(const QString& bstrPrompt);
    void OnDeleted(QObject* newVal);

protected:
    void pullState() override;

private:
    int maskFromBoxes() const;
};

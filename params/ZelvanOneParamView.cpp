#include "ZelvanOneParamView.h"

#include "ZelvanOneParam.h"

namespace {
constexpr int CheckBox = 208;
constexpr int ValueEdit = 209;
constexpr int ValueLabel = 210;
} // namespace

// Builds the OneParam panel as a row of prompt label, check box, value edit and value caption. It
// keeps the box, the edit and the caption in step with the bound object's Check, Value and
// ValuePrompt.
ZelvanOneParamView::ZelvanOneParamView(QWidget* parent)
    : ZelvanView(&ZelvanOneParam::staticMetaObject, QSize(325, 15), parent)
{
    addPromptLabel(QRect(5, 4, 100, 8));
    // The box is tied to the value edit and its caption, the same pair that OnChangeCheck passes
    // to showCheck.
    addCheckSwitch(CheckBox, QRect(110, 4, 25, 10), {ValueEdit, ValueLabel});
    // The edit uses the general number format, matching OnChangeValue.
    addNumberEdit(ValueEdit, QRect(148, 1, 40, 13), "Value", NumberText::Format::General);
    addStatic(ValueLabel, QRect(190, 4, 40, 8), QStringLiteral("Prompt"));
    setReadOnlyLookControls({ValueEdit, CheckBox});
    // Disabled from the start.
    setEnabled(false);
}

// ValuePrompt as a view property reads and sets the caption's own text, separate from the object's
// ValuePrompt shown through OnChangeValuePrompt.
QString ZelvanOneParamView::valuePrompt() const { return ownText(ValueLabel); }
void ZelvanOneParamView::setValuePrompt(const QString& text) { setOwnText(ValueLabel, text); }

void ZelvanOneParamView::OnChangeValue(float Value) { showNumber(ValueEdit, Value, NumberText::Format::General); }
void ZelvanOneParamView::OnChangeCheck(bool Check) { showCheck(CheckBox, Check, {ValueEdit, ValueLabel}); }
void ZelvanOneParamView::OnChangeValuePrompt(const QString& bstrPrompt) { showText(ValueLabel, bstrPrompt); }

// Rebinding shows 0 and unchecks the box; the prompt texts stay as they were.
void ZelvanOneParamView::OnDeleted(QObject* newVal)
{
    rebind(newVal);
    OnChangeValue(0);
    OnChangeCheck(false);
}

// Value is put in the edit before Check sets the state of the edit and caption.
void ZelvanOneParamView::pullState()
{
    OnChangeValue(sourceValue("Value").toFloat());
    OnChangeCheck(sourceValue("Check").toBool());
    OnChangePrompt(sourceValue("Prompt").toString());
    OnChangeValuePrompt(sourceValue("ValuePrompt").toString());
}

/*
 * Builds the Quant view: a prompt label and number edit 204 for Value, redrawn by the object's
 * signals or by pullState.
 */
#include "ZelvanQuantView.h"

#include "ZelvanQuant.h"

namespace {
constexpr int ValueEdit = 204;
}

ZelvanQuantView::ZelvanQuantView(QWidget* parent)
    : ZelvanView(&ZelvanQuant::staticMetaObject, QSize(325, 15), parent)
{
    addNumberEdit(ValueEdit, QRect(110, 1, 60, 13), "Value", NumberText::Format::General);
    addPromptLabel(QRect(5, 4, 100, 8));
    setReadOnlyLookControls({ValueEdit});
}

void ZelvanQuantView::OnChangeValue(float Value) { showNumber(ValueEdit, Value, NumberText::Format::General); }

// Takes newVal as the data object, then shows 0 until a new value arrives.
void ZelvanQuantView::OnDeleted(QObject* newVal)
{
    rebind(newVal);
    OnChangeValue(0);
}

void ZelvanQuantView::pullState()
{
    OnChangeValue(sourceValue("Value").toFloat());
    OnChangePrompt(sourceValue("Prompt").toString());
}

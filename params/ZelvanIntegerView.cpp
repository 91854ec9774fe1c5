/*
 * Builds the shared integer view from a number edit tied to Value and a prompt label. It refreshes
 * the edit from the object's Value and the label from its Prompt.
 */
#include "ZelvanIntegerView.h"

ZelvanIntegerView::ZelvanIntegerView(const QMetaObject* kind, int editId, QWidget* parent)
    : ZelvanView(kind, QSize(325, 15), parent), m_editId(editId)
{
    addNumberEdit(editId, QRect(110, 1, 60, 13), "Value", NumberText::Format::Integer);
    addPromptLabel(QRect(5, 4, 100, 8));
    setReadOnlyLookControls({editId});
}

void ZelvanIntegerView::OnChangeValue(int Value) { showNumber(m_editId, Value, NumberText::Format::Integer); }

// Rebinding shows 0 in the edit but leaves the prompt label's text as it was.
void ZelvanIntegerView::OnDeleted(QObject* newVal)
{
    rebind(newVal);
    OnChangeValue(0);
}

void ZelvanIntegerView::pullState()
{
    OnChangeValue(sourceValue("Value").toInt());
    OnChangePrompt(sourceValue("Prompt").toString());
}

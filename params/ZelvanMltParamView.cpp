/*
 * Builds the MltParam panel as a row: prompt label, selector text, value edit and selection text.
 * Each control is refreshed from the bound object's matching property, either all at once by
 * pullState or one at a time by the change slots.
 */
#include "ZelvanMltParamView.h"

#include "ZelvanMltParam.h"

namespace {
constexpr int SelectorLabel = 221;
constexpr int ValueEdit = 219;
constexpr int SelectionLabel = 222;
} // namespace

ZelvanMltParamView::ZelvanMltParamView(QWidget* parent)
    : ZelvanView(&ZelvanMltParam::staticMetaObject, QSize(325, 15), parent)
{
    addPromptLabel(QRect(5, 3, 100, 8));
    addStatic(SelectorLabel, QRect(109, 3, 78, 8), QStringLiteral("SelectorText"));
    addNumberEdit(ValueEdit, QRect(189, 1, 55, 12), "Value", NumberText::Format::Fixed);
    addStatic(SelectionLabel, QRect(247, 3, 78, 8), QStringLiteral("SelectionText"));
    setReadOnlyLookControls({ValueEdit});
}

// The value is shown in fixed-point form, the same format the edit was created with.
void ZelvanMltParamView::OnChangeValue(float Value) { showNumber(ValueEdit, Value, NumberText::Format::Fixed); }
// Selection has no control, so its changes are received and dropped.
void ZelvanMltParamView::OnChangeSelection(int) {}
void ZelvanMltParamView::OnChangeSelectorString(const QString& Text) { showText(SelectorLabel, Text); }
void ZelvanMltParamView::OnChangeSelectionString(const QString& Text) { showText(SelectionLabel, Text); }

// Rebinding clears only the value edit; both static labels keep their texts.
void ZelvanMltParamView::OnDeleted(QObject* newVal)
{
    rebind(newVal);
    OnChangeValue(0);
}

// Prompt, Selection and the two texts follow Value; Selection is read but has no effect on the
// panel.
void ZelvanMltParamView::pullState()
{
    OnChangeValue(sourceValue("Value").toFloat());
    OnChangePrompt(sourceValue("Prompt").toString());
    OnChangeSelection(sourceValue("Selection").toInt());
    OnChangeSelectionString(sourceValue("SelectionString").toString());
    OnChangeSelectorString(sourceValue("SelectorString").toString());
}

/*
 * Builds the Dropdown panel from a prompt label and a static label for the selector text. It
 * refreshes the panel from the bound object's Prompt and SelectorString.
 */
#include "ZelvanDropdownView.h"

#include "ZelvanDropdown.h"

namespace {
constexpr int SelectorLabel = 223;
}

ZelvanDropdownView::ZelvanDropdownView(QWidget* parent)
    : ZelvanView(&ZelvanDropdown::staticMetaObject, QSize(325, 15), parent)
{
    addPromptLabel(QRect(5, 4, 100, 8));
    addStatic(SelectorLabel, QRect(109, 3, 78, 8), QStringLiteral("SelectorText"));
}

// Value has no control here, so its changes are received and dropped.
void ZelvanDropdownView::OnChangeValue(int) {}
void ZelvanDropdownView::OnChangeSelectorString(const QString& Text) { showText(SelectorLabel, Text); }

// Since OnChangeValue(0) draws nothing, the selector label keeps its last text after rebinding.
void ZelvanDropdownView::OnDeleted(QObject* newVal)
{
    rebind(newVal);
    OnChangeValue(0);
}

void ZelvanDropdownView::pullState()
{
    OnChangeValue(sourceValue("Value").toInt());
    OnChangePrompt(sourceValue("Prompt").toString());
    OnChangeSelectorString(sourceValue("SelectorString").toString());
}

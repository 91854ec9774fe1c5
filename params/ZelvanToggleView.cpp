/*
 * Builds the Toggle view: a prompt label and check box 208, whose caption follows its state. A
 * click writes Check to the object.
 */
#include "ZelvanToggleView.h"

#include "ZelvanToggle.h"

namespace {
constexpr int CheckBox = 208;
}

ZelvanToggleView::ZelvanToggleView(QWidget* parent)
    : ZelvanView(&ZelvanToggle::staticMetaObject, QSize(325, 15), parent)
{
    addPromptLabel(QRect(5, 4, 100, 8));
    addCheckSwitch(CheckBox, QRect(110, 4, 25, 10), {});
    setReadOnlyLookControls({CheckBox});
}

void ZelvanToggleView::OnChangeCheck(bool Check) { showCheck(CheckBox, Check, {}); }

void ZelvanToggleView::OnDeleted(QObject* newVal)
{
    rebind(newVal);
    // false unchecks the box and sets its caption to &Off.
    OnChangeCheck(false);
}

void ZelvanToggleView::pullState()
{
    OnChangeCheck(sourceValue("Check").toBool());
    OnChangePrompt(sourceValue("Prompt").toString());
}

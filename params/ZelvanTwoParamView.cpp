/*
 * Builds the TwoParam view: the prompt label, check box 208, and two number edits, each followed
 * by a label for its prompt. The box switches the four dependent controls on and off, and a click
 * also writes Check to the object. Object signals redraw single controls, and pullState redraws
 * them all from the bound object.
 */
#include "ZelvanTwoParamView.h"

#include "ZelvanTwoParam.h"

namespace {
constexpr int CheckBox = 208;
constexpr int Value1Edit = 211;
constexpr int Value1Label = 212;
constexpr int Value2Label = 213;
constexpr int Value2Edit = 206;
// Enabled only while the box is checked; showCheck also gives the labels the disabled colour while
// unchecked.
const QList<int> Dependents{Value1Edit, Value2Edit, Value1Label, Value2Label};
} // namespace

ZelvanTwoParamView::ZelvanTwoParamView(QWidget* parent)
    : ZelvanView(&ZelvanTwoParam::staticMetaObject, QSize(325, 15), parent)
{
    addPromptLabel(QRect(5, 4, 100, 8));
    addCheckSwitch(CheckBox, QRect(110, 4, 25, 10), Dependents);
    addNumberEdit(Value1Edit, QRect(148, 1, 40, 13), "Value1", NumberText::Format::General);
    addStatic(Value1Label, QRect(190, 4, 40, 8), QStringLiteral("Prompt1"));
    addStatic(Value2Label, QRect(278, 4, 40, 8), QStringLiteral("Prompt2"));
    addNumberEdit(Value2Edit, QRect(236, 1, 40, 13), "Value2", NumberText::Format::General);
    setReadOnlyLookControls({Value1Edit, Value2Edit, CheckBox});
}

// The view's own prompt texts: setOwnText stores them and shows them until one of the object's
// prompt signals overwrites the label.
QString ZelvanTwoParamView::value1Prompt() const { return ownText(Value1Label); }
void ZelvanTwoParamView::setValue1Prompt(const QString& text) { setOwnText(Value1Label, text); }
QString ZelvanTwoParamView::value2Prompt() const { return ownText(Value2Label); }
void ZelvanTwoParamView::setValue2Prompt(const QString& text) { setOwnText(Value2Label, text); }

void ZelvanTwoParamView::OnChangeCheck(bool Check) { showCheck(CheckBox, Check, Dependents); }
void ZelvanTwoParamView::OnChangeValue1(float Value1) { showNumber(Value1Edit, Value1, NumberText::Format::General); }
void ZelvanTwoParamView::OnChangeValue2(float Value2) { showNumber(Value2Edit, Value2, NumberText::Format::General); }
void ZelvanTwoParamView::OnChangeValue1Prompt(const QString& bstrPrompt) { showText(Value1Label, bstrPrompt); }
void ZelvanTwoParamView::OnChangeValue2Prompt(const QString& bstrPrompt) { showText(Value2Label, bstrPrompt); }

// Takes newVal, then shows both values as 0 and the box off, which also disables the four
// dependents.
void ZelvanTwoParamView::OnDeleted(QObject* newVal)
{
    rebind(newVal);
    OnChangeValue1(0);
    OnChangeValue2(0);
    OnChangeCheck(false);
}

void ZelvanTwoParamView::pullState()
{
    OnChangeValue1(sourceValue("Value1").toFloat());
    OnChangeValue2(sourceValue("Value2").toFloat());
    // Check is drawn after the values; it sets only enabled states and colours, so this order does
    // not change what is shown.
    OnChangeCheck(sourceValue("Check").toBool());
    OnChangePrompt(sourceValue("Prompt").toString());
    OnChangeValue1Prompt(sourceValue("Value1Prompt").toString());
    OnChangeValue2Prompt(sourceValue("Value2Prompt").toString());
}

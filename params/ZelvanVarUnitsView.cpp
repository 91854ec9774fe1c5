/*
 * Builds the VarUnits view: the prompt label, number edit 224 for Value in fixed form and label
 * 225 for the description. The SI value, units and multiplier are not shown; their handlers do
 * nothing.
 */
#include "ZelvanVarUnitsView.h"

#include "ZelvanVarUnits.h"

namespace {
constexpr int ValueEdit = 224;
constexpr int DescriptionLabel = 225;
} // namespace

ZelvanVarUnitsView::ZelvanVarUnitsView(QWidget* parent)
    : ZelvanView(&ZelvanVarUnits::staticMetaObject, QSize(325, 15), parent)
{
    addPromptLabel(QRect(5, 3, 100, 8));
    addNumberEdit(ValueEdit, QRect(109, 1, 40, 13), "Value", NumberText::Format::Fixed);
    addStatic(DescriptionLabel, QRect(153, 4, 112, 8), QStringLiteral("ValueDescription"));
    setReadOnlyLookControls({ValueEdit});
}

void ZelvanVarUnitsView::OnChangeValue(float Value)
{
    if (auto* object = bound<ZelvanVarUnits>()) {
        // Computed in double: a multiplier of 0.001 and a value of 250 give 0.25. It is written to
        // SIValue only when it differs, so an unchanged value emits nothing.
        const double product = double(object->multiplier()) * double(Value);
        if (double(object->siValue()) != product)
            object->setSIValue(float(product));
    }
    showNumber(ValueEdit, Value, NumberText::Format::Fixed);
}

void ZelvanVarUnitsView::OnChangeSIValue(float) {}
void ZelvanVarUnitsView::OnChangeValueDescription(const QString& Text) { showText(DescriptionLabel, Text); }
void ZelvanVarUnitsView::OnChangeSIUnits(const QString&) {}
void ZelvanVarUnitsView::OnChangeMultiplier(float) {}

void ZelvanVarUnitsView::OnDeleted(QObject* newVal)
{
    // After rebinding, showing 0 also writes Multiplier times 0 into the new object's SIValue
    // whenever the two differ.
    rebind(newVal);
    OnChangeValue(0);
}

void ZelvanVarUnitsView::pullState()
{
    if (dataSource()) {
        OnChangePrompt(sourceValue("Prompt").toString());
        OnChangeSIValue(sourceValue("SIValue").toFloat());
        OnChangeValue(sourceValue("Value").toFloat());
        OnChangeMultiplier(sourceValue("Multiplier").toFloat());
        OnChangeValueDescription(sourceValue("ValueDescription").toString());
        OnChangeSIUnits(sourceValue("SIUnits").toString());
        return;
    }
    // With no object, the view shows zeros and empty texts; OnChangeValue then only draws, since
    // it has nothing to write.
    OnChangeSIValue(0);
    OnChangeValue(0);
    OnChangeMultiplier(0);
    OnChangePrompt(QString());
    OnChangeValueDescription(QString());
    OnChangeSIUnits(QString());
}

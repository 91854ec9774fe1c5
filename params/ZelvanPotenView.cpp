/*
 * Builds the Poten view: a prompt label, a number edit for Value and two radio buttons for the
 * reference. Object signals reach the On handlers, which only redraw. A click on either button
 * writes Reference back, and pullState redraws everything from the bound object's properties.
 */
#include "ZelvanPotenView.h"

#include "ZelvanPoten.h"

#include <QRadioButton>

namespace {
constexpr int ValueEdit = 202;
constexpr int VsRef = 216;
constexpr int VsOc = 217;
} // namespace

ZelvanPotenView::ZelvanPotenView(QWidget* parent)
    : ZelvanView(&ZelvanPoten::staticMetaObject, QSize(325, 15), parent)
{
    addNumberEdit(ValueEdit, QRect(110, 1, 60, 13), "Value", NumberText::Format::General);
    addPromptLabel(QRect(5, 4, 100, 8));
    auto* vsRef = new QRadioButton(QStringLiteral("vs. E&ref"), this);
    auto* vsOc = new QRadioButton(QStringLiteral("vs. E&oc"), this);
    place(VsRef, vsRef, QRect(177, 3, 38, 11));
    place(VsOc, vsOc, QRect(219, 3, 49, 11));
    // Both buttons share one handler: radio buttons with the same parent are exclusive, so after
    // any click the state of vs. E&oc alone gives Reference.
    for (QRadioButton* button : {vsRef, vsOc})
        connect(button, &QRadioButton::clicked, this, [this, vsOc] {
            if (auto* poten = bound<ZelvanPoten>())
                poten->setReference(vsOc->isChecked());
        });
    setReadOnlyLookControls({ValueEdit});
}

void ZelvanPotenView::OnChangeValue(float Value) { showNumber(ValueEdit, Value, NumberText::Format::General); }

void ZelvanPotenView::OnChangeReference(bool bReference)
{
    // setChecked emits no clicked signal, so showing the reference never writes it back to the
    // object.
    static_cast<QRadioButton*>(control(bReference ? VsOc : VsRef))->setChecked(true);
}

// The view keeps its binding; the object going away clears it by itself.
void ZelvanPotenView::OnDeleted(QObject*)
{
    OnChangeValue(0);
    OnChangeReference(false);
}

void ZelvanPotenView::pullState()
{
    OnChangeValue(sourceValue("Value").toFloat());
    OnChangeReference(sourceValue("Reference").toBool());
    OnChangePrompt(sourceValue("Prompt").toString());
}

/*
 * Builds the AeSelect panel and keeps it in step with the bound object in both directions. The
 * panel is a prompt label, a toggle box and eight bit boxes in a row. Clicks write to the bound
 * object, and the OnChange slots carry the object's values back into the boxes. pullState and
 * OnDeleted refresh the controls all at once.
 */
#include "ZelvanAeSelectView.h"

#include "ZelvanAeSelect.h"

#include <QCheckBox>

namespace {
constexpr int ToggleBox = 226;
// The box for bit n has id FirstBitBox + n; the same ids are passed to control(), ownText() and
// showText().
constexpr int FirstBitBox = 227;
constexpr int BitCount = 8;
} // namespace

ZelvanAeSelectView::ZelvanAeSelectView(QWidget* parent)
    : ZelvanView(&ZelvanAeSelect::staticMetaObject, QSize(325, 15), parent)
{
    addPromptLabel(QRect(5, 4, 99, 8));
    QCheckBox* toggle = addCheckBox(ToggleBox, QRect(280, 4, 42, 10), QStringLiteral("&Toggle"));
    // A click does nothing while no object is bound.
    connect(toggle, &QCheckBox::clicked, this, [this](bool checked) {
        if (auto* object = bound<ZelvanAeSelect>())
            object->setToggle(checked);
    });
    for (int n = 0; n < BitCount; ++n) {
        // Boxes sit 20 units apart starting at x 110, and the caption "&n" makes digit n the box's
        // keyboard shortcut.
        QCheckBox* box = addCheckBox(FirstBitBox + n, QRect(110 + 20 * n, 4, 16, 10), QStringLiteral("&%1").arg(n + 1));
        // A click on any one box writes the mask of all eight boxes, not just that box's bit.
        connect(box, &QCheckBox::clicked, this, [this] {
            if (auto* object = bound<ZelvanAeSelect>())
                object->setValue(maskFromBoxes());
        });
    }
}

QString ZelvanAeSelectView::togglePrompt() const { return ownText(ToggleBox); }
void ZelvanAeSelectView::setTogglePrompt(const QString& text) { setOwnText(ToggleBox, text); }

// Bits 0 to 7 only: a click clears any higher bits of the object's value.
int ZelvanAeSelectView::maskFromBoxes() const
{
    int mask = 0;
    // Works from bit 7 down, doubling each time. With boxes 1 and 3 checked, the mask stays 0
    // through bit 3, then becomes 1 at bit 2, 2 at bit 1 and 5 at bit 0.
    for (int n = BitCount - 1; n >= 0; --n)
        mask = 2 * mask + (static_cast<QCheckBox*>(control(FirstBitBox + n))->isChecked() ? 1 : 0);
    return mask;
}

void ZelvanAeSelectView::OnChangeToggle(bool Toggle) { static_cast<QCheckBox*>(control(ToggleBox))->setChecked(Toggle); }
void ZelvanAeSelectView::OnChangeShowToggle(bool ShowToggle) { control(ToggleBox)->setVisible(ShowToggle); }
void ZelvanAeSelectView::OnChangeTogglePrompt(const QString& bstrPrompt) { showText(ToggleBox, bstrPrompt); }

// Only bits 0 to 7 reach the boxes, so a Value of 0x105 checks boxes 1 and 3 and drops bit 8.
void ZelvanAeSelectView::OnChangeValue(int Value)
{
    for (int n = 0; n < BitCount; ++n)
        static_cast<QCheckBox*>(control(FirstBitBox + n))->setChecked((Value >> n) & 1);
}

// Clears the bit boxes and the toggle's check but leaves the prompts and the toggle's visibility
// as they were.
void ZelvanAeSelectView::OnDeleted(QObject* newVal)
{
    rebind(newVal);
    OnChangeValue(0);
    OnChangeToggle(false);
}

// Reads the five properties from the bound source and shows them through the same slots that the
// change signals use.
void ZelvanAeSelectView::pullState()
{
    OnChangePrompt(sourceValue("Prompt").toString());
    OnChangeValue(sourceValue("Value").toInt());
    OnChangeShowToggle(sourceValue("ShowToggle").toBool());
    OnChangeToggle(sourceValue("Toggle").toBool());
    OnChangeTogglePrompt(sourceValue("TogglePrompt").toString());
}

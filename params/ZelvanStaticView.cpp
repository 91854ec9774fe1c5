/*
 * Builds the Static view from the text view, with label 215 showing Text; with TakeNew, OnDeleted
 * binds the new object.
 */
#include "ZelvanStaticView.h"

#include "AutomationTypes.h"
#include "ZelvanStatic.h"

namespace {
constexpr int TextLabel = 215;
}

ZelvanStaticView::ZelvanStaticView(QWidget* parent)
    : ZelvanTextView(&ZelvanStatic::staticMetaObject, QSize(325, 15), TextLabel,
                     OnDeletedBinding::TakeNew, parent)
{
    addPromptLabel(QRect(5, 4, 100, 8));
    addStatic(TextLabel, QRect(110, 4, 200, 8), QStringLiteral("Static"));
    // Disabled from the start; its labels keep their colours.
    setEnabled(false);
}

// Drops the base's Enabled and keeps only the position.
const StreamLayout& ZelvanStaticView::streamLayout() const
{
    static const StreamLayout layout{{{"Top", VarType::I4}, {"Left", VarType::I4}}, {}};
    return layout;
}

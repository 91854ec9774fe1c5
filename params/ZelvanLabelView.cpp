/*
 * Builds the Label view on the shared text view, with a one-line edit 206 beside a prompt label;
 * the edit gets the read-only look.
 */
#include "ZelvanLabelView.h"

#include "ZelvanLabel.h"

namespace {
constexpr int TextEdit = 206;
}

ZelvanLabelView::ZelvanLabelView(QWidget* parent)
    : ZelvanTextView(&ZelvanLabel::staticMetaObject, QSize(325, 15), TextEdit,
                     OnDeletedBinding::Keep, parent)
{
    addTextEdit(TextEdit, QRect(110, 1, 210, 13), false);
    addPromptLabel(QRect(5, 4, 100, 8));
    setReadOnlyLookControls({TextEdit});
}

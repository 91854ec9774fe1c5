#include "ZelvanNotesView.h"

#include "ZelvanNotes.h"

namespace {
constexpr int TextEdit = 207;
}

ZelvanNotesView::ZelvanNotesView(QWidget* parent)
    : ZelvanTextView(&ZelvanNotes::staticMetaObject, QSize(325, 152), TextEdit,
                     OnDeletedBinding::Keep, parent)
{
    addPromptLabel(QRect(5, 4, 100, 8));
    addTextEdit(TextEdit, QRect(110, 1, 210, 141), true);
    setReadOnlyLookControls({TextEdit});
}

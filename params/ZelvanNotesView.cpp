/*
 * Builds the Notes view on the shared text view, with a prompt label and a multi-line edit 207. On
 * every resize it stretches the edit to the view's right and lower edges.
 */
#include "ZelvanNotesView.h"

#include "ZelvanNotes.h"

#include <QPlainTextEdit>
#include <algorithm>

namespace {
constexpr int TextEdit = 207;
constexpr int Margin = 3; // pixels left free right of and below the edit, as the template leaves them
}

ZelvanNotesView::ZelvanNotesView(QWidget* parent)
    : ZelvanTextView(&ZelvanNotes::staticMetaObject, QSize(325, 152), TextEdit,
                     OnDeletedBinding::Keep, parent)
{
    addPromptLabel(QRect(5, 4, 100, 8));
    addTextEdit(TextEdit, QRect(110, 1, 210, 141), true);
    setReadOnlyLookControls({TextEdit});
}

void ZelvanNotesView::resizeEvent(QResizeEvent* event)
{
    // The base class handles the event first.
    ZelvanTextView::resizeEvent(event);
    QWidget* edit = control(TextEdit);
    if (!edit)
        return;
    const QRect at = edit->geometry();
    // For a 325 by 152 view, the edit at (110, 1) becomes 212 by 148. The max keeps each side at
    // least 1 pixel when the view is smaller than that.
    edit->setGeometry(at.left(), at.top(), std::max(1, width() - at.left() - Margin),
                      std::max(1, height() - at.top() - Margin));
}

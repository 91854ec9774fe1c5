/*
 * Shows the object's Text in the control given by m_textId and the prompt in the prompt label; the
 * subclass fixes what OnDeleted does with its binding.
 */
#include "ZelvanTextView.h"

ZelvanTextView::ZelvanTextView(const QMetaObject* kind, QSize templateSize, int textId,
                               OnDeletedBinding onDeleted, QWidget* parent)
    : ZelvanView(kind, templateSize, parent), m_textId(textId), m_onDeleted(onDeleted)
{
}

void ZelvanTextView::OnChangeText(const QString& Text) { showText(m_textId, Text); }

void ZelvanTextView::OnDeleted(QObject* newVal)
{
    if (m_onDeleted == OnDeletedBinding::TakeNew)
        rebind(newVal);
    // Clears the text; the prompt stays as shown.
    OnChangeText(QString());
}

void ZelvanTextView::pullState()
{
    OnChangeText(sourceValue("Text").toString());
    OnChangePrompt(sourceValue("Prompt").toString());
}

#pragma once
#include "ZelvanView.h"

// The text views (Label, Notes, Static): the prompt and the object's `Text` in one control.
class ZelvanTextView : public ZelvanView
{
    Q_OBJECT
    Q_PROPERTY(QString Prompt READ promptText WRITE setPromptText)

public slots:
    void OnChangeText(const QString& Text);
    // Empties the text; the Static view also takes newVal as its data object.
    void OnDeleted(QObject* newVal);

protected:
    enum class OnDeletedBinding { Keep, TakeNew };
    ZelvanTextView(const QMetaObject* kind, QSize templateSize, int textId,
                   OnDeletedBinding onDeleted, QWidget* parent);
    void pullState() override;

private:
    int m_textId;
    OnDeletedBinding m_onDeleted;
};

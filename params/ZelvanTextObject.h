#pragma once
#include "ZelvanDataObject.h"

// The text kinds (Label, Static, Notes): one `Text` besides the base texts; their lines hold the name,
// the text and the prompt.
class ZelvanTextObject : public ZelvanDataObject
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText NOTIFY OnChangeText)

public:
    int fieldCount() const override { return 3; }
    QString text() const { return m_text; }
    // A text longer than a document can hold (ByteStream::MaxTextChars) is refused with AutomationError, and the
    // object keeps its text: it could never be saved.
    void setText(const QString& value);

signals:
    void OnChangeText(const QString& Text);

protected:
    using ZelvanDataObject::ZelvanDataObject;
    const StreamLayout& streamLayout() const override;
    void applyFields(const QStringList& f) override;

private:
    QString m_text;
};

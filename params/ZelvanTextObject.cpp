/*
 * Keeps the Text of the text kinds within what a document can hold. Both setText and applyFields
 * run the length check first and throw AutomationError, carrying the object's prog id, before
 * changing anything. The stream order is Tag, Prompt, Text, while a line is name, text, prompt.
 */
#include "ZelvanTextObject.h"

#include "AutomationError.h"
#include "AutomationTypes.h"
#include "ByteStream.h"

namespace {

// A text of exactly MaxTextChars passes.
void refuseLonger(const QString& tag, const QString& text, const QString& source)
{
    if (text.size() > ByteStream::MaxTextChars)
        throw AutomationError(QStringLiteral("The text of \"%1\" has %2 characters, more than the %3 a document can hold.")
                                  .arg(tag)
                                  .arg(text.size())
                                  .arg(ByteStream::MaxTextChars),
                              source);
}

} // namespace

// Because the check comes first, a refused text leaves m_text as it was and emits no signal.
void ZelvanTextObject::setText(const QString& value)
{
    refuseLonger(tag(), value, progId());
    m_text = value;
    emit OnChangeText(m_text);
}

const StreamLayout& ZelvanTextObject::streamLayout() const
{
    static const StreamLayout layout{{{"Tag", VarType::BStr}, {"Prompt", VarType::BStr}, {"Text", VarType::BStr}}, {}};
    return layout;
}

void ZelvanTextObject::applyFields(const QStringList& f)
{
    refuseLonger(f[0], f[1], progId()); // before any put, so that a refusal changes nothing
    setTag(f[0]);
    setText(f[1]);
    setPrompt(f[2]);
}

/*
 * Splits text into words one byte at a time, with a single look-ahead character held in m_pending:
 * PeekChar fills it and ReadChar consumes it. This lets NextToken stop in front of a line feed
 * that ends a word, so that line feed comes back as "EOL" on the next call.
 */
#include "ModelTokenizer.h"

ModelTokenizer::ModelTokenizer(const QByteArray& text) : m_text(text) {}

int ModelTokenizer::PeekChar()
{
    if (m_pending < 0 && m_pos < m_text.size())
        m_pending = static_cast<unsigned char>(m_text[m_pos++]);
    return m_pending;
}

int ModelTokenizer::ReadChar()
{
    const int c = PeekChar();
    m_pending = -1;
    return c;
}

const QString& ModelTokenizer::NextToken()
{
    m_token.clear();
    for (;;) {
        const int c = PeekChar();
        if (c < 0)
            break;
        if (IsBlankChar(c)) {
            ReadChar();
            if (!m_token.isEmpty())
                break;
            continue;
        }
        if (c == '\n') {
            if (m_token.isEmpty()) {
                ReadChar();
                m_token = QStringLiteral("EOL");
            }
            break;
        }
        m_token += QChar(ReadChar());
    }
    // Reached only at the end of the text, because a blank or a line feed always ends the loop
    // with a non-empty word.
    if (m_token.isEmpty())
        m_token = QStringLiteral("EOF");
    return m_token;
}

#pragma once
#include <QByteArray>
#include <QString>

// Splits the editor section of a model file into words. Blanks and carriage returns separate words; a line
// feed gives the word "EOL" (a line feed right after a word stays pending, so the next call gives "EOL");
// the end of the text gives "EOF". Bytes are read as Latin-1.
class ModelTokenizer
{
public:
    explicit ModelTokenizer(const QByteArray& text);

    // Reads the next word and returns it (also kept as Token()).
    const QString& NextToken();
    const QString& Token() const { return m_token; }

private:
    int PeekChar();
    int ReadChar();
    static bool IsBlankChar(int c) { return c == ' ' || c == '\r'; }

    QByteArray m_text;
    qsizetype m_pos = 0;
    int m_pending = -1; // the one character of look-ahead, -1 when none
    QString m_token;
};

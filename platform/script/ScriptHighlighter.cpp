#include "ScriptHighlighter.h"

namespace {
constexpr int KindProperty = QTextFormat::UserProperty + 1;

QTextCharFormat charFormat(const QColor& colour, ScriptHighlighter::Kind kind, bool bold = false)
{
    QTextCharFormat f;
    f.setForeground(colour);
    if (bold)
        f.setFontWeight(QFont::Bold);
    f.setProperty(KindProperty, int(kind));
    return f;
}
} // namespace

ScriptHighlighter::ScriptHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    const QString keywords = QStringLiteral(
        "\\b(?:break|case|catch|const|continue|default|delete|do|else|false|finally|for|function|if|in|"
        "instanceof|let|new|null|return|switch|this|throw|true|try|typeof|undefined|var|void|while)\\b");
    m_rules.push_back({QRegularExpression(keywords), charFormat(QColor(0, 0, 160), Kind::Keyword, true)});
    m_rules.push_back({QRegularExpression(QStringLiteral("\\b(?:0[xX][0-9a-fA-F]+|\\d+(?:\\.\\d*)?(?:[eE][+-]?\\d+)?)\\b")),
                       charFormat(QColor(150, 80, 0), Kind::Number)});
    m_rules.push_back({QRegularExpression(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\"|'(?:[^'\\\\]|\\\\.)*'")),
                       charFormat(QColor(160, 0, 0), Kind::String)});
    m_comment = charFormat(QColor(0, 128, 0), Kind::Comment);
    m_rules.push_back({QRegularExpression(QStringLiteral("//[^\\n]*")), m_comment});
}

bool ScriptHighlighter::formatIs(const QTextCharFormat& f, Kind kind)
{
    return f.hasProperty(KindProperty) && f.intProperty(KindProperty) == int(kind);
}

void ScriptHighlighter::highlightBlock(const QString& text)
{
    for (const Rule& rule : m_rules)
        for (auto it = rule.pattern.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), rule.format);
        }
    // block comments, carried from line to line in the block state
    int start = previousBlockState() == 1 ? 0 : int(text.indexOf(QStringLiteral("/*")));
    setCurrentBlockState(0);
    while (start >= 0) {
        const int end = int(text.indexOf(QStringLiteral("*/"), start + (previousBlockState() == 1 && start == 0 ? 0 : 2)));
        if (end < 0) {
            setCurrentBlockState(1);
            setFormat(start, int(text.size()) - start, m_comment);
            break;
        }
        setFormat(start, end + 2 - start, m_comment);
        start = int(text.indexOf(QStringLiteral("/*"), end + 2));
    }
}

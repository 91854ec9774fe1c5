#pragma once
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <vector>

// Colours script code: keywords, strings, numbers and comments (block comments across lines too).
class ScriptHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit ScriptHighlighter(QTextDocument* document);

    enum class Kind { Keyword, Number, String, Comment };
    // The kind of the character at this position of a highlighted block, for checks.
    static bool formatIs(const QTextCharFormat& format, Kind kind);

protected:
    void highlightBlock(const QString& text) override;

private:
    struct Rule
    {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    std::vector<Rule> m_rules;
    QTextCharFormat m_comment;
};

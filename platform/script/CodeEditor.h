#pragma once
#include <QPlainTextEdit>

// A plain-text code editor with a line-number margin and one marked line (where a script failed).
class CodeEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CodeEditor(QWidget* parent = nullptr);

    int lineNumberAreaWidth() const;
    void paintLineNumbers(QPaintEvent* event);
    // Marks this 1-based line and moves the cursor there; 0 clears the mark.
    void markLine(int line);
    int markedLine() const { return m_markedLine; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateMargin();
    void updateLineNumberArea(const QRect& rect, int dy);
    void updateSelections();

    QWidget* m_lineNumbers;
    int m_markedLine = 0;
};

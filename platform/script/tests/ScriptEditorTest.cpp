/*
 * Drives a script editor through its host: a project of two modules is shown with its highlighting
 * and line numbers, a failing run brings the failing module forward and marks the line, an edit in
 * the editor becomes the project's source and marks it changed, and the toolbar asks the project
 * to be saved.
 */
#include "CodeEditor.h"
#include "ScriptEditor.h"
#include "ScriptHighlighter.h"
#include "ScriptProject.h"

#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Returns the highlight format over one character. The line is 1-based, as the editor numbers it,
// and the column is 0-based within that block; a character that no format range covers gives an
// empty format.
QTextCharFormat formatAt(CodeEditor* code, int line, int column)
{
    const QTextBlock block = code->document()->findBlockByNumber(line - 1);
    for (const auto& range : block.layout()->formats())
        if (column >= range.start && column < range.start + range.length)
            return range.format;
    return {};
}

TEST(ScriptEditor, ShowsModulesHighlightsCodeAndMarksTheErrorLine)
{
    ScriptHost host;
    host.setHostName(QStringLiteral("Zelvan Orvalis"));
    ScriptProject* p = host.addProject(QStringLiteral("ZScript"));
    p->setDisplayName(QStringLiteral("Untitled1"));
    p->addModule(QStringLiteral("Main"), QStringLiteral("// builds the pages\nfunction Main() {\n  var s = \"x\";\n  return nope + 1;\n}"));
    p->addModule(QStringLiteral("Extra"), QStringLiteral("function Helper() { return 2; }"));
    host.setEditorVisible(true);
    ScriptEditor* editor = host.editor(p);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Untitled1 - Zelvan Orvalis"));
    EXPECT_EQ(editor->currentModule(), QStringLiteral("Main"));
    CodeEditor* code = editor->codeEditor();
    EXPECT_TRUE(ScriptHighlighter::formatIs(formatAt(code, 1, 3), ScriptHighlighter::Kind::Comment));
    EXPECT_TRUE(ScriptHighlighter::formatIs(formatAt(code, 2, 0), ScriptHighlighter::Kind::Keyword));
    EXPECT_TRUE(ScriptHighlighter::formatIs(formatAt(code, 3, 10), ScriptHighlighter::Kind::String));
    EXPECT_GT(code->lineNumberAreaWidth(), 0);

    // a failing run shows its module and line
    editor->showModule(QStringLiteral("Extra"));
    // Extra is shown first, so the switch back to Main after the run can only come from the
    // failure.
    EXPECT_THROW(p->run(QStringLiteral("Main"), QStringLiteral("Main")), AutomationError);
    EXPECT_EQ(editor->currentModule(), QStringLiteral("Main"));
    EXPECT_EQ(code->markedLine(), 4);
    EXPECT_TRUE(editor->statusText().startsWith(QStringLiteral("Main, line 4:")));

    // edits go into the project and mark it changed
    p->setChanged(false);
    code->setPlainText(QStringLiteral("function Main() { return 3; }"));
    EXPECT_TRUE(p->isChanged());
    EXPECT_EQ(p->run(QStringLiteral("Main"), QStringLiteral("Main")).toInt(), 3);

    QSignalSpy save(p, &ScriptProject::saveRequested);
    // The save action is taken to be the toolbar's first.
    editor->findChild<QToolBar*>()->actions().front()->trigger();
    EXPECT_EQ(save.count(), 1);
    host.setEditorVisible(false);
    EXPECT_FALSE(host.isEditorVisible());
}

} // namespace

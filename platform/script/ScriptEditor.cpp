#include "ScriptEditor.h"

#include "CodeEditor.h"
#include "ScriptHighlighter.h"
#include "ScriptProject.h"

#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

namespace {
constexpr int HostItemRole = Qt::UserRole + 1;
}

ScriptEditor::ScriptEditor(ScriptHost* host, ScriptProject* project, QWidget* parent)
    : QMainWindow(parent), m_host(host), m_project(project), m_modules(new QListWidget), m_code(new CodeEditor),
      m_status(new QLabel)
{
    setWindowTitle(QStringLiteral("%1 - %2").arg(project->displayName(), host->hostName()));
    new ScriptHighlighter(m_code->document());
    auto* split = new QSplitter;
    split->addWidget(m_modules);
    split->addWidget(m_code);
    split->setStretchFactor(1, 1);
    setCentralWidget(split);
    statusBar()->addWidget(m_status, 1);
    auto* tools = addToolBar(QStringLiteral("Project"));
    m_save = tools->addAction(QStringLiteral("Save"), this, [this] {
        if (m_project)
            m_project->requestSave();
    });
    m_save->setEnabled(!project->isReadOnly());
    // Stops the running script; Ctrl+Break does the same from any window of the program.
    m_stop = tools->addAction(QStringLiteral("Stop"), host, &ScriptHost::requestStop);
    m_stop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Pause));
    m_stop->setToolTip(QStringLiteral("Stop the running script (Ctrl+Break)"));
    m_code->setReadOnly(project->isReadOnly() || !host->isRunEnabled());
    connect(host, &ScriptHost::runEnabledChanged, this,
            [this](bool enabled) { m_code->setReadOnly(!enabled || (m_project && m_project->isReadOnly())); });
    // a host item shows its own module, the code that handles its object's events
    connect(m_modules, &QListWidget::currentTextChanged, this, [this](const QString& text) { showModule(text); });
    connect(m_modules, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (m_project && item->data(HostItemRole).toBool())
            m_project->requestView(item->text());
    });
    connect(m_code, &QPlainTextEdit::textChanged, this, &ScriptEditor::codeEdited);
    refreshModules();
    resize(800, 560);
}

void ScriptEditor::refreshModules()
{
    m_modules->clear();
    for (const QString& name : m_project->moduleNames())
        if (m_project->itemKind(name) != ScriptProject::ItemKind::HostItem)
            m_modules->addItem(name);
    for (const QString& name : m_project->hostItemNames()) {
        auto* item = new QListWidgetItem(name, m_modules);
        item->setData(HostItemRole, true);
        item->setForeground(Qt::darkBlue);
    }
    if (!m_project->moduleNames().isEmpty())
        showModule(m_project->moduleNames().front());
}

void ScriptEditor::showModule(const QString& module)
{
    if (!m_project ||
        (!m_project->hasModule(module) && m_project->itemKind(module) != ScriptProject::ItemKind::HostItem))
        return;
    m_module = module;
    m_loading = true;
    m_code->setPlainText(m_project->moduleSource(module));
    m_loading = false;
    m_code->markLine(0);
    const auto found = m_modules->findItems(module, Qt::MatchExactly);
    if (!found.isEmpty() && m_modules->currentItem() != found.front())
        m_modules->setCurrentItem(found.front());
}

void ScriptEditor::codeEdited()
{
    if (m_loading || !m_project || m_module.isEmpty())
        return;
    if (!m_project->hasModule(m_module)) // the first code of a host item's module
        m_project->addModule(m_module, m_code->toPlainText());
    else
        m_project->setModuleSource(m_module, m_code->toPlainText());
}

void ScriptEditor::showError(const ScriptErrorInfo& error)
{
    if (!error.module.isEmpty())
        showModule(error.module);
    m_code->markLine(error.line);
    m_status->setText(error.line > 0 ? QStringLiteral("%1, line %2: %3").arg(error.module).arg(error.line).arg(error.description)
                                     : error.description);
}

QString ScriptEditor::statusText() const
{
    return m_status->text();
}

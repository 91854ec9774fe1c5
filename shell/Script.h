#pragma once
#include "AutomationError.h"

#include "ScriptProject.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class CompoundFile;
class ScriptProject;
class ShellContext;

// One analysis script (".ZScript") open in the script host. Creatable by scripts as "ZelvanOrvalis.Script".
class Script : public QObject
{
    Q_OBJECT
public:
    static const QString ProgId;
    // Registers the creatable class (idempotent).
    static void registerClass();

    explicit Script(ShellContext& shell, QObject* parent = nullptr);
    Script(); // for creation by ProgID: takes the program's context
    ~Script() override;

    // A new project "ZScript" with references to both global projects and the two type libraries and a module
    // "Main". False, after a log line and a message, when something failed; the script then has no project.
    Q_INVOKABLE bool InternalNew(const QVariant& NewName = {});
    Q_INVOKABLE bool FileSave();
    // True only when the file now holds the project: false when the commit failed or an overwrite was declined.
    Q_INVOKABLE bool InternalSave(bool isForceDirty);
    Q_INVOKABLE bool InternalOpen(const QString& FileToOpen, bool isDisplayErrors);
    Q_INVOKABLE bool FileSaveAs();
    // Keeps the old file and name when the save under the new name fails.
    Q_INVOKABLE bool InternalSaveAs(const QString& NewName);
    Q_INVOKABLE QString TheFileName() const { return m_fileName; }
    // Runs ModuleName.Name with one argument, the array of Arguments; a failure is thrown to the caller.
    Q_INVOKABLE void ExternalRun(const QString& ModuleName, const QString& Name, const QVariantList& Arguments);
    Q_INVOKABLE void Run(QObject* Owner);
    Q_INVOKABLE bool IsLocked() const;
    Q_INVOKABLE bool Unload();
    Q_INVOKABLE QString GetOption(const QString& KeyName, const QString& Default, bool Reloaded) const;
    Q_INVOKABLE void SetOption(const QString& KeyName, const QString& Value, bool SaveAsDefault);

    ScriptProject* project() const { return m_project; }
    QString optionsName() const { return m_optionsName; }
    // The failure of the last save, when it failed (kept for the unload prompt).
    const std::optional<AutomationError>& lastError() const { return m_lastError; }
    // Why the last InternalOpen failed, naming the file (empty after a success).
    QString openError() const { return m_openError; }
    // The settings section of the script's options.
    QString optionsSection(bool current) const;

private:
    void name(const QString& newName);
    void log(const QString& line) const;
    void release();
    void bindProject();
    bool showAlreadyOpen(const QString& path, bool isDisplayErrors);

    ShellContext& m_shell;
    QPointer<ScriptProject> m_project;
    std::shared_ptr<CompoundFile> m_storage;
    QString m_fileName;
    QString m_optionsName;
    bool m_saved = false;
    std::optional<AutomationError> m_lastError;
    QString m_openError;
};

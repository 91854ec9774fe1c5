#pragma once
#include "ScriptProject.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class CompoundFile;
class ScriptProject;
class ShellContext;

// One of the two global script projects, kept in its own compound file in the global-projects folder; every
// analysis script and every document's own project refers to both.
class GlobalProject : public QObject
{
    Q_OBJECT
public:
    // OpenGlobalProject throws AutomationError with this number after its message when the global-projects
    // folder is missing; start-up then ends the program.
    static constexpr qint32 FolderMissing = qint32(0x800A004C); // "path not found"

    explicit GlobalProject(ShellContext& shell, QObject* parent = nullptr);
    ~GlobalProject() override;

    // Opens the file, or makes a new project (written at once when SaveInitialFile is true). Failures to
    // create or write the initial file are thrown (AutomationError).
    void OpenGlobalProject(const QString& FileName, bool SaveInitialFile, const QString& ProjectName);
    ScriptProject* GetTheProject() const { return m_project; }
    // Adds to the project a reference to this global project's file; throws AutomationError.
    void AddReferenceToGlobalProject(ScriptProject* project);

    // Saves the project into its file. True when the file now holds it. A project that stands in for a file
    // that failed to open is never written over that file: another file name is asked for. A failed commit
    // other than a declined overwrite is thrown (AutomationError) after the project was told.
    bool Save();
    // The release prompt: asks to save a changed project; false when the save asked for failed.
    bool ReleasePrompt();

    QString folder() const { return m_folder; }
    QString filePath() const { return m_filePath; }
    bool openFailed() const { return m_openFailed; }

private:
    bool saveAsOtherFile();
    bool commit();

    ShellContext& m_shell;
    QPointer<ScriptProject> m_project;
    std::shared_ptr<CompoundFile> m_storage;
    QString m_folder;
    QString m_filePath;
    bool m_openFailed = false; // the existing file could not be opened; its stand-in must not replace it
};

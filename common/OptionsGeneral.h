#pragma once
#include "OptionsGroup.h"

#include <algorithm>

// Folders and undo, sections "Paths" and "General". The folder defaults are built from the shared
// folders (ShellFolders) when Load runs.
class OptionsGeneral : public OptionsGroup
{
    Q_OBJECT
    Q_PROPERTY(QString PathRawData READ PathRawData WRITE setPathRawData)
    Q_PROPERTY(QString PathZdata READ PathZdata WRITE setPathZdata)
    Q_PROPERTY(QString PathZscript READ PathZscript WRITE setPathZscript)
    Q_PROPERTY(bool AllowUndo READ AllowUndo WRITE setAllowUndo)
    Q_PROPERTY(int QCScriptTimeLimit READ QCScriptTimeLimit WRITE setQCScriptTimeLimit)
public:
    using OptionsGroup::OptionsGroup;

    void Load() override;
    void Save() override;

    // The defaults of the folder settings.
    static QString defaultDataFolder();   // <common documents>/My Zelvan Data
    static QString defaultScriptFolder(); // <program data>/Scripts

    QString PathRawData() const { return m_pathRawData; }
    void setPathRawData(const QString& v) { m_pathRawData = v; }
    QString PathZdata() const { return m_pathZdata; }
    void setPathZdata(const QString& v) { m_pathZdata = v; }
    QString PathZscript() const { return m_pathZscript; }
    void setPathZscript(const QString& v) { m_pathZscript = v; }
    bool AllowUndo() const { return m_allowUndo; }
    void setAllowUndo(bool v) { m_allowUndo = v; }
    // The longest a script may run in the command-line QC mode, in seconds, time spent waiting for the user left
    // out; 0: no limit. Value "QCScriptTimeLimit" of section "General", default 600; read, never written (it is
    // set in the settings file).
    int QCScriptTimeLimit() const { return m_qcScriptTimeLimit; }
    void setQCScriptTimeLimit(int seconds) { m_qcScriptTimeLimit = std::max(0, seconds); }

private:
    QString m_pathRawData;
    QString m_pathZdata;
    QString m_pathZscript;
    bool m_allowUndo = false;
    int m_qcScriptTimeLimit = 600;
};

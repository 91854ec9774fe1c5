#pragma once
#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

// The About box: the program's title in large type, its version, the maker's notice, an OK button and a
// button that starts the desktop's system-information tool.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    // title: "Zelvan Orvalis" or "Model Editor"; version: "major.minor.revision".
    frmAbout(const QString& title, const QString& version, QWidget* parent = nullptr);

    // "Version " + major + "." + minor + revision, the last two without a separator (5.6.1 -> "Version 5.61").
    static QString versionLine(const QString& version);

    // Starts the first system-information tool found on the path, or says that none can be started.
    void StartSysInfo();
    // The tools tried in order (tests replace them).
    static void setSystemInfoPrograms(const QStringList& programs);

    QLabel* lblTitle() const { return m_title; }
    QLabel* lblVersion() const { return m_version; }
    QPushButton* cmdOK() const { return m_ok; }
    QPushButton* cmdSysInfo() const { return m_sysInfo; }

private:
    QString m_appTitle;
    QLabel* m_title;
    QLabel* m_version;
    QPushButton* m_ok;
    QPushButton* m_sysInfo;
};

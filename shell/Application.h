#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class Documents;
class MainFrame;
class ZelvanOptions;
using DocumentCollection = Documents;

// The root of the automation objects: scripts see its members unqualified. It owns the options, which it
// loads from the settings store when it is made, and carries out most members through the main window.
class Application : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* Application READ application)
    Q_PROPERTY(QString Path READ Path)
    Q_PROPERTY(QString ExeName READ ExeName)
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(QObject* ActiveDocument READ ActiveDocument)
    Q_PROPERTY(QObject* VBE READ VBE)
    Q_PROPERTY(QString ApplicationDataPath READ ApplicationDataPath)
    // True while the program runs a QC command line ("/QC <file>|<script>|<n>"): scripts then run their
    // analyses without any dialog. Read-only.
    Q_PROPERTY(bool QCMode READ QCMode)
public:
    // VpArrangements.
    enum VpArrangements { vpCascade = 0, vpTileHorizontal = 1, vpTileVertical = 2, vpArrangeIcons = 3 };
    Q_ENUM(VpArrangements)

    // The new object becomes the program's application object; its options are loaded (chart, general, grid,
    // printing, units).
    Application(DocumentCollection& documents, QString applicationDataPath, QObject* parent = nullptr);
    ~Application() override;
    static Application* current();

    void setMainFrame(MainFrame* frame) { m_frame = frame; }
    MainFrame* mainFrame() const { return m_frame; }

    QObject* application() { return this; }
    Q_INVOKABLE QObject* Menu() const;
    Q_INVOKABLE QObject* ActiveDoc() const;
    Q_INVOKABLE QObject* Documents() const;
    QObject* VBE() const;
    QString Path() const;
    QString ExeName() const;
    QString Name() const { return QStringLiteral("ZelvanOrvalis"); }
    QObject* ActiveDocument() const;
    Q_INVOKABLE void AppActivate();
    Q_INVOKABLE void Quit();
    Q_INVOKABLE void Arrange(const QVariant& ArrangementType = {});
    Q_INVOKABLE QObject* FileOpen(const QString& FileToOpen);
    Q_INVOKABLE void FileClose(QObject* aDocument);
    Q_INVOKABLE QObject* FileNew();
    Q_INVOKABLE QVariant FileNameFromTag(const QString& Tag) const;
    Q_INVOKABLE void ShowHelp(const QString& HelpFile, qint32 ContextID, const QString& Path = {});
    Q_INVOKABLE QObject* Options() const;
    QString ApplicationDataPath() const { return m_applicationDataPath; }
    bool QCMode() const;
    Q_INVOKABLE bool FileOverlay(QObject* TargetDoc, const QStringList& Files);

    ZelvanOptions& options() const { return *m_options; }

private:
    MainFrame& frame() const;

    DocumentCollection& m_documents;
    QString m_applicationDataPath;
    ZelvanOptions* m_options;
    QPointer<MainFrame> m_frame;
};

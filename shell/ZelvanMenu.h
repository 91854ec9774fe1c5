#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class Band;
class BandHost;
class BandTool;
class ScriptHost;
class QWidget;

// The script menu band of one document window: a copy of the main menu that the document's analysis script
// extends with drop-down menus, menu items, buttons and separators. While shown it stands in place of the
// main menu band "mnuMain". Scripts reach it as Document.Menu.
class ZelvanMenu : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString HelpFile READ HelpFile WRITE setHelpFile)
public:
    // The mark carried by the script menu band and its drop-down bands (read by the context help).
    static constexpr int ScriptMenuMark = 1;

    ZelvanMenu(BandHost& bands, ScriptHost* scriptHost, QObject* parent = nullptr);
    ~ZelvanMenu() override;

    Q_INVOKABLE void AddChild(const QString& Parent, const QString& Caption, const QString& Identifier,
                              const QVariant& HelpID = {});
    Q_INVOKABLE void AddParent(const QString& Caption, const QString& Identifier, const QVariant& HelpID = {});
    Q_INVOKABLE void AddButton(const QString& Caption, const QString& Identifier, const QVariant& HelpID = {});
    Q_INVOKABLE void AddSeparator(const QString& Parent);
    QString HelpFile() const { return m_helpFile; }
    void setHelpFile(const QString& file) { m_helpFile = file; }

    // Within the program.
    void SetOwner(QWidget* window) { m_owner = window; }
    QWidget* owner() const { return m_owner; }
    void CreateBand(const QString& name);
    void AttachToWindow(QWidget* window) { m_attached = window; }
    QWidget* attachedWindow() const { return m_attached; }
    // Empties the band back to the copy of the main menu and forgets the script's menus and buttons.
    void ResetBand();
    void HideBand();
    void ShowBand();

    Band* band() const { return m_band; }
    qint32 entryCount() const { return m_count; }

private:
    // The script engine's run switch is off while the band changes.
    // AddParent and AddButton: a tool of the band's own, the lists grown by one entry.
    BandTool* addEntry(const QString& Caption, const QString& Identifier, const QVariant& HelpID,
                       const QString& category);
    // AddChild and AddSeparator: the drop-down band of the first menu with this identifier (null: none yet,
    // or none by that identifier). A button named as the parent is refused (AutomationError).
    Band* dropDownOf(const QString& Parent, const QString& member) const;
    // AddChild and AddSeparator: the tool made is put at the end of the parent's drop-down band.
    void addToDropDown(const QString& Parent, const QString& member, const std::function<BandTool*()>& makeTool);
    void copyMainMenu();
    void refresh();

    BandHost& m_bands;
    QPointer<BandHost> m_bandsAlive;
    QPointer<ScriptHost> m_scriptHost;
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_attached;
    Band* m_band = nullptr;
    qint32 m_count = 0;
    std::vector<QString> m_identifiers{QString()}; // position 0 stays empty
    std::vector<Band*> m_dropDowns{nullptr};
    QVariant m_dockValue;
    QVariant m_dockPosition;
    QString m_helpFile;
};

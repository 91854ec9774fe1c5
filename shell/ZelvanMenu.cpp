/*
 * Maintains one document's script menu band inside the BandHost. CreateBand makes a hidden menu
 * bar holding the main menu's tools plus a separator. AddParent and AddButton append entries and
 * record each identifier in m_identifiers, with a parent's drop-down band at the same position in
 * m_dropDowns. AddChild and AddSeparator look a parent up there and add to its drop-down. ShowBand
 * and HideBand swap visibility with mnuMain, and the destructor removes the bands this menu made
 * unless the BandHost is already gone.
 */
#include "ZelvanMenu.h"

#include "AutomationError.h"
#include "BandHost.h"
#include "ScriptHost.h"
#include "modUtilities.h"

#include <QToolBar>

namespace {
const QString MainMenuBand = QStringLiteral("mnuMain");
const QString ClassName = QStringLiteral("ZelvanMenu");
const QString ProgId = QStringLiteral("ZelvanOrvalis.ZelvanMenu");

// An absent help id gives 0; a present one goes through toInt, so a non-numeric value also ends up
// 0.
int helpContext(const QVariant& helpId)
{
    return helpId.isValid() ? helpId.toInt() : 0;
}
} // namespace


// m_bandsAlive watches the same BandHost as the reference, so the destructor can tell whether it
// still exists.
ZelvanMenu::ZelvanMenu(BandHost& bands, ScriptHost* scriptHost, QObject* parent)
    : QObject(parent), m_bands(bands), m_bandsAlive(&bands), m_scriptHost(scriptHost)
{
}

ZelvanMenu::~ZelvanMenu()
{
    // There is nothing to remove when CreateBand never succeeded or when the BandHost was
    // destroyed first.
    if (!m_band || !m_bandsAlive)
        return;
    // The document's menu bar and the drop-down menus its script made go with it; the main menu stands in
    // their place again.
    if (m_band->isVisible())
        HideBand();
    // Positions for buttons, and position 0, hold null and are skipped.
    for (Band* dropDown : m_dropDowns)
        if (dropDown)
            m_bands.removeBand(dropDown->name());
    m_bands.removeBand(m_band->name());
    m_band = nullptr;
    refresh();
}

void ZelvanMenu::refresh()
{
    m_bands.recalcLayout();
}

void ZelvanMenu::copyMainMenu()
{
    // The main menu's own tools are inserted, so the script band offers the same commands; without
    // mnuMain only the separator goes in.
    if (Band* mainMenu = m_bands.band(MainMenuBand))
        for (BandTool* tool : mainMenu->tools())
            m_band->insertTool(tool);
    // The separator marks where the script's own entries begin, after the copied tools.
    BandTool* separator = m_bands.addSeparator(modUtilities::NextToolID());
    separator->setCategory(QStringLiteral("ScriptMenu"));
    m_band->insertTool(separator);
}

void ZelvanMenu::CreateBand(const QString& name)
{
    // addBand returns null for a duplicate name; m_band then stays null, so later calls return
    // early or throw "no band".
    m_band = m_bands.addBand(name, Band::Kind::MenuBar, QStringLiteral("Script Menu"));
    if (!m_band)
        throw AutomationError::member(ClassName, QStringLiteral("CreateBand"),
                                      QStringLiteral("A band of that name exists already."), ProgId);
    m_band->setVisible(false);
    m_band->setTag(ScriptMenuMark);
    m_dockValue = 1;
    if (Band* main = m_bands.band(QStringLiteral("tbMain")))
        if (auto* bar = qobject_cast<QToolBar*>(main->widget()))
            m_dockPosition = int(bar->orientation());
    copyMainMenu();
}

void ZelvanMenu::ResetBand()
{
    if (!m_band)
        return;
    // Resets both lists to the single empty position 0, as the constructor does, so new entries
    // count from 1 again.
    m_count = 0;
    m_band->clearTools();
    m_identifiers.assign(1, QString());
    m_dropDowns.assign(1, nullptr);
    copyMainMenu();
    refresh();
}

void ZelvanMenu::HideBand()
{
    if (!m_band)
        return;
    if (Band* main = m_bands.band(MainMenuBand))
        main->setVisible(true);
    m_band->setVisible(false);
    refresh();
}

void ZelvanMenu::ShowBand()
{
    if (!m_band)
        return;
    if (Band* main = m_bands.band(MainMenuBand))
        main->setVisible(false);
    m_band->setVisible(true);
    refresh();
}

BandTool* ZelvanMenu::addEntry(const QString& Caption, const QString& Identifier, const QVariant& HelpID,
                               const QString& category)
{
    // The tool is made in the BandHost but not placed; callers insert it. Example: the first entry
    // makes m_count 1 and both lists two long, with its identifier at position 1.
    BandTool* tool = m_bands.addTool(modUtilities::NextToolID(), Identifier, Caption);
    tool->setCategory(category);
    tool->setHelpId(helpContext(HelpID));
    ++m_count;
    m_identifiers.resize(size_t(m_count) + 1);
    m_dropDowns.resize(size_t(m_count) + 1, nullptr);
    m_identifiers[size_t(m_count)] = Identifier;
    m_dropDowns[size_t(m_count)] = nullptr;
    return tool;
}

void ZelvanMenu::AddParent(const QString& Caption, const QString& Identifier, const QVariant& HelpID)
{
    ScriptHost::RunSwitchOff off(m_scriptHost);
    if (!m_band)
        throw AutomationError::member(ClassName, QStringLiteral("AddParent"), QStringLiteral("The menu has no band."), ProgId);
    // No shortcut: one shared key on every menu would only collide.
    BandTool* tool = addEntry(Caption, Identifier, HelpID, QStringLiteral("Menus"));
    // The drop-down gets a fresh name from the shared tool-ID counter and the parent's caption as
    // its title.
    Band* dropDown = m_bands.addBand(QStringLiteral("mnu") + QString::number(modUtilities::NextToolID()),
                                     Band::Kind::Popup, Caption);
    dropDown->setFlags(31);
    dropDown->setTag(ScriptMenuMark);
    tool->setSubBand(dropDown);
    // Stored at the entry's position, so dropDownOf can find it by identifier.
    m_dropDowns[size_t(m_count)] = dropDown;
    m_band->insertTool(tool);
    refresh();
}

void ZelvanMenu::AddButton(const QString& Caption, const QString& Identifier, const QVariant& HelpID)
{
    ScriptHost::RunSwitchOff off(m_scriptHost);
    if (!m_band)
        throw AutomationError::member(ClassName, QStringLiteral("AddButton"), QStringLiteral("The menu has no band."), ProgId);
    m_band->insertTool(addEntry(Caption, Identifier, HelpID, QStringLiteral("Buttons")));
    refresh();
}

Band* ZelvanMenu::dropDownOf(const QString& Parent, const QString& member) const
{
    // With no entries there is nothing to find, not even for an empty Parent.
    if (m_count == 0)
        return nullptr;
    for (size_t i = 0; i < m_identifiers.size(); ++i)
        if (m_identifiers[i] == Parent && !(i == 0 && Parent.isEmpty())) {
            if (!m_dropDowns[i])
                throw AutomationError::member(ClassName, member, QStringLiteral("'") + Parent +
                                                                     QStringLiteral("' is a button, not a menu."),
                                              ProgId);
            return m_dropDowns[i];
        }
    return nullptr;
}

void ZelvanMenu::addToDropDown(const QString& Parent, const QString& member, const std::function<BandTool*()>& makeTool)
{
    ScriptHost::RunSwitchOff off(m_scriptHost);
    // An unknown Parent adds nothing and raises no error, and makeTool is not called, so no tool
    // ID is used up; the band is still refreshed.
    if (Band* dropDown = dropDownOf(Parent, member)) {
        BandTool* tool = makeTool();
        tool->setCategory(Parent);
        dropDown->insertTool(tool);
    }
    refresh();
}

void ZelvanMenu::AddChild(const QString& Parent, const QString& Caption, const QString& Identifier,
                          const QVariant& HelpID)
{
    addToDropDown(Parent, QStringLiteral("AddChild"), [&] {
        BandTool* tool = m_bands.addTool(modUtilities::NextToolID(), Identifier, Caption);
        tool->setHelpId(helpContext(HelpID));
        return tool;
    });
}

void ZelvanMenu::AddSeparator(const QString& Parent)
{
    addToDropDown(Parent, QStringLiteral("AddSeparator"),
                  [&] { return m_bands.addSeparator(modUtilities::NextToolID()); });
}

/*
 * Owns the five option groups, drives their loading and saving, and registers the options classes
 * for automation. The groups are QObject children of the options object, so they live and die with
 * it. LoadAll and SaveAll walk the same fixed list. SaveAll catches an AutomationError per group,
 * logs it and goes on. Registration runs at library load through a namespace-scope initialiser,
 * and registerOptionsClasses repeats it.
 */
#include "ZelvanOptions.h"

#include "AutomationError.h"
#include "ClassRegistry.h"
#include "OptionsChart.h"
#include "OptionsGeneral.h"
#include "OptionsGrid.h"
#include "OptionsPrinting.h"
#include "OptionsUnits.h"
#include "SettingsSection.h"

ZelvanOptions::ZelvanOptions(QObject* parent)
    : QObject(parent), m_chart(new OptionsChart(this)), m_general(new OptionsGeneral(this)),
      m_printing(new OptionsPrinting(this)), m_grid(new OptionsGrid(this)), m_units(new OptionsUnits(this))
{
}

void ZelvanOptions::LoadAll()
{
    // Unlike SaveAll, nothing is caught here. An exception from one group's Load leaves the later
    // groups unloaded and passes to the caller.
    for (OptionsGroup* g : std::initializer_list<OptionsGroup*>{m_chart, m_general, m_grid, m_printing, m_units})
        g->Load();
}

bool ZelvanOptions::SaveAll()
{
    bool allSaved = true;
    for (OptionsGroup* g : std::initializer_list<OptionsGroup*>{m_chart, m_general, m_grid, m_printing, m_units}) {
        try {
            g->Save();
        } catch (const AutomationError& e) {
            qCWarning(lcSettings).noquote() << "Saving the options failed:" << e.description();
            // The loop goes on, so a failed group never stops the ones after it from being saved.
            allSaved = false;
        }
    }
    return allSaved;
}

namespace {

template <typename T>
ClassInfo optionsClass(const char* name, const char* classId)
{
    const QString progId = QStringLiteral("ZelvanOrvalis.") + QLatin1String(name);
    // The same text fills both name fields of ClassInfo. The factory default-constructs a new
    // instance on each call.
    return ClassInfo{progId, progId, QUuid(QLatin1String(classId)), [] { return static_cast<QObject*>(new T); }};
}

void addOptionsClasses()
{
    for (const ClassInfo& info : {
             optionsClass<ZelvanOptions>("ZelvanOptions", "{91C99F95-DF4D-4ECD-83CF-BCDC15697DCD}"),
             optionsClass<OptionsChart>("OptionsChart", "{40CC74A6-7719-4553-9D5A-D4AAFE714BB3}"),
             optionsClass<OptionsGeneral>("OptionsGeneral", "{FCC466B0-D731-4C4E-BC0C-6A2725C24BAE}"),
             optionsClass<OptionsPrinting>("OptionsPrinting", "{9EA0BA98-0622-40D9-A66D-081B9861F5EF}"),
             optionsClass<OptionsGrid>("OptionsGrid", "{E64875DB-1B58-47B9-AFB0-F1EAA1B01238}"),
             optionsClass<OptionsUnits>("OptionsUnits", "{F8847E1D-A898-4C12-A4E0-3C76A28D7200}"),
         })
        ClassRegistry::instance().add(info);
}

// The comma expression runs the registration during static initialisation of this file; the bool
// itself is never read.
const bool registeredAtLoad = (addOptionsClasses(), true);

} // namespace

void registerOptionsClasses()
{
    addOptionsClasses();
}

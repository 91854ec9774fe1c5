/*
 * Builds the list of parameter-library classes and registers it with ClassRegistry: the plain
 * object, plus a data object and a view for each kind. Each entry holds a versioned ProgID ending
 * in ".1", the version-independent ProgID, the class identifier and a factory. A static object
 * registers the list when the library loads. quilletViewProgId derives a view's ProgID from a data
 * object's registry entry.
 */
#include "QuilletClasses.h"

#include "ClassRegistry.h"
#include "ZelvanAeSelect.h"
#include "ZelvanAeSelectView.h"
#include "ZelvanDropdown.h"
#include "ZelvanDropdownView.h"
#include "ZelvanIQuant.h"
#include "ZelvanIQuantView.h"
#include "ZelvanLabel.h"
#include "ZelvanLabelView.h"
#include "ZelvanMltParam.h"
#include "ZelvanMltParamView.h"
#include "ZelvanNotes.h"
#include "ZelvanNotesView.h"
#include "QuilletZelvanObject.h"
#include "ZelvanOneParam.h"
#include "ZelvanOneParamView.h"
#include "ZelvanPoten.h"
#include "ZelvanPotenView.h"
#include "ZelvanQuant.h"
#include "ZelvanQuantView.h"
#include "ZelvanSelector.h"
#include "ZelvanSelectorView.h"
#include "ZelvanStatic.h"
#include "ZelvanStaticView.h"
#include "ZelvanToggle.h"
#include "ZelvanToggleView.h"
#include "ZelvanTwoParam.h"
#include "ZelvanTwoParamView.h"
#include "ZelvanVarUnits.h"
#include "ZelvanVarUnitsView.h"

namespace {

const QString Library = QStringLiteral("ZelvanQuilletObjects.");

template <typename T>
ClassInfo classInfo(const char* name)
{
    const QString plain = Library + QString::fromLatin1(name);
    // For example, "ZelvanQuant" gives "ZelvanQuilletObjects.ZelvanQuant.1" and
    // "ZelvanQuilletObjects.ZelvanQuant", and the factory creates a new T.
    return ClassInfo{plain + QStringLiteral(".1"), plain, T::staticClassId(), [] { return new T; }};
}

// A data object and its view.
template <typename Object, typename View>
void addKind(std::vector<ClassInfo>& classes, const char* name)
{
    classes.push_back(classInfo<Object>(name));
    // The view is registered under the data name plus "View", for example ZelvanQuantView.
    classes.push_back(classInfo<View>((QByteArray(name) + "View").constData()));
}

std::vector<ClassInfo> quilletClasses()
{
    // The plain object has no view, so it is added directly rather than through addKind.
    std::vector<ClassInfo> classes{classInfo<Quillet::ZelvanObject>("ZelvanObject")};
    addKind<ZelvanPoten, ZelvanPotenView>(classes, "ZelvanPoten");
    addKind<ZelvanQuant, ZelvanQuantView>(classes, "ZelvanQuant");
    addKind<ZelvanIQuant, ZelvanIQuantView>(classes, "ZelvanIQuant");
    addKind<ZelvanLabel, ZelvanLabelView>(classes, "ZelvanLabel");
    addKind<ZelvanStatic, ZelvanStaticView>(classes, "ZelvanStatic");
    addKind<ZelvanSelector, ZelvanSelectorView>(classes, "ZelvanSelector");
    addKind<ZelvanToggle, ZelvanToggleView>(classes, "ZelvanToggle");
    addKind<ZelvanOneParam, ZelvanOneParamView>(classes, "ZelvanOneParam");
    addKind<ZelvanTwoParam, ZelvanTwoParamView>(classes, "ZelvanTwoParam");
    addKind<ZelvanMltParam, ZelvanMltParamView>(classes, "ZelvanMltParam");
    addKind<ZelvanDropdown, ZelvanDropdownView>(classes, "ZelvanDropdown");
    addKind<ZelvanNotes, ZelvanNotesView>(classes, "ZelvanNotes");
    addKind<ZelvanVarUnits, ZelvanVarUnitsView>(classes, "ZelvanVarUnits");
    addKind<ZelvanAeSelect, ZelvanAeSelectView>(classes, "ZelvanAeSelect");
    return classes;
}

struct LoadRegistration
{
    LoadRegistration() { registerQuilletClasses(); }
};
// Globals in one file are initialised in declaration order, so this object must stay below
// Library, which classInfo reads during registration.
const LoadRegistration registerAtLoad;

} // namespace

void registerQuilletClasses()
{
    for (const ClassInfo& info : quilletClasses())
        ClassRegistry::instance().add(info);
}

QString quilletViewProgId(const QString& dataObjectProgId)
{
    const ClassInfo* info = ClassRegistry::instance().find(dataObjectProgId);
    // The result is empty for an unknown ProgID, one outside this library (the prefix is compared
    // case-insensitively), a view, or the plain object. Otherwise "View.1" is appended to the
    // plain ProgID.
    if (!info || !info->plainProgId.startsWith(Library, Qt::CaseInsensitive) || info->plainProgId.endsWith(QLatin1String("View"))
        || info->plainProgId.endsWith(QLatin1String("ZelvanObject")))
        return QString();
    return info->plainProgId + QStringLiteral("View.1");
}

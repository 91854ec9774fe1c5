/*
 * Keeps one table of creatable classes with two indexes into it, by class identifier and by
 * lower-cased ProgID, and builds instances from their factories. Registrations fill it through
 * add, lookups go through find, and create turns a failed lookup, or a factory that yields
 * nothing, into an AutomationError.
 */
#include "ClassRegistry.h"

#include "AutomationError.h"

// A function-local static is built on first use, so ClassRegistration objects in libraries can
// register during static initialization without depending on the order in which statics start.
ClassRegistry& ClassRegistry::instance()
{
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::add(const ClassInfo& info)
{
    // The class identifier decides first which entry is replaced, then the versioned ProgID; with
    // neither known, index stays at the size and the class is appended.
    size_t index = m_classes.size();
    if (auto it = m_byClassId.constFind(info.classId); it != m_byClassId.constEnd())
        index = *it;
    else if (auto byName = m_byProgId.constFind(info.progId.toLower()); byName != m_byProgId.constEnd())
        index = *byName;

    if (index == m_classes.size())
        m_classes.push_back(info);
    else
        m_classes[index] = info;

    m_byClassId.insert(info.classId, index);
    m_byProgId.insert(info.progId.toLower(), index);
    if (!info.plainProgId.isEmpty())
        m_byProgId.insert(info.plainProgId.toLower(), index);
}

const ClassInfo* ClassRegistry::find(const QString& progIdOrClassId) const
{
    const QString name = progIdOrClassId.trimmed();
    // Braced text goes to the identifier lookup; text that does not parse as a UUID gives the null
    // identifier there, and so no class.
    if (name.startsWith(QLatin1Char('{')))
        return find(QUuid::fromString(name));
    auto it = m_byProgId.constFind(name.toLower());
    return it == m_byProgId.constEnd() ? nullptr : &m_classes[*it];
}

const ClassInfo* ClassRegistry::find(const QUuid& classId) const
{
    if (classId.isNull())
        return nullptr;
    auto it = m_byClassId.constFind(classId);
    return it == m_byClassId.constEnd() ? nullptr : &m_classes[*it];
}

QObject* ClassRegistry::create(const QString& progIdOrClassId) const
{
    return createFrom(find(progIdOrClassId), progIdOrClassId);
}

QObject* ClassRegistry::create(const QUuid& classId) const
{
    return createFrom(find(classId), classId.toString(QUuid::WithBraces).toUpper());
}

QObject* ClassRegistry::createFrom(const ClassInfo* info, const QString& name) const
{
    // An entry without a factory counts as unregistered; a factory that returns null is a separate
    // failure reported as HResult::Fail.
    if (!info || !info->factory)
        throw AutomationError(QStringLiteral("The class '%1' is not registered.").arg(name),
                              QStringLiteral("ClassRegistry"), HResult::ClassNotRegistered);
    QObject* object = info->factory();
    if (!object)
        throw AutomationError(QStringLiteral("The class '%1' could not be created.").arg(name),
                              QStringLiteral("ClassRegistry"), HResult::Fail);
    return object;
}

QStringList ClassRegistry::progIds() const
{
    QStringList ids;
    // Only the versioned ProgIDs, in registration order; a replaced class keeps its place in the
    // list.
    for (const ClassInfo& info : m_classes)
        ids << info.progId;
    return ids;
}

ClassRegistration::ClassRegistration(std::initializer_list<ClassInfo> classes)
{
    for (const ClassInfo& info : classes)
        ClassRegistry::instance().add(info);
}

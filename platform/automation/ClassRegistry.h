#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <vector>

// One creatable automation class.
struct ClassInfo
{
    QString progId;      // versioned, e.g. "ZelvanAnalysisObjects.ZelvanTable.1"
    QString plainProgId; // version-independent, e.g. "ZelvanAnalysisObjects.ZelvanTable"
    QUuid classId;
    std::function<QObject*()> factory;
};

// The program-wide table of creatable classes, keyed by versioned ProgID, plain ProgID and class
// identifier. Each library registers its classes when it is loaded; nothing else can be created by
// name, so a ProgID or class identifier read from a file, a database or a script that is not registered
// is refused.
class ClassRegistry
{
public:
    static ClassRegistry& instance();

    // Adds a class; a class with the same identifier or ProgID is replaced.
    void add(const ClassInfo& info);

    // ProgIDs compare without regard to letter case; a text of the form "{...}" is a class identifier.
    const ClassInfo* find(const QString& progIdOrClassId) const;
    const ClassInfo* find(const QUuid& classId) const;
    bool contains(const QString& progIdOrClassId) const { return find(progIdOrClassId) != nullptr; }
    bool contains(const QUuid& classId) const { return find(classId) != nullptr; }

    // New instance owned by the caller; throws AutomationError for an unregistered class.
    QObject* create(const QString& progIdOrClassId) const;
    QObject* create(const QUuid& classId) const;

    QStringList progIds() const;

private:
    ClassRegistry() = default;
    QObject* createFrom(const ClassInfo* info, const QString& name) const;

    std::vector<ClassInfo> m_classes;
    QHash<QString, size_t> m_byProgId; // lower-case versioned and plain ProgIDs
    QHash<QUuid, size_t> m_byClassId;
};

// Registers classes when a library is loaded: static const ClassRegistration reg{{...}, {...}};
struct ClassRegistration
{
    ClassRegistration(std::initializer_list<ClassInfo> classes);
};

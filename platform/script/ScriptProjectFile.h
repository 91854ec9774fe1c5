#pragma once
#include "CompoundStorage.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// What a project keeps in a compound file: the storage "ScriptProject" with the stream "Project", which holds
// a format number, the project name, the modules (name and source), the references (kind, target, version)
// and the names of the host items, in this order.
struct ScriptProjectImage
{
    struct Reference
    {
        qint32 kind = 1;
        QString target;
        qint32 major = 1;
        qint32 minor = 0;
    };

    QString name;
    std::vector<std::pair<QString, QString>> modules;
    std::vector<Reference> references;
    QStringList hostItems;

    static const QString StorageName;

    // Writes into the root storage given; throws AutomationError.
    void write(CompoundStorage root) const;
    // Reads from the root storage given; every count and size is checked. Throws AutomationError
    // (ScriptResult::NoProject for a storage without a project or with a damaged one).
    static ScriptProjectImage read(const CompoundStorage& root);
};

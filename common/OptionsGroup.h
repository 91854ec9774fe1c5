#pragma once
#include <QObject>
#include <QString>

class SettingsSection;

// The common frame of the five option groups: each keeps its values in memory, reads them from the
// settings store with Load and writes them with Save (nothing is written otherwise). Scripts reach the
// values as properties and call Load and Save by name.
class OptionsGroup : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE virtual void Load() = 0;
    Q_INVOKABLE virtual void Save() = 0;

protected:
    // The main program's section of the settings store.
    static SettingsSection section(const QString& name);
    // A 16-bit value put by a script; outside the range it raises the overflow error (6).
    static qint16 checkedInt16(int value);
};

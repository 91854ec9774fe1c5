#pragma once
#include "IZelvanObjectImpl.h"

#include <QStringList>
#include <QVariant>

// A parameter data object: one set-up line of a data file, filled by Initialize from the line's fields
// and changed through its property puts, each of which announces the new value by the kind's change
// signal (also when the value is unchanged). OnDeleted(nullptr) is announced when the object goes away.
class ZelvanDataObject : public IZelvanObjectImpl
{
    Q_OBJECT
    Q_PROPERTY(QString ProgID READ progId CONSTANT)

public:
    ~ZelvanDataObject() override;

    // The line's text fields (a QStringList or a QVariantList of texts): the parameter's name, the
    // kind's value fields and the trailing empty field the data-file reader leaves, which is not read.
    // Throws AutomationError, leaving the object unchanged, when the fields do not fit the kind.
    Q_INVOKABLE void Initialize(const QVariant& psaData);

    // The number of fields the kind reads (the array holds one more).
    virtual int fieldCount() const = 0;

signals:
    void OnDeleted(QObject* newVal);

protected:
    ZelvanDataObject(const QString& defaultPrompt, QObject* parent) : IZelvanObjectImpl(defaultPrompt, parent) {}

    // Puts the fields, already checked, in the kind's order.
    virtual void applyFields(const QStringList& fields) = 0;

private:
    [[noreturn]] void failInitialize(const char* reason) const;
};

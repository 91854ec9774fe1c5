/*
 * Implements the set-up path shared by the parameter data objects. Initialize checks the incoming
 * array against the kind's fieldCount, collects its texts and only then hands them to applyFields.
 * Every failure is thrown as an AutomationError naming the class, the Initialize member and the
 * prog ID.
 */
#include "ZelvanDataObject.h"

#include "AutomationError.h"

ZelvanDataObject::~ZelvanDataObject()
{
    // Listeners get a null object in place of this one.
    emit OnDeleted(nullptr);
}

void ZelvanDataObject::failInitialize(const char* reason) const
{
    throw AutomationError::member(className(), QStringLiteral("Initialize"), QString::fromLatin1(reason), progId());
}

void ZelvanDataObject::Initialize(const QVariant& psaData)
{
    const int count = fieldCount();
    QStringList fields;
    if (psaData.metaType() == QMetaType::fromType<QStringList>()) {
        fields = psaData.toStringList();
        // An AeSelect, for example, has fieldCount 5, so it needs exactly six texts.
        if (fields.size() != count + 1)
            failInitialize("Incorrect number of arguments passed.");
    } else if (psaData.metaType() == QMetaType::fromType<QVariantList>()) {
        const QVariantList values = psaData.toList();
        if (values.size() != count + 1)
            failInitialize("Incorrect number of arguments passed.");
        // Only the first count entries are checked for type; the trailing entry may hold anything.
        for (int i = 0; i < count; ++i) {
            if (values[i].metaType() != QMetaType::fromType<QString>())
                failInitialize("Unable to access safearray.");
            fields << values[i].toString();
        }
    } else {
        failInitialize("Unable to access number of arguments.");
    }
    // Drops the trailing field of a QStringList; the QVariantList path has already collected
    // exactly count texts.
    fields = fields.mid(0, count);
    applyFields(fields);
}

/*
 * Writes and reads the stream form shared by parameter objects and views. The form is a version
 * word and the two extent words, then the layout's fields in order, then any extension fields.
 * Each field is read through the object's Qt property and written back through MemberCall::put.
 * Any stream or property failure throws an AutomationError naming the class, the member and the
 * ProgID. sizeMax measures the form by saving into a memory buffer.
 */
#include "QuilletPersistable.h"

#include "AutomationError.h"
#include "AutomationTypes.h"
#include "ByteStream.h"
#include "MemberCall.h"

#include <QBuffer>
#include <QObject>

namespace {

QVariant asType(const QVariant& value, quint16 type)
{
    // The value is converted to the field's type code before writing; any type code not listed
    // travels as a string.
    switch (type) {
    case VarType::Bool: return value.toBool();
    case VarType::I4: return value.toInt();
    case VarType::R4: return value.toFloat();
    default: return value.toString();
    }
}

} // namespace

void QuilletPersistable::fail(const char* member, const QString& reason)
{
    throw AutomationError::member(className(), QString::fromLatin1(member), reason, progId());
}

void QuilletPersistable::saveField(ByteStream& out, const PersistedField& field)
{
    const QVariant value = persistedObject()->property(field.name);
    // An invalid QVariant means the object has no readable property of that name.
    if (!value.isValid())
        fail("Save", QStringLiteral("Unable to read property %1.").arg(QLatin1String(field.name)));
    if (!out.writeValueAs(asType(value, field.type), field.type))
        fail("Save", QStringLiteral("Unable to write property %1: %2.").arg(QLatin1String(field.name), out.writeFailure()));
}

void QuilletPersistable::loadField(ByteStream& in, const PersistedField& field)
{
    QVariant value;
    if (!in.readValue(value, field.type))
        fail("Load", QStringLiteral("Unable to read property %1.").arg(QLatin1String(field.name)));
    const MemberCall::Result put = MemberCall::put(persistedObject(), QLatin1String(field.name), value);
    if (!put.ok())
        throw put.error;
}

void QuilletPersistable::save(ByteStream& out, bool clearDirty)
{
    const StreamLayout& layout = streamLayout();
    // The version written depends only on whether the layout has extension fields.
    const quint32 version = layout.extension.empty() ? FormatVersion : ExtendedFormatVersion;
    if (!out.writeU32(version) || !out.writeU32(m_cx) || !out.writeU32(m_cy))
        fail("Save", QStringLiteral("Unable to write the stream header: %1.").arg(out.writeFailure()));
    for (const PersistedField& field : layout.fields)
        saveField(out, field);
    for (const PersistedField& field : layout.extension)
        saveField(out, field);
    if (clearDirty)
        setDirty(false);
}

void QuilletPersistable::load(ByteStream& in)
{
    const StreamLayout& layout = streamLayout();
    const quint32 newest = layout.extension.empty() ? FormatVersion : ExtendedFormatVersion;
    quint32 version = 0;
    if (!in.readU32(version))
        fail("Load", QStringLiteral("Unable to read the format version."));
    // Older versions are accepted, and only a version newer than this class writes is refused.
    if (version > newest)
        fail("Load", QStringLiteral("Unsupported format version %1.").arg(version));
    quint32 cx = 0, cy = 0;
    if (!in.readU32(cx) || !in.readU32(cy))
        fail("Load", QStringLiteral("Unable to read the extent."));
    // The extent is set before the fields, so a field failure leaves the new extent in place.
    setExtent(cx, cy);
    for (const PersistedField& field : layout.fields)
        loadField(in, field);
    // A stream of the older version skips the extension fields, which then keep their current
    // values.
    if (version >= ExtendedFormatVersion)
        for (const PersistedField& field : layout.extension)
            loadField(in, field);
    // A successful load always clears the dirty flag.
    setDirty(false);
}

qint64 QuilletPersistable::sizeMax()
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ByteStream out(&buffer);
    // clearDirty is false, so measuring the size leaves the dirty state as it was.
    save(out, false);
    return buffer.size();
}

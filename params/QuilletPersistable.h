#pragma once
#include "Persistable.h"

#include <QString>
#include <vector>

class QObject;

// One property kept in the stream form: its name and the type code it travels under.
struct PersistedField
{
    const char* name;
    quint16 type;
};

// The persisted properties of a class, in stream order. The extension fields follow the others in
// streams of the extended format version; older streams end before them.
struct StreamLayout
{
    std::vector<PersistedField> fields;
    std::vector<PersistedField> extension;
};

// The stream form shared by every parameter object and view: a format version, the extent (width and
// height in hundredths of a millimetre) and the persisted properties as typed values. Properties are
// read with their getters and written back with the same puts a script uses, so loading announces
// the changes as those puts do.
class QuilletPersistable : public Persistable
{
public:
    static constexpr quint32 FormatVersion = 0x900;
    // Adds the extension fields of classes that have any.
    static constexpr quint32 ExtendedFormatVersion = 0x901;

    quint32 extentWidth() const { return m_cx; }
    quint32 extentHeight() const { return m_cy; }
    void setExtent(quint32 cx, quint32 cy)
    {
        m_cx = cx;
        m_cy = cy;
    }

    void save(ByteStream& out, bool clearDirty) override;
    void load(ByteStream& in) override;
    // The size in bytes of the stream form as it would be written now.
    qint64 sizeMax();

protected:
    QuilletPersistable(quint32 cx, quint32 cy) : m_cx(cx), m_cy(cy) {}

    virtual QObject* persistedObject() = 0;
    virtual const StreamLayout& streamLayout() const = 0;
    // The class name in messages ("ZelvanQuant") and the versioned ProgID given as their source.
    virtual QString className() const = 0;
    virtual QString progId() const = 0;

private:
    [[noreturn]] void fail(const char* member, const QString& reason);
    void saveField(ByteStream& out, const PersistedField& field);
    void loadField(ByteStream& in, const PersistedField& field);

    quint32 m_cx;
    quint32 m_cy;
};

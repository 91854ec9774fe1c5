#include "DocumentInfo.h"

#include "DocumentStream.h"
#include "PropertyBag.h"

#include <limits>

bool DocumentInfo::write(ByteStream& stream) const
{
    PropertyBag bag;
    bag.write(QStringLiteral("Version"), QString::number(version), QStringLiteral("0"));
    bag.write(QStringLiteral("SelectedTab"), QVariant::fromValue(selectedTab), QVariant::fromValue(qint16(1)));
    return DocumentStream::writeBytes(stream, bag.toBytes());
}

DocumentInfo DocumentInfo::read(ByteStream& stream)
{
    const PropertyBag bag = PropertyBag::fromBytes(DocumentStream::readBytes(stream));
    DocumentInfo info;
    bool ok = false;
    const qint64 version = bag.read(QStringLiteral("Version"), QStringLiteral("0")).toString().toLongLong(&ok);
    info.version = ok && version >= 0 && version <= std::numeric_limits<qint32>::max() ? qint32(version) : 0;
    const int tab = bag.read(QStringLiteral("SelectedTab"), 1).toInt(&ok);
    info.selectedTab = ok && tab >= 1 && tab <= std::numeric_limits<qint16>::max() ? qint16(tab) : qint16(1);
    return info;
}

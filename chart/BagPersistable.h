#pragma once
#include "Persistable.h"

class PropertyBag;

// A chart object that keeps its state in a property bag of its own: save writes the bag's contents (a
// 32-bit length and the bytes), load reads them back and hands the bag to readBag. A damaged block throws
// AutomationError, so the chart's reader passes the object over.
class BagPersistable : public Persistable
{
public:
    void save(ByteStream& out, bool clearDirty) override;
    void load(ByteStream& in) override;

    virtual void writeBag(PropertyBag& bag) const = 0;
    virtual void readBag(const PropertyBag& bag) = 0;
};

// Bag values of the widths the stored form names.
namespace BagValue {
QVariant i16(int value);
QVariant i32(qint32 value);
// A variant field stored against the 16-bit default 0: an empty value and any number equal to 0 (a script's 0
// arrives as a 32-bit or floating-point number) are that default.
QVariant zeroAsDefault(const QVariant& value);
}

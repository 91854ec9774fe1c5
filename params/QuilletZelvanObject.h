#pragma once
#include "IZelvanObjectImpl.h"

namespace Quillet {

// The plain parameter object: the three base texts only, all persisted, announcing no change.
// It lives in its own namespace because the document's object-list entry is also a ZelvanObject, and
// both classes meet in one program.
class ZelvanObject : public IZelvanObjectImpl
{
    Q_OBJECT
public:
    static QUuid staticClassId() { return QUuid("{51C1E88E-1462-11D4-BF42-00609737B5E5}"); }

    explicit ZelvanObject(QObject* parent = nullptr) : IZelvanObjectImpl(QString(), parent) {}
    QUuid classId() const override { return staticClassId(); }

protected:
    bool announcesChanges() const override { return false; }
    const StreamLayout& streamLayout() const override;
};

} // namespace Quillet

#include "ZelvanObject.h"

#include "DocumentHost.h"

namespace DocumentModel {

ZelvanObject::~ZelvanObject()
{
    if (m_ownsObject && m_object && !m_object->parent())
        delete m_object.data();
}

void ZelvanObject::setObject(QObject* object, bool owned)
{
    if (m_ownsObject && m_object && m_object != object && !m_object->parent())
        delete m_object.data();
    m_object = object;
    m_ownsObject = owned && object;
}

void ZelvanObject::ensureLoaded(DocumentHost& document)
{
    document.parseObject(*this);
}

} // namespace DocumentModel

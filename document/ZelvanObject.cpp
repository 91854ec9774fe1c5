#include "ZelvanObject.h"

#include "DocumentHost.h"

#include <QJSEngine>

namespace DocumentModel {

ZelvanObject::~ZelvanObject()
{
    if (m_ownsObject && m_object && !m_object->parent())
        delete m_object.data();
}

ZelvanObject::ZelvanObject(QObject* parent) : QObject(parent)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

void ZelvanObject::setObject(QObject* object, bool owned)
{
    if (m_ownsObject && m_object && m_object != object && !m_object->parent())
        delete m_object.data();
    m_object = object;
    m_ownsObject = owned && object;
    // An object the entry owns is the document's; one a script handed over stays alive while the entry holds it.
    if (m_ownsObject)
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    m_hold.reset(m_ownsObject ? nullptr : object);
}

void ZelvanObject::ensureLoaded(DocumentHost& document)
{
    document.parseObject(*this);
}

} // namespace DocumentModel

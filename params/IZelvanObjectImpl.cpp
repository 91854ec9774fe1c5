/*
 * Implements the base parameter object's prompt setter, which announces the new text only on
 * classes whose announcesChanges is true, and builds the versioned ProgID from the class name.
 */
#include "IZelvanObjectImpl.h"

IZelvanObjectImpl::IZelvanObjectImpl(const QString& defaultPrompt, QObject* parent)
    : QObject(parent), QuilletPersistable(DefaultExtent, DefaultExtent), m_prompt(defaultPrompt)
{
}

void IZelvanObjectImpl::setPrompt(const QString& prompt)
{
    m_prompt = prompt;
    if (announcesChanges())
        emit OnChangePrompt(m_prompt);
}

QString IZelvanObjectImpl::progId() const
{
    return QStringLiteral("ZelvanQuilletObjects.%1.1").arg(className());
}

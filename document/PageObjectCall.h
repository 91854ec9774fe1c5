#pragma once
#include "MemberCall.h"

#include <QObject>
#include <QVariant>

// Calls by name on a page's objects and their controls, which may answer only some members: a missing member
// or a failure is skipped.
namespace PageObjectCall {

inline QVariant objectValue(QObject* object) { return QVariant::fromValue(object); }

// True when the call ran.
inline bool tryCall(QObject* object, const char* member, const QVariantList& args = {})
{
    return object && MemberCall::call(object, QString::fromLatin1(member), args).ok();
}

// True when the put ran.
inline bool tryPut(QObject* object, const char* member, const QVariant& value)
{
    return object && MemberCall::put(object, QString::fromLatin1(member), value).ok();
}

} // namespace PageObjectCall

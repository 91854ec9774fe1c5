#pragma once
#include "AutomationError.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Late-bound calls on automation objects by member name (the stand-in for IDispatch::Invoke).
// A member is a Q_INVOKABLE method or slot, or a Q_PROPERTY. Names match exactly first, then without
// regard to letter case. A missing member is told apart from a member that failed, so that callers
// that "skip a missing member" can do so.
namespace MemberCall {

enum class Status { Ok, NoSuchMember, Failed };

struct Result
{
    Status status = Status::Ok;
    QVariant value;
    AutomationError error; // set when status is Failed

    bool ok() const { return status == Status::Ok; }
    bool missing() const { return status == Status::NoSuchMember; }
};

// Calls a method with these arguments; with no method of that name and arity, reads a property of
// that name (no arguments) or writes it (one argument, as VB's late binding does for a method call
// naming a property). AutomationError and std::exception thrown by the member become Failed.
Result call(QObject* object, const QString& member, const QVariantList& args = {});

Result get(QObject* object, const QString& property);
Result put(QObject* object, const QString& property, const QVariant& value);

// Does the object answer this name as a method or a property?
bool has(const QObject* object, const QString& member);

// Converts a value to the given meta type as a late-bound call does; false when it cannot.
bool convertArgument(QVariant& value, QMetaType target);

// Why a number cannot be given for an integer parameter or property of the target type (empty when it can, or
// for other types): NaN, an infinity or a number beyond the type's range would otherwise arrive wrapped into
// another number (an infinity as 0) without a word. A fraction is rounded, as a late-bound call converts it. Calls and property writes fail
// with "Type mismatch in argument <n> (<name>) of <member>: <why>." or "Type mismatch in <property>: <why>.".
QString integerRefusal(const QVariant& value, QMetaType target);

} // namespace MemberCall

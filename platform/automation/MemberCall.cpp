/*
 * Resolves a member name against an object's meta-object and calls it late-bound. call tries, in
 * order: a method of exactly that arity, a method whose last parameter is a ParamArray, then a
 * property read (no arguments) or write (one argument). Each argument is checked by integerRefusal
 * and converted by convertArgument to its parameter's type before a raw meta-call. guarded turns
 * AutomationError and std::exception into Failed results, and missing names give NoSuchMember.
 */
#include "MemberCall.h"

#include "ParamArray.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace MemberCall {

namespace {

// Beyond this many arguments the exact-arity search is skipped; a ParamArray method can still take
// them all, otherwise the call fails with "Too many arguments."
constexpr int MaxArguments = 32;

// NoSuchMember with HResult::UnknownName; the message names the object's class and the member as
// Class.member.
Result missing(const QObject* object, const QString& member)
{
    Result r;
    r.status = Status::NoSuchMember;
    r.error = AutomationError(QStringLiteral("Object doesn't support this property or method: %1.%2")
                                  .arg(QString::fromLatin1(object->metaObject()->className()), member),
                              {}, HResult::UnknownName);
    return r;
}

Result failed(AutomationError error)
{
    Result r;
    r.status = Status::Failed;
    r.error = std::move(error);
    return r;
}

// indexOfProperty finds exact names, including inherited properties; only when that fails does a
// linear scan accept another letter case. For example, "count" finds a property Count.
int findProperty(const QMetaObject* meta, const QString& name)
{
    const QByteArray latin = name.toLatin1();
    int index = meta->indexOfProperty(latin.constData());
    if (index >= 0)
        return index;
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (QString::fromLatin1(meta->property(i).name()).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool takesParamArray(const QMetaMethod& m)
{
    const int n = m.parameterCount();
    return n > 0 && m.parameterMetaType(n - 1) == QMetaType::fromType<ParamArray>();
}

// Methods that scripts may call: invokables, slots and signals, with the given name and arity (those taking a
// ParamArray are found by findParamArrayMethod).
int findMethod(const QMetaObject* meta, const QString& name, int arity)
{
    // The scan runs from the highest method index down, so a subclass's method is preferred over a
    // base class's. An exact name returns at once, while the first caseless match found is kept
    // only as a fallback.
    int caseless = -1;
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() == QMetaMethod::Constructor || m.access() == QMetaMethod::Private)
            continue;
        if (m.parameterCount() != arity || takesParamArray(m))
            continue;
        const QString methodName = QString::fromLatin1(m.name());
        if (methodName == name)
            return i;
        if (caseless < 0 && methodName.compare(name, Qt::CaseInsensitive) == 0)
            caseless = i;
    }
    return caseless;
}

// A method of that name whose last parameter takes the arguments from its position on, for a call with this
// many arguments.
int findParamArrayMethod(const QMetaObject* meta, const QString& name, int arity)
{
    // The fixed parameters before the ParamArray must all be supplied. For example, f(a,
    // ParamArray) accepts one argument, which leaves the ParamArray empty, but refuses a call with
    // none.
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() == QMetaMethod::Constructor || m.access() == QMetaMethod::Private || !takesParamArray(m) ||
            m.parameterCount() - 1 > arity)
            continue;
        if (QString::fromLatin1(m.name()).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The arguments from the method's last parameter on, as one ParamArray.
QVariantList packParamArray(const QMetaMethod& m, const QVariantList& args)
{
    // With one fixed parameter, the arguments [a, b, c] become [a, ParamArray{b, c}].
    const int fixed = m.parameterCount() - 1;
    QVariantList packed = args.mid(0, fixed);
    packed << QVariant::fromValue(ParamArray{args.mid(fixed)});
    return packed;
}

// Any method of the name, of any arity or kind, counts here, so call can tell a wrong argument
// count apart from a missing member.
bool hasMethodNamed(const QMetaObject* meta, const QString& name)
{
    for (int i = 0; i < meta->methodCount(); ++i)
        if (QString::fromLatin1(meta->method(i).name()).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString numberText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // 17 significant digits give back the exact double in messages.
    return QString::number(d, 'g', 17);
}

// The range of an integer type, or nothing for another type.
std::optional<std::pair<double, double>> integerRange(QMetaType type)
{
    const auto of = [](auto zero) {
        using T = decltype(zero);
        return std::make_pair(double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max()));
    };
    switch (type.id()) {
    case QMetaType::Int: return of(int());
    case QMetaType::UInt: return of(uint());
    case QMetaType::Short: return of(short());
    case QMetaType::UShort: return of(ushort());
    case QMetaType::Long: return of(long());
    case QMetaType::ULong: return of(ulong());
    case QMetaType::LongLong: return of(qlonglong());
    case QMetaType::ULongLong: return of(qulonglong());
    default: return std::nullopt;
    }
}

} // namespace

QString integerRefusal(const QVariant& value, QMetaType target)
{
    // Only Double, Float, LongLong and ULongLong sources are checked; narrower integer sources and
    // non-integer targets answer empty and are left to convertArgument.
    const auto range = integerRange(target);
    const int source = value.typeId();
    if (!range || (source != QMetaType::Double && source != QMetaType::Float && source != QMetaType::LongLong &&
                   source != QMetaType::ULongLong))
        return {};
    // A fraction is rounded to the nearest whole number, as a late-bound call converts it and as scripts that
    // pass a computed count (n / 2) rely on; only what has no nearest whole number of the type is refused.
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return QStringLiteral("%1 is not a whole number").arg(numberText(d));
    // std::round rounds halves away from zero. For a short target, 2.5 becomes 3 and passes, while
    // 40000.0 gives "40000 lies beyond -32768 to 32767".
    if (std::round(d) < range->first || std::round(d) > range->second)
        return QStringLiteral("%1 lies beyond %2 to %3").arg(numberText(d), numberText(range->first),
                                                            numberText(range->second));
    return {};
}

namespace {

// Exceptions of any other type propagate to the caller unchanged.
template <typename F>
Result guarded(F&& f)
{
    try {
        return f();
    } catch (const AutomationError& e) {
        return failed(e);
    } catch (const std::exception& e) {
        return failed(AutomationError(QString::fromUtf8(e.what())));
    }
}

Result invokeMethod(QObject* object, const QMetaMethod& method, QVariantList args)
{
    // The meta-call takes the return slot first, then one pointer per argument, in any number.
    std::vector<void*> argv(size_t(args.size()) + 1, nullptr);
    for (int i = 0; i < args.size(); ++i) {
        const QMetaType type = method.parameterMetaType(i);
        // A QVariant parameter receives the argument as it stands, with no conversion or range
        // check.
        if (type.id() == QMetaType::QVariant) {
            argv[size_t(i) + 1] = &args[i];
            continue;
        }
        // The range check comes before the conversion, because converting would already have
        // wrapped an out-of-range number into the target type.
        const QString refusal = integerRefusal(args[i], type);
        if (!refusal.isEmpty() || !convertArgument(args[i], type)) {
            const QString name = QString::fromLatin1(method.parameterNames().value(i));
            return failed(AutomationError(QStringLiteral("Type mismatch in argument %1%2 of %3%4.")
                                              .arg(i + 1)
                                              .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name))
                                              .arg(QString::fromLatin1(method.name()))
                                              .arg(refusal.isEmpty() ? QString() : QStringLiteral(": ") + refusal),
                                          {}, HResult::TypeMismatch));
        }
        // args is this function's own copy, so converting its elements leaves the caller's list
        // untouched, and data() points at the converted value.
        argv[size_t(i) + 1] = args[i].data();
    }

    const QMetaType returnType = method.returnMetaType();
    const bool hasReturn = returnType.isValid() && returnType.id() != QMetaType::Void;
    const bool returnsVariant = returnType.id() == QMetaType::QVariant;
    // A QVariant return type uses the QVariant itself as the slot; any other type uses a
    // default-constructed value whose storage the method fills. A void method leaves argv[0] null.
    QVariant returned = hasReturn && !returnsVariant ? QVariant(returnType) : QVariant();
    if (hasReturn)
        argv[0] = returnsVariant ? static_cast<void*>(&returned) : returned.data();

    // The raw meta-call does no type checking, which is why every argument was converted to its
    // parameter's exact type above; the result's status stays Ok.
    QMetaObject::metacall(object, QMetaObject::InvokeMetaMethod, method.methodIndex(), argv.data());
    Result r;
    r.value = returned;
    return r;
}

} // namespace

bool convertArgument(QVariant& value, QMetaType target)
{
    // An invalid (empty) value becomes the target's default value, e.g. 0 for an int.
    if (value.metaType() == target)
        return true;
    if (!value.isValid()) {
        value = QVariant(target);
        return true;
    }
    // For an object-pointer target, a value that yields no QObject and cannot convert to one is
    // refused; a null object is passed on as a null pointer of the target type.
    if (target.flags() & QMetaType::PointerToQObject) {
        QObject* object = value.value<QObject*>();
        if (!object && value.isValid() && !value.canConvert<QObject*>())
            return false;
        value = QVariant(target, &object);
        return true;
    }
    return value.convert(target);
}

Result call(QObject* object, const QString& member, const QVariantList& args)
{
    if (!object)
        return failed(AutomationError(QStringLiteral("Object variable not set."), {}, HResult::Fail));
    const QMetaObject* meta = object->metaObject();
    // The count is clamped so that a huge list cannot overflow int.
    const int arity = int(std::min<qsizetype>(args.size(), std::numeric_limits<int>::max()));
    const int index = args.size() <= MaxArguments ? findMethod(meta, member, arity) : -1;
    if (index >= 0)
        return guarded([&] { return invokeMethod(object, meta->method(index), args); });
    // Reached when there is no exact-arity method, or when there are more than MaxArguments
    // arguments.
    if (const int rest = findParamArrayMethod(meta, member, arity); rest >= 0) {
        const QMetaMethod method = meta->method(rest);
        return guarded([&] { return invokeMethod(object, method, packParamArray(method, args)); });
    }
    if (args.size() > MaxArguments)
        return failed(AutomationError(QStringLiteral("Too many arguments."), {}, HResult::BadParamCount));
    // For example, call(obj, "Name", {"x"}) with no one-argument Name method but a Name property
    // writes the property.
    if (args.isEmpty() && findProperty(meta, member) >= 0)
        return get(object, member);
    if (args.size() == 1 && findProperty(meta, member) >= 0)
        return put(object, member, args.first());
    if (hasMethodNamed(meta, member))
        return failed(AutomationError(QStringLiteral("Wrong number of arguments or invalid property assignment."),
                                      {}, HResult::BadParamCount));
    return missing(object, member);
}

Result get(QObject* object, const QString& property)
{
    if (!object)
        return failed(AutomationError(QStringLiteral("Object variable not set.")));
    const int index = findProperty(object->metaObject(), property);
    if (index < 0) {
        // With no property of the name, a zero-argument method (not a ParamArray one) is read as
        // its return value.
        const int method = findMethod(object->metaObject(), property, 0);
        if (method >= 0)
            return guarded([&] { return invokeMethod(object, object->metaObject()->method(method), {}); });
        return missing(object, property);
    }
    return guarded([&] {
        Result r;
        r.value = object->metaObject()->property(index).read(object);
        return r;
    });
}

Result put(QObject* object, const QString& property, const QVariant& value)
{
    if (!object)
        return failed(AutomationError(QStringLiteral("Object variable not set.")));
    const int index = findProperty(object->metaObject(), property);
    if (index < 0)
        return missing(object, property);
    const QMetaProperty meta = object->metaObject()->property(index);
    // A read-only property fails as HResult::MemberNotFound, not as a missing member.
    if (!meta.isWritable())
        return failed(AutomationError(QStringLiteral("Property '%1' is read-only.").arg(property), {},
                                      HResult::MemberNotFound));
    return guarded([&] {
        QVariant converted = value;
        const QString refusal = integerRefusal(converted, meta.metaType());
        if (!refusal.isEmpty())
            return failed(AutomationError(QStringLiteral("Type mismatch in %1: %2.").arg(property, refusal), {},
                                          HResult::TypeMismatch));
        // A QVariant-typed property takes the value as it stands; any other type must convert,
        // after the range check has passed.
        if (meta.metaType().id() != QMetaType::QVariant && !convertArgument(converted, meta.metaType()))
            return failed(AutomationError(QStringLiteral("Type mismatch."), {}, HResult::TypeMismatch));
        if (!meta.write(object, converted))
            return failed(AutomationError(QStringLiteral("Property '%1' could not be set.").arg(property)));
        return Result{};
    });
}

bool has(const QObject* object, const QString& member)
{
    if (!object)
        return false;
    const QMetaObject* meta = object->metaObject();
    // True for any property or method of the name in any letter case, whatever its arity or
    // access.
    return findProperty(meta, member) >= 0 || hasMethodNamed(meta, member);
}

} // namespace MemberCall

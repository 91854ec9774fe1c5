/*
 * Keeps a fit's four parameter arrays and stores them in a property bag with one key per parameter
 * and array. The number of parameters comes from the labels alone. Reading rebuilds all four
 * arrays as lists of equal length, filling each missing key with its default.
 */
#include "ZelvanFit.h"

#include "AutomationError.h"
#include "PropertyBag.h"

#include <limits>

using namespace BagValue;

namespace {

// Element i of a stored array, or nothing when the array is shorter or is none.
QVariant elementOf(const QVariant& array, qsizetype i)
{
    // An array that was never set, or is no list, gives an invalid value, which writeBag's put
    // then skips.
    if (array.metaType().id() != QMetaType::QVariantList)
        return {};
    const QVariantList list = array.toList();
    return i < list.size() ? list[i] : QVariant();
}

// A number as the double the stored form keeps; other values as they are.
QVariant asDouble(const QVariant& value)
{
    bool ok = false;
    // A string stays as it is (ok stays false) rather than being read as a number. An int 3
    // becomes 3.0, and an invalid value stays invalid.
    const double number = value.metaType().id() == QMetaType::QString ? 0 : value.toDouble(&ok);
    return ok ? QVariant(number) : value;
}

QString key(const char* word, qsizetype i) { return QString::fromLatin1(word) + QString::number(i); }

} // namespace

void ZelvanFit::putArray(QVariant& field, const QVariant& value)
{
    // A string list becomes a list of its strings. Any other value leaves the field as it was.
    if (value.metaType().id() == QMetaType::QVariantList)
        field = value;
    else if (value.metaType().id() == QMetaType::QStringList) {
        QVariantList list;
        for (const QString& text : value.toStringList())
            list.append(text);
        field = list;
    }
}

void ZelvanFit::writeBag(PropertyBag& bag) const
{
    const qsizetype count = m_labels.metaType().id() == QMetaType::QVariantList ? m_labels.toList().size() : 0;
    // readBag refuses a last index above the qint16 maximum, so writing one is refused here
    // instead. For example, 32,769 labels give index 32,768.
    if (count - 1 > std::numeric_limits<qint16>::max())
        throw AutomationError(QStringLiteral("The fit has too many parameters to be saved."), ProgId);
    bag.write(QStringLiteral("Name"), m_name, QString());
    bag.write(QStringLiteral("ParamCount"), i32(qint32(count - 1)), i32(0));
    // A missing element (an array shorter than the labels) stays at its default.
    const auto put = [&bag](const QString& name, const QVariant& value, const QVariant& defaultValue) {
        if (value.isValid())
            bag.write(name, value, defaultValue);
    };
    for (qsizetype i = 0; i < count; ++i) {
        put(key("ParamLabel", i), elementOf(m_labels, i), QString());
        put(key("ParamValue", i), asDouble(elementOf(m_values, i)), 0.0);
        put(key("ParamError", i), asDouble(elementOf(m_errors, i)), 0.0);
        put(key("ParamUnits", i), elementOf(m_units, i), QString());
    }
}

void ZelvanFit::readBag(const PropertyBag& bag)
{
    m_name = bag.read(QStringLiteral("Name"), QString()).toString();
    const qint64 last = bag.read(QStringLiteral("ParamCount"), i32(0)).toLongLong();
    // A negative or too large index, including the -1 written for a fit without labels, leaves all
    // four arrays as empty values, as if never set.
    if (last < 0 || last > std::numeric_limits<qint16>::max()) {
        m_labels = m_values = m_errors = m_units = QVariant();
        return;
    }
    QVariantList labels, values, errors, units;
    // Reading indices 0 to last gives last + 1 elements in each list.
    for (qint64 i = 0; i <= last; ++i) {
        labels.append(bag.read(key("ParamLabel", i), QString()));
        values.append(bag.read(key("ParamValue", i), 0.0));
        errors.append(bag.read(key("ParamError", i), 0.0));
        units.append(bag.read(key("ParamUnits", i), QString()));
    }
    m_labels = labels;
    m_values = values;
    m_errors = errors;
    m_units = units;
}

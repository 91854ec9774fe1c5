/*
 * Turns the values that scripts pass into column records, column indices, row numbers and float
 * cells, and raises the tables' automation failures. Numbers follow one path: toNumber maps each
 * automation type code to a double (texts through numberFromText), and then toRowNumber and
 * toFloatCell apply their own range rules. Column specifiers resolve through findTag or an index
 * check, and leave a reason text for ErrorSource::raise when they fail.
 */
#include "TableModel.h"

#include "AutomationTypes.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <limits>

namespace TableModel {

namespace {

QString textAt(const QStringList& list, int i)
{
    // A list shorter than the column count, including the empty list that textList gives for a
    // non-list, fills the remaining columns with "N/A".
    return i < list.size() ? list.at(i) : QStringLiteral("N/A");
}

// A number typed by a user or a script: the user's locale first, then the C locale.
bool numberFromText(const QString& text, double& value)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // The system locale is tried first and then the C locale, so "1.5" still parses where the
    // user's separator is a comma.
    value = QLocale::system().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    return ok;
}

// The value of a variant as a double, as the automation conversion sees it.
bool toNumber(const QVariant& value, double& number)
{
    switch (AutomationTypes::typeCodeOf(value)) {
    case VarType::Empty: number = 0; return true;
    // True becomes -1, the automation Boolean's true value.
    case VarType::Bool: number = value.toBool() ? -1 : 0; return true;
    case VarType::BStr: return numberFromText(value.toString(), number);
    case VarType::Date: number = AutomationTypes::toOleDate(value.toDateTime()); return true;
    // The currency type is a fixed-point integer scaled by 10,000, so a stored 15000 gives 1.5.
    case VarType::Cy: number = double(value.value<Currency>().value) / 10000.0; return true;
    case VarType::Null:
    case VarType::Error:
    case VarType::Dispatch:
    // These types have no numeric value, so every caller treats them as a failed conversion.
    case VarType::Unknown: return false;
    default: {
        bool ok = false;
        number = value.toDouble(&ok);
        return ok;
    }
    }
}

} // namespace

std::vector<Column> buildColumns(int count, const QStringList& tags, const QStringList& prompts,
                                 const QStringList& units, int cellBytes)
{
    std::vector<Column> columns(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Column& c = columns[size_t(i)];
        c.tag = textAt(tags, i);
        c.prompt = textAt(prompts, i);
        c.units = textAt(units, i);
        c.offset = cellBytes * i;
    }
    return columns;
}

bool toList(const QVariant& value, QVariantList& list)
{
    // A text is refused even where QVariant could convert it to a list.
    if (value.metaType().id() == QMetaType::QString || !value.canConvert<QVariantList>())
        return false;
    list = value.value<QVariantList>();
    return true;
}

QStringList textList(const QVariant& list)
{
    if (list.metaType().id() == QMetaType::QStringList)
        return list.toStringList();
    QVariantList values;
    QStringList result;
    if (toList(list, values))
        for (const QVariant& v : values)
            result.append(AutomationTypes::toText(v));
    return result;
}

QStringList texts(const std::vector<Column>& columns, TextKind kind)
{
    QStringList result;
    result.reserve(qsizetype(columns.size()));
    for (const Column& c : columns)
        result.append(kind == TextKind::Tag ? c.tag : kind == TextKind::Prompt ? c.prompt : c.units);
    return result;
}

int findTag(const std::vector<Column>& columns, const QString& tag)
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].tag.compare(tag, Qt::CaseSensitive) == 0)
            return int(i);
    return -1;
}

int resolveColumn(const std::vector<Column>& columns, const QVariant& specifier, const char** reason)
{
    // Only the I2 and I4 codes count as indices, so any other numeric type, a double included, is
    // an invalid specifier. On success *reason is left untouched.
    switch (AutomationTypes::typeCodeOf(specifier)) {
    case VarType::I2:
    case VarType::I4: {
        const qint64 index = specifier.toLongLong();
        if (index < 0 || index >= qint64(columns.size())) {
            *reason = Text::ColumnOutOfBounds;
            return -1;
        }
        return int(index);
    }
    case VarType::BStr: {
        const int index = findTag(columns, specifier.toString());
        if (index < 0)
            *reason = Text::TagNotFound;
        return index;
    }
    default: *reason = Text::InvalidSpecifier; return -1;
    }
}

bool toRowNumber(const QVariant& value, int& row)
{
    double number = 0;
    if (!toNumber(value, number) || !std::isfinite(number))
        return false;
    // For example, 2.5 gives 2 and 3.5 gives 4. The range check comes before the cast because
    // converting an out-of-range double to int is undefined.
    const double rounded = std::nearbyint(number); // ties to even under the default rounding mode
    if (rounded < double(std::numeric_limits<qint32>::min()) || rounded > double(std::numeric_limits<qint32>::max()))
        return false;
    row = int(rounded);
    return true;
}

bool toFloatCell(const QVariant& value, float& cell)
{
    double number = 0;
    if (!toNumber(value, number))
        return false;
    // Only finite values beyond the float range are refused, so 1e39 fails while infinities and
    // NaN are stored as they are.
    if (std::isfinite(number) && std::fabs(number) > double(std::numeric_limits<float>::max()))
        return false;
    cell = float(number);
    return true;
}

std::vector<int> everyNthRow(int startRow, int rowsToSkip, int rowCount)
{
    std::vector<int> rows;
    // The step and the counter are 64-bit, so a rowsToSkip near the int maximum cannot overflow.
    // Start 1, skip 2 and count 8 give step 3 and rows 1, 4 and 7.
    const qint64 step = qint64(rowsToSkip) + 1;
    for (qint64 r = startRow; r < rowCount; r += step)
        rows.push_back(int(r));
    return rows;
}

void ErrorSource::raise(const char* member, const QString& reason, qint32 number) const
{
    // Both raisers throw and never return, so the members' code after a failed check never runs
    // with a bad index.
    throw AutomationError::member(className, QString::fromLatin1(member), reason, progId, number);
}

void ErrorSource::raiseText(const QString& description, qint32 number) const
{
    throw AutomationError(description, progId, number);
}

} // namespace TableModel

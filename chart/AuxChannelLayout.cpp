#include "AuxChannelLayout.h"

namespace AuxChannelLayout {
namespace {

const QString CyclicChargeDischarge = QStringLiteral("QMT450_CYCLICCHARGEDISCHARGE");
const QString ReadVoltage = QStringLiteral("QMT450_READVOLTAGE");
const QString Charge = QStringLiteral("QMT450_CHARGE");
const QString Discharge = QStringLiteral("QMT450_DISCHARGE");
const QString Potentiostatic = QStringLiteral("QMT450_POTENTIOSTATIC");
const QString Galvanostatic = QStringLiteral("QMT450_GALVANOSTATIC");
const QString Polarization = QStringLiteral("QMT450_POLARIZATION");

bool isVoltageFamily(const QString& tag) { return tag == ReadVoltage || tag == Potentiostatic || tag == Galvanostatic; }

// The list index of a column from a first index on: the leading columns as themselves, then one index per
// block of eight. The block bounds are the instrument's and do not move with the leading count; column 26,
// which lies between the third block and the open-ended fourth, counts with the fourth.
int blockIndex(int column, int leading, int first)
{
    if (column >= 0 && column < leading)
        return column + first;
    if (column >= leading && column <= leading + 7)
        return leading + first;
    if (column >= 10 && column <= 17)
        return leading + first + 1;
    if (column >= 18 && column <= 25)
        return leading + first + 2;
    if (column >= 26)
        return leading + first + 3;
    return 0;
}

} // namespace

QStringList axisEntries(const QString& tag)
{
    if (tag == CyclicChargeDischarge)
        return {"Pt", "Time", "Type", "Cycle", "VStart", "VEnd", "Energy"};
    if (tag == ReadVoltage)
        return {"Pt", "Time", "Vf", "Pwr"};
    if (tag == Charge || tag == Discharge)
        return {"Pt", "Time", "Real Time", "Vf", "Pwr", "Energy"};
    if (tag == Potentiostatic || tag == Galvanostatic)
        return {"Pt", "Time", "Vf", "Pwr", "Energy"};
    if (tag == Polarization)
        return {"Pt", "Time", "Im", "Vf", "Pwr", "Energy", "Load Res"};
    return {};
}

QStringList y2Entries(const QString& tag)
{
    QStringList entries = axisEntries(tag);
    if (entries.isEmpty())
        return {};
    // The charge lists name their third entry differently on the Y2 axis.
    if (tag == Charge || tag == Discharge)
        entries[2] = QStringLiteral("Rel Time");
    entries.prepend(QStringLiteral("None"));
    return entries;
}

bool isAuxChannelTable(const QString& tableTag) { return tableTag.contains(QLatin1String("AECURVE")); }

int columnToListIndex(Axis axis, int column, int leading)
{
    if (axis != Axis::Y2)
        return blockIndex(column, leading, 0);
    if (column == -1)
        return 0;
    return blockIndex(column, leading, 1);
}

int listIndexToColumn(const QString& tag, int i, Axis axis, int leading)
{
    if (tag == Polarization) {
        if (axis == Axis::Y2) {
            static constexpr int columns[] = {0, 1, 2, 3, 2, 5, 6, 9};
            return i >= 0 && i <= 7 ? columns[i] : (i < 0 ? i : 0);
        }
        static constexpr int columns[] = {0, 1, 3, 2, 5, 6, 9};
        return i >= 0 && i <= 6 ? columns[i] : (i < 0 ? i : 0);
    }
    if (i <= leading)
        return i;
    if (isVoltageFamily(tag)) {
        if (axis == Axis::Y2)
            return i == 3 ? 2 : i == 4 ? 5 : i == 5 ? 6 : 0;
        return i == 3 ? 5 : i == 4 ? 6 : 0;
    }
    if (axis == Axis::Y2)
        return i == 4 ? 3 : i == 5 ? 6 : i == 6 ? 7 : i == 7 ? 9 : 0;
    return i == 4 ? 6 : i == 5 ? 7 : i == 6 ? 9 : 0;
}

} // namespace AuxChannelLayout

/*
 * Reads and writes the units options in the "Units" section. Load sets all eight fields from
 * stored text with a default for each key. Save writes them back, with the doubles turned into
 * text by StoredText::fromDouble.
 */
#include "OptionsUnits.h"

#include "SettingsSection.h"
#include "StoredText.h"

#include <cstdlib>

namespace {
const QString Section = QStringLiteral("Units");
}

void OptionsUnits::Load()
{
    const SettingsSection s = section(Section);
    m_timeListIndex = s.int16(QStringLiteral("TimeListIndex"), QStringLiteral("0"));
    m_timeUnits = s.text(QStringLiteral("TimeUnits"), QStringLiteral("s"));
    // TimeFactor and CRFactor are read as floating-point numbers, unlike the 16-bit indexes.
    m_timeFactor = s.number(QStringLiteral("TimeFactor"), QStringLiteral("1"));
    m_useTimeUnitsForOCVData = s.boolean(QStringLiteral("UseTimeUnitsForOCVData"), QStringLiteral("0"));
    m_crListIndex = s.int16(QStringLiteral("CRListIndex"), QStringLiteral("0"));
    m_crUnits = s.text(QStringLiteral("CRUnits"), QStringLiteral("mpy"));
    // The default corrosion-rate factor goes with the default units "mpy".
    m_crFactor = s.number(QStringLiteral("CRFactor"), QStringLiteral("128800"));
    // The default is 1, the anodic convention.
    m_currentConvention = s.int16(QStringLiteral("CurrentConvention"), QStringLiteral("1"));
}

void OptionsUnits::Save()
{
    const SettingsSection s = section(Section);
    s.save(QStringLiteral("TimeListIndex"), QString::number(m_timeListIndex));
    s.save(QStringLiteral("TimeUnits"), m_timeUnits);
    s.save(QStringLiteral("TimeFactor"), StoredText::fromDouble(m_timeFactor));
    s.save(QStringLiteral("UseTimeUnitsForOCVData"), StoredText::fromBoolean(m_useTimeUnitsForOCVData));
    s.save(QStringLiteral("CRListIndex"), QString::number(m_crListIndex));
    s.save(QStringLiteral("CRUnits"), m_crUnits);
    s.save(QStringLiteral("CRFactor"), StoredText::fromDouble(m_crFactor));
    // Only the sign is dropped on save: a held -1 is written as "1", and a held 0 stays "0".
    s.save(QStringLiteral("CurrentConvention"), QString::number(std::abs(int(m_currentConvention))));
}

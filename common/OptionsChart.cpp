/*
 * Reads and writes the chart options in the "Chart" section. Load replaces every field from stored
 * text, falling back to the default given with each key, and Save writes them all back.
 */
#include "OptionsChart.h"

#include "SettingsSection.h"
#include "StoredText.h"

namespace {
const QString Section = QStringLiteral("Chart");
}

void OptionsChart::Load()
{
    const SettingsSection s = section(Section);
    // Each default is given as text, in the same form the section stores, and applies when the key
    // is absent.
    m_palette = s.text(QStringLiteral("Palette"), QStringLiteral("Default"));
    m_annotation = s.boolean(QStringLiteral("Annotation"), QStringLiteral("0"));
    m_zeroLine = s.boolean(QStringLiteral("ZeroLine"), QStringLiteral("0"));
    m_allowReversing = s.boolean(QStringLiteral("AllowReversing"), QStringLiteral("1"));
    m_displayPointInformation = s.boolean(QStringLiteral("DisplayPointInformation"), QStringLiteral("0"));
    m_alternateIV = s.boolean(QStringLiteral("AlternateIV"), QStringLiteral("0"));
    m_legend = s.boolean(QStringLiteral("Legend"), QStringLiteral("1"));
    m_useNiceNumbers = s.boolean(QStringLiteral("UseNiceNumbers"), QStringLiteral("1"));
    m_vsEref = s.boolean(QStringLiteral("VsEref"), QStringLiteral("True"));
    // QString::number turns 0xFF0000 into "16711680"; in the 0x00BBGGRR form that is full blue
    // with no green or red.
    m_selectCurveColor = s.int32(QStringLiteral("SelectCurveColor"), QString::number(0xFF0000));
    m_selectRegionColor = s.int32(QStringLiteral("SelectRegionColor"), QString::number(0xC0FFFF));
    // MaxIntervals is read as a 16-bit value, matching the qint16 field and the range its setter
    // checks.
    m_maxIntervals = s.int16(QStringLiteral("MaxIntervals"), QStringLiteral("5"));
}

void OptionsChart::Save()
{
    using StoredText::fromBoolean;
    const SettingsSection s = section(Section);
    s.save(QStringLiteral("Palette"), m_palette);
    s.save(QStringLiteral("Annotation"), fromBoolean(m_annotation));
    // Keys are written in a different order than Load reads them; each key is independent, so the
    // order does not matter.
    s.save(QStringLiteral("UseNiceNumbers"), fromBoolean(m_useNiceNumbers));
    s.save(QStringLiteral("ZeroLine"), fromBoolean(m_zeroLine));
    s.save(QStringLiteral("AlternateIV"), fromBoolean(m_alternateIV));
    s.save(QStringLiteral("VsEref"), fromBoolean(m_vsEref));
    s.save(QStringLiteral("AllowReversing"), fromBoolean(m_allowReversing));
    s.save(QStringLiteral("DisplayPointInformation"), fromBoolean(m_displayPointInformation));
    s.save(QStringLiteral("Legend"), fromBoolean(m_legend));
    // Colours are written as plain decimal numbers, the same form as their Load defaults.
    s.save(QStringLiteral("SelectCurveColor"), QString::number(m_selectCurveColor));
    s.save(QStringLiteral("SelectRegionColor"), QString::number(m_selectRegionColor));
    s.save(QStringLiteral("MaxIntervals"), QString::number(m_maxIntervals));
}

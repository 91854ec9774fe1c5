/*
 * Implements the font options shared by the report and the grid. The constructor's section, prefix
 * and default name decide which keys Load and Save use. The size stays as text from Load through
 * Save, so Save writes back the exact text that was read. The loadMore and saveMore hooks run
 * after the four font values so that subclasses can add their own keys.
 */
#include "OptionsFont.h"

#include "AutomationError.h"
#include "SettingsSection.h"
#include "StoredText.h"

#include <cstdlib>

namespace {
const QString DefaultSize = QStringLiteral("8");
}

OptionsFont::OptionsFont(QString section, QString prefix, QString defaultName, QObject* parent)
    : OptionsGroup(parent), m_section(std::move(section)), m_prefix(std::move(prefix)),
      m_defaultName(std::move(defaultName))
{
}

int OptionsFont::FontSize() const
{
    // The text is converted on each call, so text that does not fit 16 bits raises the
    // type-mismatch error here rather than when it was stored.
    const std::optional<qint16> size = StoredText::toInt16(m_fontSize);
    if (!size)
        throw AutomationError(QStringLiteral("Type mismatch"), QStringLiteral("ZelvanOrvalis"), 13);
    return *size;
}

void OptionsFont::setFontSize(int v)
{
    // Checked before the range check, so 0 raises -1 while 40000 raises the overflow error (6).
    if (v == 0)
        throw AutomationError(QStringLiteral("Font Size must be greater than 0."), QStringLiteral("Property Let FontSize"), -1);
    // A negative size is stored as its absolute value: -12 is held as "12".
    m_fontSize = QString::number(std::abs(int(checkedInt16(v))));
}

void OptionsFont::Load()
{
    const SettingsSection s = section(m_section);
    m_fontName = s.text(m_prefix + QStringLiteral("FontName"), m_defaultName);
    // The size stays text; one that is no number is replaced here, so that a later get cannot fail.
    const QString sizeKey = m_prefix + QStringLiteral("FontSize");
    const QString size = s.text(sizeKey, DefaultSize);
    // Text that is a valid 16-bit number is kept as read. Otherwise the value int16 reads for the
    // same key is stored, so FontSize can still convert it.
    m_fontSize = StoredText::toInt16(size) ? size : QString::number(s.int16(sizeKey, DefaultSize));
    m_fontBold = s.boolean(m_prefix + QStringLiteral("FontBold"), QStringLiteral("0"));
    m_fontItalic = s.boolean(m_prefix + QStringLiteral("FontItalic"), QStringLiteral("0"));
    // Runs last, after the shared font values are set.
    loadMore(s);
}

void OptionsFont::Save()
{
    const SettingsSection s = section(m_section);
    s.save(m_prefix + QStringLiteral("FontName"), m_fontName);
    s.save(m_prefix + QStringLiteral("FontSize"), m_fontSize);
    s.save(m_prefix + QStringLiteral("FontBold"), StoredText::fromBoolean(m_fontBold));
    s.save(m_prefix + QStringLiteral("FontItalic"), StoredText::fromBoolean(m_fontItalic));
    saveMore(s);
}

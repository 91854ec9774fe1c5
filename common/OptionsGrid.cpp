/*
 * Sets the grid's font section and prefix, both "Grid", with "Arial" as its default font, and adds
 * one flag through the base class hooks.
 */
#include "OptionsGrid.h"

#include "SettingsSection.h"
#include "StoredText.h"

OptionsGrid::OptionsGrid(QObject* parent)
    : OptionsFont(QStringLiteral("Grid"), QStringLiteral("Grid"), QStringLiteral("Arial"), parent)
{
}

void OptionsGrid::loadMore(const SettingsSection& s)
{
    // The key has no prefix, so it is "DisplayDataGrid" in section "Grid", not
    // "GridDisplayDataGrid".
    m_displayDataGrid = s.boolean(QStringLiteral("DisplayDataGrid"), QStringLiteral("0"));
}

void OptionsGrid::saveMore(const SettingsSection& s)
{
    s.save(QStringLiteral("DisplayDataGrid"), StoredText::fromBoolean(m_displayDataGrid));
}

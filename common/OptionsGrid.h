/*
 * Adds the grid display flag to the shared font options. Load and Save handle that flag through
 * the hooks.
 */
#pragma once
#include "OptionsFont.h"

// The data grid's font, section "Grid".
class OptionsGrid : public OptionsFont
{
    Q_OBJECT
    Q_PROPERTY(bool DisplayDataGrid READ DisplayDataGrid WRITE setDisplayDataGrid)
public:
    // Fixes the section, prefix and default font; callers choose only the parent.
    explicit OptionsGrid(QObject* parent = nullptr);

    bool DisplayDataGrid() const { return m_displayDataGrid; }
    void setDisplayDataGrid(bool v) { m_displayDataGrid = v; }

protected:
    // Called by OptionsFont::Load after the font values.
    void loadMore(const SettingsSection& s) override;
    void saveMore(const SettingsSection& s) override;

private:
    bool m_displayDataGrid = false;
};

#pragma once
#include <QObject>

class OptionsChart;
class OptionsGeneral;
class OptionsPrinting;
class OptionsGrid;
class OptionsUnits;

// The program's options: five groups, created with the object and handed out as the same instances on
// every request. Scripts reach it as Application.Options. Nothing is loaded or saved on its own.
class ZelvanOptions : public QObject
{
    Q_OBJECT
public:
    explicit ZelvanOptions(QObject* parent = nullptr);

    Q_INVOKABLE OptionsChart* Chart() const { return m_chart; }
    Q_INVOKABLE OptionsGeneral* General() const { return m_general; }
    Q_INVOKABLE OptionsPrinting* Printing() const { return m_printing; }
    Q_INVOKABLE OptionsGrid* Grid() const { return m_grid; }
    Q_INVOKABLE OptionsUnits* Units() const { return m_units; }

    // Start-up: every group in the order chart, general, grid, printing, units.
    void LoadAll();
    // Saves chart, general, grid, printing and units in this order; each group is tried even when an
    // earlier one failed. False when any failed.
    bool SaveAll();

private:
    OptionsChart* m_chart;
    OptionsGeneral* m_general;
    OptionsPrinting* m_printing;
    OptionsGrid* m_grid;
    OptionsUnits* m_units;
};

// Registers ZelvanOptions and the five group classes as creatable automation classes ("ZelvanOrvalis.<class>").
// Also done when the library loads; calling it again changes nothing.
void registerOptionsClasses();

/*
 * Holds the unit choices and the current sign convention. Fields are 0 or empty until Load fills
 * them with the section's defaults, such as a time factor of 1. The two list indexes have no
 * property setter, so scripts can read them but only C++ code changes them. Every 16-bit setter
 * goes through checkedInt16.
 */
#pragma once
#include "OptionsGroup.h"

// Time and corrosion-rate units and the sign convention of current, section "Units". The two list
// indexes are read-only to scripts; the program sets them through setTimeListIndex and setCRListIndex.
class OptionsUnits : public OptionsGroup
{
    Q_OBJECT
    Q_PROPERTY(int TimeListIndex READ TimeListIndex)
    Q_PROPERTY(QString TimeUnits READ TimeUnits WRITE setTimeUnits)
    Q_PROPERTY(double TimeFactor READ TimeFactor WRITE setTimeFactor)
    Q_PROPERTY(int CRListIndex READ CRListIndex)
    Q_PROPERTY(QString CRUnits READ CRUnits WRITE setCRUnits)
    Q_PROPERTY(double CRFactor READ CRFactor WRITE setCRFactor)
    Q_PROPERTY(bool UseTimeUnitsForOCVData READ UseTimeUnitsForOCVData WRITE setUseTimeUnitsForOCVData)
    Q_PROPERTY(int CurrentConvention READ CurrentConvention WRITE setCurrentConvention)
public:
    using OptionsGroup::OptionsGroup;

    // Corrosion-rate units behind CRListIndex.
    enum CRUnit { MilsPerYear = 0, MmPerYear = 1, MicronsPerYear = 2, Custom = 3 };

    void Load() override;
    void Save() override;

    int TimeListIndex() const { return m_timeListIndex; }
    // Not exposed to scripts; a value outside 16 bits raises the overflow error (6).
    void setTimeListIndex(int v) { m_timeListIndex = checkedInt16(v); }
    QString TimeUnits() const { return m_timeUnits; }
    void setTimeUnits(const QString& v) { m_timeUnits = v; }
    double TimeFactor() const { return m_timeFactor; }
    void setTimeFactor(double v) { m_timeFactor = v; }
    int CRListIndex() const { return m_crListIndex; }
    // Not exposed to scripts; its value is expected to be one of the CRUnit values, but that is
    // not checked.
    void setCRListIndex(int v) { m_crListIndex = checkedInt16(v); }
    QString CRUnits() const { return m_crUnits; }
    void setCRUnits(const QString& v) { m_crUnits = v; }
    double CRFactor() const { return m_crFactor; }
    void setCRFactor(double v) { m_crFactor = v; }
    bool UseTimeUnitsForOCVData() const { return m_useTimeUnitsForOCVData; }
    void setUseTimeUnitsForOCVData(bool v) { m_useTimeUnitsForOCVData = v; }
    // 1: a positive current is anodic (oxidation); 0: cathodic (reduction).
    int CurrentConvention() const { return m_currentConvention; }
    // Only the 16-bit range is checked, so -1 is accepted and is later saved as 1.
    void setCurrentConvention(int v) { m_currentConvention = checkedInt16(v); }

private:
    qint16 m_timeListIndex = 0;
    QString m_timeUnits;
    // Stays 0, not Load's default of 1, until Load runs.
    double m_timeFactor = 0;
    qint16 m_crListIndex = 0;
    QString m_crUnits;
    double m_crFactor = 0;
    bool m_useTimeUnitsForOCVData = false;
    // Stays 0 until Load, while Load's default is 1.
    qint16 m_currentConvention = 0;
};

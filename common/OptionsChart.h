/*
 * Holds the chart options that scripts reach as properties. Every field starts at false, 0 or
 * empty until Load fills it from the "Chart" section with that section's own defaults, so a fresh
 * object does not show those defaults. Setters only change memory; nothing reaches the store until
 * Save.
 */
#pragma once
#include "OptionsGroup.h"

// Chart options, section "Chart". Colours are 0x00BBGGRR.
class OptionsChart : public OptionsGroup
{
    Q_OBJECT
    Q_PROPERTY(QString Palette READ Palette WRITE setPalette)
    Q_PROPERTY(bool Annotation READ Annotation WRITE setAnnotation)
    Q_PROPERTY(bool UseNiceNumbers READ UseNiceNumbers WRITE setUseNiceNumbers)
    Q_PROPERTY(bool ZeroLine READ ZeroLine WRITE setZeroLine)
    Q_PROPERTY(bool AlternateIV READ AlternateIV WRITE setAlternateIV)
    Q_PROPERTY(bool VsEref READ VsEref WRITE setVsEref)
    Q_PROPERTY(bool AllowReversing READ AllowReversing WRITE setAllowReversing)
    Q_PROPERTY(bool DisplayPointInformation READ DisplayPointInformation WRITE setDisplayPointInformation)
    Q_PROPERTY(bool Legend READ Legend WRITE setLegend)
    Q_PROPERTY(int SelectRegionColor READ SelectRegionColor WRITE setSelectRegionColor)
    Q_PROPERTY(int MaxIntervals READ MaxIntervals WRITE setMaxIntervals)
    Q_PROPERTY(int SelectCurveColor READ SelectCurveColor WRITE setSelectCurveColor)
public:
    using OptionsGroup::OptionsGroup;

    // Overwrites every field, including changes not yet saved.
    void Load() override;
    // Writes every field, including ones never changed since Load.
    void Save() override;

    QString Palette() const { return m_palette; }
    void setPalette(const QString& v) { m_palette = v; }
    bool Annotation() const { return m_annotation; }
    void setAnnotation(bool v) { m_annotation = v; }
    bool UseNiceNumbers() const { return m_useNiceNumbers; }
    void setUseNiceNumbers(bool v) { m_useNiceNumbers = v; }
    bool ZeroLine() const { return m_zeroLine; }
    void setZeroLine(bool v) { m_zeroLine = v; }
    bool AlternateIV() const { return m_alternateIV; }
    void setAlternateIV(bool v) { m_alternateIV = v; }
    bool VsEref() const { return m_vsEref; }
    void setVsEref(bool v) { m_vsEref = v; }
    bool AllowReversing() const { return m_allowReversing; }
    void setAllowReversing(bool v) { m_allowReversing = v; }
    bool DisplayPointInformation() const { return m_displayPointInformation; }
    void setDisplayPointInformation(bool v) { m_displayPointInformation = v; }
    bool Legend() const { return m_legend; }
    void setLegend(bool v) { m_legend = v; }
    int SelectRegionColor() const { return m_selectRegionColor; }
    void setSelectRegionColor(int v) { m_selectRegionColor = v; }
    int MaxIntervals() const { return m_maxIntervals; }
    // The only setter that validates: a value outside -32768..32767 raises the overflow error (6)
    // and leaves the stored value unchanged.
    void setMaxIntervals(int v) { m_maxIntervals = checkedInt16(v); }
    int SelectCurveColor() const { return m_selectCurveColor; }
    void setSelectCurveColor(int v) { m_selectCurveColor = v; }

private:
    QString m_palette;
    bool m_annotation = false;
    bool m_useNiceNumbers = false;
    bool m_zeroLine = false;
    bool m_alternateIV = false;
    bool m_vsEref = false;
    bool m_allowReversing = false;
    bool m_displayPointInformation = false;
    bool m_legend = false;
    // The colour is stored whole in an int, in the 0x00BBGGRR form, and is not checked.
    qint32 m_selectRegionColor = 0;
    // Widened to int by its getter and narrowed only after checkedInt16 has accepted the value.
    qint16 m_maxIntervals = 0;
    qint32 m_selectCurveColor = 0;
};

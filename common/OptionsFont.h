#pragma once
#include "OptionsGroup.h"

// The font options that the report and the data grid share. The size is held as text and converted
// each time it is asked for.
class OptionsFont : public OptionsGroup
{
    Q_OBJECT
    Q_PROPERTY(QString FontName READ FontName WRITE setFontName)
    Q_PROPERTY(int FontSize READ FontSize WRITE setFontSize)
    Q_PROPERTY(bool FontBold READ FontBold WRITE setFontBold)
    Q_PROPERTY(bool FontItalic READ FontItalic WRITE setFontItalic)
public:
    void Load() override;
    void Save() override;

    QString FontName() const { return m_fontName; }
    void setFontName(const QString& v) { m_fontName = v; }
    // Raises the type-mismatch error (13) when the held text is no 16-bit number.
    int FontSize() const;
    // 0 raises "Font Size must be greater than 0." (-1); any other size is held as its absolute value.
    void setFontSize(int v);
    bool FontBold() const { return m_fontBold; }
    void setFontBold(bool v) { m_fontBold = v; }
    bool FontItalic() const { return m_fontItalic; }
    void setFontItalic(bool v) { m_fontItalic = v; }

protected:
    // section: the settings section; prefix: the value names' prefix ("Report", "Grid").
    OptionsFont(QString section, QString prefix, QString defaultName, QObject* parent);
    virtual void loadMore(const SettingsSection&) {}
    virtual void saveMore(const SettingsSection&) {}

private:
    QString m_section;
    QString m_prefix;
    QString m_defaultName;
    QString m_fontName;
    QString m_fontSize;
    bool m_fontBold = false;
    bool m_fontItalic = false;
};

#pragma once
#include <QString>

class QHBoxLayout;
class QWidget;
class StatusCaption;
class StatusPanelRow;

// One named panel of the status bar: a caption, a width in pixels and optionally a widget shown in place of the
// caption (a progress bar). A panel of width 0 or less is as wide as its caption; a spring panel keeps at least
// its width and takes the room the other panels leave. A caption wider than its panel wraps onto further lines, up
// to the panel's most lines (1 unless set), the bar growing to show them; what still does not fit ends in "…" and
// the whole caption becomes the panel's tool tip and shows, wrapped, in a box above the bar when the caption is
// clicked. Where the bar is too narrow for every panel, panels give way (see StatusPanelRow): a panel is never
// drawn narrower than its width, nor over another.
class StatusPanel
{
public:
    QString name() const { return m_name; }
    QString caption() const;
    void setCaption(const QString& caption);
    int width() const { return m_width; }
    void setWidth(int pixels);
    bool isSpring() const { return m_spring; }
    void setSpring(bool spring);
    // Whether the program shows the panel (it may still give way to the others where the bar is too narrow).
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    // Where the bar is too narrow for every panel, panels of lower importance give way first (0 unless set).
    int importance() const { return m_importance; }
    void setImportance(int importance);
    void hostWidget(QWidget* widget);
    QWidget* widget() const { return m_frame; }
    // The most lines the caption wraps onto (at least 1).
    void setMaxLines(int lines);
    // True while the caption does not fit its panel and is shown cut short.
    bool isCaptionElided() const;

private:
    friend class BandHost;
    friend class StatusPanelRow;
    StatusPanel(const QString& name, QWidget* frame);
    void applySize();
    // The panel's row decides again which panels it shows.
    void refit();
    // The width the panel takes when shown (a spring: its least width).
    int neededWidth() const;
    // No caption and no hosted widget: the panel shows nothing.
    bool showsNothing() const;

    QString m_name;
    QWidget* m_frame;
    StatusCaption* m_label;
    QHBoxLayout* m_layout;
    StatusPanelRow* m_row = nullptr;
    int m_width = 0;
    int m_importance = 0;
    bool m_spring = false;
    bool m_visible = true;
    bool m_hosts = false;
};

#pragma once
#include <QString>

class QHBoxLayout;
class QWidget;
class StatusCaption;

// One named panel of the status bar: a caption, a width in pixels and optionally a widget shown in place of the
// caption (a progress bar). A panel of width 0 or less is as wide as its caption; a spring panel keeps at least
// its width and takes the room the other panels leave. A caption wider than its panel wraps onto further lines, up
// to the panel's most lines (1 unless set), the bar growing to show them; what still does not fit ends in "…" and
// the whole caption becomes the panel's tool tip and shows, wrapped, in a box above the bar when the caption is
// clicked.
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
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    void hostWidget(QWidget* widget);
    QWidget* widget() const { return m_frame; }
    // The most lines the caption wraps onto (at least 1).
    void setMaxLines(int lines);
    // True while the caption does not fit its panel and is shown cut short.
    bool isCaptionElided() const;

private:
    friend class BandHost;
    StatusPanel(const QString& name, QWidget* frame);
    void applySize();

    QString m_name;
    QWidget* m_frame;
    StatusCaption* m_label;
    QHBoxLayout* m_layout;
    int m_width = 0;
    bool m_spring = false;
    bool m_visible = true;
};

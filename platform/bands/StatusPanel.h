#pragma once
#include <QString>

class QHBoxLayout;
class QLabel;
class QWidget;

// One named panel of the status bar: a caption, a width in pixels (0 or less: takes the spare room) and
// optionally a widget shown in place of the caption (a progress bar).
class StatusPanel
{
public:
    QString name() const { return m_name; }
    QString caption() const;
    void setCaption(const QString& caption);
    int width() const { return m_width; }
    void setWidth(int pixels);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    void hostWidget(QWidget* widget);
    QWidget* widget() const { return m_frame; }

private:
    friend class BandHost;
    StatusPanel(const QString& name, QWidget* frame);

    QString m_name;
    QWidget* m_frame;
    QLabel* m_label;
    QHBoxLayout* m_layout;
    int m_width = 0;
    bool m_visible = true;
};

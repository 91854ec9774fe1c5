#pragma once
#include <QColor>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QVariant>

class QAction;
class QWidget;
class Band;
class BandHost;

// One tool of a band host: a menu item, a button, a separator, a drop-down that opens another band, or a
// panel that shows a widget inside a dock band. A tool lives once in its host and may stand in several
// bands; its caption, tip, state and picture are the same wherever it stands.
class BandTool
{
public:
    enum class Kind { Button, Separator, HostsWidget };

    int id() const { return m_id; }
    QString name() const { return m_name; }
    Kind kind() const { return m_kind; }
    void setKind(Kind kind);

    QString caption() const;
    void setCaption(const QString& caption);
    QString toolTip() const;
    void setToolTip(const QString& tip);
    bool isEnabled() const;
    void setEnabled(bool enabled);
    bool isChecked() const;
    void setChecked(bool checked); // makes the tool checkable
    bool isVisible() const;
    void setVisible(bool visible);

    QString category() const { return m_category; }
    void setCategory(const QString& category) { m_category = category; }
    // The value a caller stores with the tool (the recent-file number of a menu entry, say).
    QVariant tag() const { return m_tag; }
    void setTag(const QVariant& tag) { m_tag = tag; }
    int helpId() const { return m_helpId; }
    void setHelpId(int helpId) { m_helpId = helpId; }
    void setShortcut(const QString& portableText);

    // The popup band a drop-down tool opens (null: none).
    Band* subBand() const { return m_subBand; }
    void setSubBand(Band* popup);

    // The widget a dock band shows when this tool stands in it.
    QWidget* hostedWidget() const { return m_hosted; }
    void setHostedWidget(QWidget* widget);

    // Pictures by index; pixels of the mask colour become transparent. Picture 0 is the tool's icon.
    void setPicture(int index, const QPixmap& picture, const QColor& mask);
    QPixmap picture(int index = 0) const { return m_pictures.value(index); }

    QAction* action() const { return m_action; }
    BandHost* host() const { return m_host; }

private:
    friend class BandHost;
    BandTool(BandHost* host, int id, const QString& name, QAction* action);

    BandHost* m_host;
    int m_id;
    QString m_name;
    QAction* m_action;
    Kind m_kind = Kind::Button;
    QString m_category;
    QVariant m_tag;
    int m_helpId = 0;
    Band* m_subBand = nullptr;
    QWidget* m_hosted = nullptr;
    QMap<int, QPixmap> m_pictures;
};

/*
 * Keeps a tool's state, most of it in its QAction, so every band showing that action shows the
 * same caption, tip, checked state and icon. A change of kind or hosted widget is reported to the
 * host, which rebuilds the dock bands holding the tool.
 */
#include "BandTool.h"

#include "BandHost.h"

#include <QAction>
#include <QBitmap>
#include <QKeySequence>
#include <QMenu>

BandTool::BandTool(BandHost* host, int id, const QString& name, QAction* action)
    : m_host(host), m_id(id), m_name(name), m_action(action)
{
}

void BandTool::setKind(Kind kind)
{
    m_kind = kind;
    m_action->setSeparator(kind == Kind::Separator);
    m_host->toolChanged(this);
}

QString BandTool::caption() const { return m_action->text(); }
void BandTool::setCaption(const QString& caption) { m_action->setText(caption); }

// QAction makes up a tip from the caption when none is set; the tool reports only the tip it was given.
QString BandTool::toolTip() const { return m_action->property("bandToolTip").toString(); }
void BandTool::setToolTip(const QString& tip)
{
    // The tip is also kept in a property, so toolTip() gives empty when none was set.
    m_action->setProperty("bandToolTip", tip);
    m_action->setToolTip(tip);
}

bool BandTool::isEnabled() const { return m_action->isEnabled(); }
void BandTool::setEnabled(bool enabled) { m_action->setEnabled(enabled); }
bool BandTool::isChecked() const { return m_action->isChecked(); }
void BandTool::setChecked(bool checked)
{
    // QAction ignores setChecked on an action that is not checkable.
    m_action->setCheckable(true);
    m_action->setChecked(checked);
}
bool BandTool::isVisible() const { return m_action->isVisible(); }
void BandTool::setVisible(bool visible) { m_action->setVisible(visible); }

void BandTool::setShortcut(const QString& portableText)
{
    // Portable text such as "Ctrl+S" reads the same in every locale.
    m_action->setShortcut(QKeySequence(portableText, QKeySequence::PortableText));
}

void BandTool::setSubBand(Band* popup)
{
    m_subBand = popup;
    m_action->setMenu(popup ? popup->menu() : nullptr);
}

void BandTool::setHostedWidget(QWidget* widget)
{
    m_hosted = widget;
    // A null widget leaves the kind as it was.
    if (widget)
        m_kind = Kind::HostsWidget;
    m_host->toolChanged(this);
}

void BandTool::setPicture(int index, const QPixmap& picture, const QColor& mask)
{
    QPixmap p = picture;
    if (!p.isNull() && mask.isValid())
        p.setMask(p.createMaskFromColor(mask, Qt::MaskInColor));
    m_pictures[index] = p;
    // Only picture 0 becomes the icon; other indexes are only kept for picture().
    if (index == 0)
        m_action->setIcon(QIcon(p));
}

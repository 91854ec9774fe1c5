/*
 * Implements the curve selector's state and its carrying to the chart. Every put stores a value
 * and calls Refresh, which does nothing until Init has bound the chart and docked the panel. From
 * then on Refresh sets the panel's labels and controls from the style bits, forces the selector
 * hidden while it is disabled, and passes the enabled and shown states to button 101 of bar 101
 * and to the docked band. The state goes to and from a property bag, and reading goes through the
 * puts, so each value read refreshes at once.
 */
#include "ZelvanCurveSelector.h"

#include "Band.h"
#include "ChartControlLink.h"
#include "ChartSidePanels.h"
#include "PropertyBag.h"
#include "ZelvanChart.h"
#include "frmCurveSelector.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>

using namespace BagValue;

namespace {

const QString BandName = QStringLiteral("CurveSelector");

// A value of the bag under a key matched without regard to letter case.
QVariant readAnyCase(const PropertyBag& bag, const QString& key, const QVariant& defaultValue)
{
    for (const QString& name : bag.names())
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return bag.read(name, defaultValue);
    return defaultValue;
}

void showControl(QWidget* control, bool shown, bool enabled)
{
    control->setVisible(shown);
    control->setEnabled(enabled);
}

} // namespace

ZelvanCurveSelector::ZelvanCurveSelector(QObject* parent) : QObject(parent)
{
    // The panel is a widget: a program without widgets (a command-line tool) has a selector without panel.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        m_form = new frmCurveSelector(*this);
}

// m_form is a QPointer, so a panel already destroyed elsewhere gives null here, and deleting null
// does nothing.
ZelvanCurveSelector::~ZelvanCurveSelector() { delete m_form.data(); }

void ZelvanCurveSelector::setStyle(int style)
{
    m_style = style;
    Refresh();
}

void ZelvanCurveSelector::setVisible(bool visible)
{
    m_visible = visible;
    Refresh();
}

void ZelvanCurveSelector::setEnabled(bool enabled)
{
    m_enabled = enabled;
    Refresh();
}

void ZelvanCurveSelector::setAEstyle(bool on)
{
    m_aeStyle = on;
    Refresh();
}

void ZelvanCurveSelector::setAEStartCol(int columns)
{
    m_aeStartCol = qint16(columns);
    Refresh();
}

frmCurveSelector* ZelvanCurveSelector::SelectorForm() const { return m_form; }
ZelvanChart* ZelvanCurveSelector::chart() const { return m_chart; }

Band* ZelvanCurveSelector::band() const { return m_chart ? ChartSidePanels::band(*m_chart, BandName) : nullptr; }

void ZelvanCurveSelector::Refresh()
{
    // Puts made before Init, such as those of a bag read early, only store their values.
    if (!m_initialised)
        return;
    if (frmCurveSelector* form = m_form) {
        // hasStyle needs all the given bits: with Style 1 (cssPrimaryVisible alone), the primary
        // combo is shown but cannot be used.
        form->lblPrimary->setVisible(hasStyle(cssPrimaryVisible));
        showControl(form->cmbPrimary, hasStyle(cssPrimaryVisible), hasStyle(cssPrimaryEnabled));
        form->lblTraces->setVisible(hasStyle(cssTracesVisible));
        showControl(form->lstTraces, hasStyle(cssTracesVisible), hasStyle(cssTracesEnabled));
        form->lblXAxis->setVisible(hasStyle(cssXAxisVisible));
        showControl(form->lstXAxis, hasStyle(cssXAxisVisible), hasStyle(cssXAxisEnabled));
        form->lblYAxis->setVisible(hasStyle(cssYAxisVisible));
        showControl(form->lstYAxis, hasStyle(cssYAxisVisible), hasStyle(cssYAxisEnabled));
        form->lblY2Axis->setVisible(hasStyle(cssY2AxisVisible));
        showControl(form->lstY2Axis, hasStyle(cssY2AxisVisible), hasStyle(cssY2AxisEnabled));
    }
    // A disabled selector is never shown. Visible stays false after a later enable until it is set
    // again.
    if (!m_enabled)
        m_visible = false;
    if (!m_chart)
        return;
    // The button is usable while the selector is enabled, and it is checked while the selector is
    // shown.
    m_chart->link().setToolEnabled(SelectionBar, CurveSelectorButton, m_enabled);
    m_chart->link().setToolChecked(SelectionBar, CurveSelectorButton, m_visible);
    // There is no band without a container. Otherwise the layout is recalculated so the side bands
    // take their new space.
    if (Band* docked = band()) {
        docked->setVisible(m_visible);
        ChartSidePanels::recalcLayout(*m_chart);
    }
}

void ZelvanCurveSelector::Init(ZelvanChart* chart)
{
    m_chart = chart;
    // Docking needs both a chart and a panel, and a program without widgets has no panel.
    if (chart && m_form)
        ChartSidePanels::dock(*chart, BandName, QStringLiteral("Curve Selector"), m_form);
    // The flag is raised before Refresh so that this first Refresh carries the state.
    m_initialised = true;
    Refresh();
}

void ZelvanCurveSelector::TraceAdded(ZelvanTrace* trace)
{
    if (m_form)
        m_form->TraceAdded(trace);
}

void ZelvanCurveSelector::writeBag(PropertyBag& bag) const
{
    bag.write(QStringLiteral("Visible"), m_visible, false);
    bag.write(QStringLiteral("Enabled"), m_enabled, true);
    // Written also when 0: a bag without the key comes from a chart stored before the selector kept a style,
    // and such a chart keeps the full style.
    bag.write(QStringLiteral("Style"), i32(m_style));
    bag.write(QStringLiteral("AeStyle"), m_aeStyle, false);
    bag.write(QStringLiteral("AEStartCol"), i16(m_aeStartCol), i16(0));
}

void ZelvanCurveSelector::readBag(const PropertyBag& bag)
{
    // The order matters. Enabled is read after Visible, so when a stored false Enabled is read
    // after Init, it clears the Visible just read. A bag without "Style" gets the full style 2047.
    setVisible(readAnyCase(bag, QStringLiteral("Visible"), false).toBool());
    setEnabled(readAnyCase(bag, QStringLiteral("Enabled"), true).toBool());
    setStyle(readAnyCase(bag, QStringLiteral("Style"), i32(cssDefault)).toInt());
    setAEstyle(readAnyCase(bag, QStringLiteral("AEStyle"), false).toBool());
    setAEStartCol(readAnyCase(bag, QStringLiteral("AEStartCol"), i16(0)).toInt());
}

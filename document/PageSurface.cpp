/*
 * Keeps a document window's tabs, numbered from 1 over Qt's 0-based indices, and the controls
 * added at run time. Each control is held twice through QPointer: in a list in creation order and
 * in a hash by case-folded name. A control deleted elsewhere therefore turns into a null entry,
 * not a dangling pointer. addControl, removeControl and removeRuntimeControls keep the list and
 * the hash in step.
 */
#include "PageSurface.h"

#include "AutomationError.h"
#include "ClassRegistry.h"
#include "DocumentHost.h"

#include <memory>

PageSurface::PageSurface(QWidget* parent) : QTabWidget(parent)
{
    // Tab 1 exists from construction, so the first page has a panel before anything is shown.
    appendTab(QString());
}

int PageSurface::appendTab(const QString& caption)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("QuarroPagePanel"));
    // addTab returns a 0-based index, and adding 1 turns it into the tab's number.
    return addTab(panel, caption) + 1;
}

void PageSurface::removeTabNumber(int number)
{
    // Out-of-range numbers are ignored, and the last remaining tab is never removed.
    if (number < 1 || number > count() || count() == 1)
        return;
    QWidget* panel = widget(number - 1);
    removeTab(number - 1);
    // removeTab only takes the page out of the tab widget, so the panel and every control on it
    // are deleted here.
    delete panel;
}

void PageSurface::setTabCaption(int number, const QString& caption)
{
    if (number >= 1 && number <= count())
        setTabText(number - 1, caption);
}

QWidget* PageSurface::panel(int number) const
{
    return number >= 1 && number <= count() ? widget(number - 1) : nullptr;
}

void PageSurface::selectTab(int number)
{
    if (number >= 1 && number <= count())
        setCurrentIndex(number - 1);
}

QWidget* PageSurface::findControl(const QString& name) const
{
    const QPointer<QWidget> control = m_byName.value(name.toCaseFolded());
    // The name is checked again because a control renamed after it was added still sits in the
    // hash under its old name, and it must not be found by that name.
    if (control && control->objectName().compare(name, Qt::CaseInsensitive) == 0)
        return control;
    return nullptr;
}

QWidget* PageSurface::addControl(const QString& progId, const QString& name, QWidget* container)
{
    // The name is checked before anything is created, so a clash leaves no stray object behind.
    if (findControl(name))
        throw AutomationError(QStringLiteral("There is already a control with the name '%1'.").arg(name),
                              QStringLiteral("Controls.Add"), DocumentHost::NameInUse);
    // The unique_ptr deletes a created object that is not a widget; release hands a widget over to
    // its Qt parent below.
    std::unique_ptr<QObject> object(ClassRegistry::instance().create(progId));
    auto* control = qobject_cast<QWidget*>(object.get());
    if (!control)
        throw AutomationError(QStringLiteral("'%1' is not a control.").arg(progId), QStringLiteral("Controls.Add"));
    object.release();
    control->setObjectName(name);
    // Without a container, the control goes on the panel of the selected tab.
    control->setParent(container ? container : panel(selectedTab()));
    // Controls deleted elsewhere leave null entries; they are dropped whenever the list has doubled.
    if (m_controls.size() >= 64 && (m_controls.size() & (m_controls.size() - 1)) == 0) {
        m_controls.removeAll(nullptr);
        m_byName.removeIf([](const auto& entry) { return entry.value().isNull(); });
    }
    m_controls.append(control);
    m_byName.insert(name.toCaseFolded(), control);
    return control;
}

bool PageSurface::removeControl(QObject* control)
{
    if (!control)
        return false;
    for (qsizetype i = 0; i < m_controls.size(); ++i) {
        if (m_controls[i] == control) {
            m_controls.removeAt(i);
            // The hash entry is removed under the control's current name, so a control renamed
            // since it was added leaves its old entry behind, and findControl then rejects that
            // entry.
            m_byName.remove(control->objectName().toCaseFolded());
            delete control;
            return true;
        }
    }
    return false;
}

void PageSurface::removeRuntimeControls()
{
    // The list is copied and both containers are emptied before any deletion, so no deletion
    // changes a container while it is being walked; null entries delete nullptr, which does
    // nothing.
    const QList<QPointer<QWidget>> controls = m_controls;
    m_controls.clear();
    m_byName.clear();
    for (const QPointer<QWidget>& control : controls)
        delete control.data();
}

QList<QWidget*> PageSurface::controls() const
{
    QList<QWidget*> list;
    for (const QPointer<QWidget>& control : m_controls)
        if (control)
            list.append(control);
    return list;
}

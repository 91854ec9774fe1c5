#pragma once
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTabWidget>

// The tab control of a document window: one tab per page, numbered from 1, each with a panel on which the
// controls of the page's objects stand (tab 1 always exists), and the controls added at run time by ProgID and
// name.
class PageSurface : public QTabWidget
{
    Q_OBJECT
public:
    explicit PageSurface(QWidget* parent = nullptr);

    int tabCount() const { return count(); }
    // Appends a tab with its panel; its number.
    int appendTab(const QString& caption);
    // Removes a tab; tab 1 stays when it is the last one, so that the first page can use it again.
    void removeTabNumber(int number);
    void setTabCaption(int number, const QString& caption);
    QWidget* panel(int number) const;
    int selectedTab() const { return currentIndex() + 1; }
    void selectTab(int number);

    // Creates a control of a registered class inside the container under a name no other control has (names
    // compare without regard to case). Throws AutomationError: number 727 for a name in use; the class
    // registry's error for a ProgID that is not registered; a clear error for a class that is not a control.
    QWidget* addControl(const QString& progId, const QString& name, QWidget* container);
    bool removeControl(QObject* control);
    void removeRuntimeControls();
    QWidget* findControl(const QString& name) const;
    QList<QWidget*> controls() const;

private:
    QList<QPointer<QWidget>> m_controls;
    // The same controls by their case-folded names, so that placing n controls costs n look-ups, not n².
    QHash<QString, QPointer<QWidget>> m_byName;
};

#pragma once
#include "VariantBool.h"
#include "NumberText.h"
#include "QuilletPersistable.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

// What the fourteen view controls share: a small dialog with the prompt label (control 203) on the left
// and the kind's value controls to its right, placed at their dialog-template positions; the binding to
// one data object of the view's kind (DataSource), whose change signals reach the view's handlers of the
// same names; committing typed values when an edit loses the focus; and the read-only look, in which
// the value controls are painted like labels while the stored `Enabled` is false.
//
// The binding lasts for the widget's life until it is changed; a data object that goes away clears it.
// Every handler updates the controls at once, so a view shows its object's state whether it was bound
// before or after it was first shown.
class ZelvanView : public QWidget, public QuilletPersistable
{
    Q_OBJECT
    Q_INTERFACES(Persistable)
    Q_PROPERTY(QObject* DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString ProgID READ progId CONSTANT)
    Q_PROPERTY(bool AutoScale READ autoScale WRITE setAutoScale)
    Q_PROPERTY(int Top READ viewTop WRITE setViewTop)
    Q_PROPERTY(int Left READ viewLeft WRITE setViewLeft)

public:
    // The prompt label every template has.
    static constexpr int PromptLabelId = 203;

    QObject* dataSource() const { return m_source.data(); }
    // Binds the view to a data object of its kind, or unbinds it with nullptr, and shows the object's
    // state. Throws AutomationError for an object of another kind; the view then stays as it was.
    void setDataSource(QObject* source);

    bool autoScale() const { return m_autoScale; }
    void setAutoScale(bool value) { m_autoScale = value; }
    int viewTop() const { return m_top; }
    void setViewTop(int value) { m_top = value; }
    int viewLeft() const { return m_left; }
    void setViewLeft(int value) { m_left = value; }

    // The stored `Enabled` of the views that have it: enables or disables the window and switches the
    // read-only look.
    bool enabledValue() const { return m_enabled; }
    void setEnabledValue(bool value);
    // `Enabled` as scripts put it: only True (-1) enables, as everywhere a Boolean is read.
    QVariant enabledProperty() const { return m_enabled; }
    void setEnabledProperty(const QVariant& value) { setEnabledValue(VariantBool::isTrue(value)); }
    // The view's own prompt text (`Prompt`), shown in the prompt label.
    QString promptText() const { return m_prompt; }
    void setPromptText(const QString& text);

    bool readOnlyLook() const { return !m_enabled && !m_lookControls.isEmpty(); }
    // A control of the template by its number (203 is the prompt label), or nullptr.
    QWidget* control(int id) const { return m_controls.value(id); }
    QString progId() const override;
    QSize sizeHint() const override { return m_templateSize; }

    // Pixels of one horizontal and one vertical dialog unit of the templates' font.
    static QRect toPixels(const QRect& dialogUnits);

public slots:
    void OnChangePrompt(const QString& strPrompt);

protected:
    // kind: the data-object class the view shows; templateSize: the template's size in dialog units.
    ZelvanView(const QMetaObject* kind, QSize templateSize, QWidget* parent);

    // Calls the kind's handlers with the bound object's state, or with 0, false and empty texts.
    virtual void pullState() = 0;

    template <typename T>
    T* bound() const
    {
        return qobject_cast<T*>(m_source.data());
    }
    // Replaces the binding without showing anything (the handlers of OnDeleted show what they show);
    // refuses an object of another kind as setDataSource does.
    void rebind(QObject* source);
    // A property of the bound object; invalid (reading as 0, false or empty) while unbound.
    QVariant sourceValue(const char* property) const;

    QLabel* addPromptLabel(const QRect& dlu);
    QLabel* addStatic(int id, const QRect& dlu, const QString& text);
    QCheckBox* addCheckBox(int id, const QRect& dlu, const QString& caption);
    // The on/off box of the switch kinds: a click shows the state and the dependents' enabled state and
    // puts the bound object's `Check`.
    QCheckBox* addCheckSwitch(int id, const QRect& dlu, const QList<int>& dependents);
    // Any other control, at its template position.
    void place(int id, QWidget* widget, const QRect& dlu);
    // A single-line edit that commits a number to the bound object's property when it loses the focus.
    QLineEdit* addNumberEdit(int id, const QRect& dlu, const char* property, NumberText::Format format);
    // A one-line or multi-line edit that commits its whole text to the bound object's `Text`.
    QWidget* addTextEdit(int id, const QRect& dlu, bool multiLine);

    void showNumber(int id, double value, NumberText::Format format);
    void showText(int id, const QString& text);
    // A check box's state, its caption "&On"/"&Off" and the enabled state of its dependent controls.
    void showCheck(int id, bool checked, const QList<int>& dependents);
    // The view's own prompt texts (ValuePrompt and the like): stored and shown in their control.
    QString ownText(int id) const { return m_ownTexts.value(id); }
    void setOwnText(int id, const QString& text);
    // The value controls painted like labels while `Enabled` is false.
    void setReadOnlyLookControls(const QList<int>& ids);

    bool eventFilter(QObject* watched, QEvent* event) override;
    const StreamLayout& streamLayout() const override;
    QObject* persistedObject() override { return this; }
    QString className() const override { return QString::fromLatin1(metaObject()->className()); }

private:
    struct Commit
    {
        const char* property = nullptr; // nullptr: the whole text to `Text`
        NumberText::Format format = NumberText::Format::General;
    };

    void connectEvents(QObject* source);
    void commit(QWidget* edit, const Commit& how);
    void applyReadOnlyLook();

    const QMetaObject* m_kind;
    QSize m_templateSize;
    QPointer<QObject> m_source;
    QString m_prompt;
    bool m_enabled = false;
    bool m_autoScale = false;
    int m_top = 0;
    int m_left = 0;
    QHash<int, QWidget*> m_controls;
    QHash<QObject*, Commit> m_commits;
    QList<int> m_lookControls;
    QHash<int, QString> m_ownTexts;
};

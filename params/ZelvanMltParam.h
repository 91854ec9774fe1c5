/*
 * Declares MltParam, a real-valued kind that adds an integer Selection and two texts,
 * SelectorString and SelectionString. Each of these has a put that stores the value and then emits
 * that property's own change signal with the stored value. Its views learn of every change through
 * these signals.
 */
#pragma once
#include "ZelvanRealObject.h"

// A real value with an integer selection and two texts.
class ZelvanMltParam : public ZelvanRealObject
{
    Q_OBJECT
    Q_PROPERTY(int Selection READ selection WRITE setSelection NOTIFY OnChangeSelection)
    Q_PROPERTY(QString SelectorString READ selectorString WRITE setSelectorString NOTIFY OnChangeSelectorString)
    Q_PROPERTY(QString SelectionString READ selectionString WRITE setSelectionString NOTIFY OnChangeSelectionString)

public:
    static QUuid staticClassId() { return QUuid("{2B3FD6AF-695B-4168-A6EC-EA15649AB606}"); }

    explicit ZelvanMltParam(QObject* parent = nullptr);
    QUuid classId() const override { return staticClassId(); }
    // The line carries six fields, so Initialize expects an array of seven.
    int fieldCount() const override { return 6; }

    int selection() const { return m_selection; }
    void setSelection(int value)
    {
        m_selection = value;
        emit OnChangeSelection(m_selection);
    }
    QString selectorString() const { return m_selectorString; }
    void setSelectorString(const QString& value)
    {
        m_selectorString = value;
        emit OnChangeSelectorString(m_selectorString);
    }
    QString selectionString() const { return m_selectionString; }
    void setSelectionString(const QString& value)
    {
        m_selectionString = value;
        emit OnChangeSelectionString(m_selectionString);
    }

signals:
    // Each signal carries the value just stored, so a receiver need not read it back.
    void OnChangeSelection(int Selection);
    void OnChangeSelectorString(const QString& Text);
    void OnChangeSelectionString(const QString& Text);

protected:
    const StreamLayout& streamLayout() const override;
    void applyFields(const QStringList& f) override;

private:
    // Selection starts at 0 and both texts start empty until Initialize or a put sets them.
    int m_selection = 0;
    QString m_selectorString;
    QString m_selectionString;
};

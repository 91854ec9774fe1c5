#pragma once
#include <QFrame>

class QTextEdit;

// A box that shows a text whole, wrapped, just above a widget (a status panel whose caption is cut short). It is a
// popup: Escape or a press anywhere outside it closes it, and that press is spent on closing it (it does not also
// click what lies under it). The text is read-only and selectable: a press inside starts a selection, Ctrl+C copies
// it, Ctrl+A selects all. The box is as high as the wrapped text, or as the room above the widget on its screen,
// scrolling the rest.
class WholeTextBox : public QFrame
{
public:
    // Opens the box at least `width` pixels wide (the widget's width where that is more) above `below`, and
    // deletes it when closed.
    static WholeTextBox* open(const QString& text, QWidget* below, int width);

    QString text() const;
    QTextEdit* view() const { return m_view; }

private:
    WholeTextBox(const QString& text, QWidget* parent);
    int heightForTextWidth(int width) const;

    QTextEdit* m_view;
};

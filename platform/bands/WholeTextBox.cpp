#include "WholeTextBox.h"

#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
constexpr int TextMargin = 6; // pixels between the box's border and its text
}

WholeTextBox::WholeTextBox(const QString& text, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_view(new QTextEdit(this))
{
    setObjectName(QStringLiteral("wholeCaption"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A press outside closes the box and is spent on that, as a menu's is. Qt hands such a press on to the widget
    // under it where the popup holds the pointer grab and the platform asks for it (not under X11 or offscreen as
    // tried): the tab, menu title or caption there is never clicked by it (the caption would open the box again).
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setReadOnly(true);
    m_view->setPlainText(text);
    m_view->setLineWrapMode(QTextEdit::WidgetWidth);
    m_view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_view->document()->setDocumentMargin(TextMargin);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // the box's keys go to the text: Ctrl+C copies what is selected; what the text leaves (Escape) reaches the box,
    // whose popup closes on it
    setFocusProxy(m_view);
    m_view->setFocus();
}

WholeTextBox* WholeTextBox::open(const QString& text, QWidget* below, int width)
{
    auto* box = new WholeTextBox(text, below);
    width = std::max(width, below->width());
    const QPoint top = below->mapToGlobal(QPoint(0, 0));
    const int whole = box->heightForTextWidth(width);
    // no higher than the room above the widget, where the rest scrolls (a summary of a long record would otherwise
    // run off the top of the screen)
    const QScreen* screen = below->screen();
    const int room = screen ? top.y() - screen->availableGeometry().top() : whole;
    const int height = std::min(whole, std::max(room, box->fontMetrics().lineSpacing() + 2 * TextMargin));
    box->setFixedSize(width, height);
    box->move(top - QPoint(0, height));
    box->show();
    return box;
}

QString WholeTextBox::text() const { return m_view->toPlainText(); }

// The box's height that shows the whole text wrapped at the box's width (laid out in a copy of the text: the view
// lays out its own at the width it has).
int WholeTextBox::heightForTextWidth(int width) const
{
    const std::unique_ptr<QTextDocument> copy(m_view->document()->clone());
    copy->setTextWidth(width - 2 * frameWidth());
    return int(std::ceil(copy->size().height())) + 2 * frameWidth();
}

#include "StatusPanel.h"
#include "StatusPanelRow.h"
#include "WholeTextBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>

namespace {
// The characters of a caption that are laid out: more than three lines of the widest bar hold (a summary of
// every cycle of a long cycling record is cut short all the same, without laying it all out at each paint).
constexpr int LaidOutChars = 4096;
}

// The caption of a panel: draws its text in as many lines as the panel allows (maxLines, wrapped at word
// boundaries), and as much as fits in the last of them, ending in "…" when cut; then it offers the whole text as
// its tool tip, and a click on it shows the whole text wrapped in a box above the bar (read without hovering, and
// selectable to copy). It asks for no more than the "…" as its least width, so a long text never widens the status
// bar or the window; it asks for the height of the lines the text takes at its width, so the bar grows to show a
// long notice whole (an analysis's warning must be read where it appears, not only in a tool tip).
class StatusCaption : public QLabel
{
public:
    explicit StatusCaption(QWidget* parent) : QLabel(parent) {}

    void setCaption(const QString& text)
    {
        setText(text);
        refresh();
    }

    void setMaxLines(int lines)
    {
        m_maxLines = std::max(1, lines);
        refresh();
    }

    bool isElided() const { return m_elided; }

    // One line at least: the lines are the height the caption prefers, which the bar gives it, while the window's
    // least size stays as it was (a window whose least size changed with every status would be laid out anew).
    QSize minimumSizeHint() const override
    {
        const QSize hint = QLabel::minimumSizeHint();
        return {text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(QChar(0x2026)), hint.height()};
    }

    QSize sizeHint() const override
    {
        const QSize hint = QLabel::sizeHint();
        return {hint.width(), linesHeight(hint.height())};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect box = contentsRect();
        painter.setPen(palette().color(foregroundRole()));
        const QStringList lines = shownLines(box.width());
        const int step = fontMetrics().lineSpacing();
        // the lines as one block, placed in the box as the label's alignment places one line
        QRect line(box.left(), box.top() + std::max(0, (box.height() - step * int(lines.size())) / 2), box.width(), step);
        for (const QString& text : lines) {
            painter.drawText(line, int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine,
                             text);
            line.translate(0, step);
        }
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        refresh();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (m_elided && event->button() == Qt::LeftButton)
            showWhole();
        else
            QLabel::mousePressEvent(event);
    }

private:
    // The whole text in a box of the bar's width (at least 320 pixels) just above the caption.
    void showWhole() { WholeTextBox::open(text(), this, 320); }

    // The height of the lines the text takes (one line: the label's own height).
    int linesHeight(int oneLine) const
    {
        return m_lines <= 1 ? oneLine : oneLine + (m_lines - 1) * fontMetrics().lineSpacing();
    }

    // Where the text breaks into lines at this width: the first character of each line (one line, starting at 0,
    // where the panel draws a single line or has no width yet).
    QList<int> lineStarts(int width) const
    {
        if (m_maxLines <= 1 || width <= 0)
            return {0};
        QTextLayout layout(text().left(LaidOutChars), font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QList<int> starts;
        layout.beginLayout();
        // the lines drawn, and the start of one more where there is more
        for (QTextLine line = layout.createLine(); line.isValid() && starts.size() <= m_maxLines;
             line = layout.createLine()) {
            line.setLineWidth(width);
            starts << line.textStart();
        }
        layout.endLayout();
        return starts.isEmpty() ? QList<int>{0} : starts;
    }

    // The lines drawn at this width: at most maxLines, the last cut short with "…" where more text follows.
    QStringList shownLines(int width) const
    {
        const QString whole = text().left(LaidOutChars);
        const QList<int> starts = lineStarts(width);
        const int shown = std::min(int(starts.size()), m_maxLines);
        QStringList lines;
        for (int k = 0; k < shown; ++k) {
            const int from = starts[k];
            if (k + 1 == shown) // the last line drawn holds the rest, cut short when it does not fit
                lines << fontMetrics().elidedText(whole.mid(from), Qt::ElideRight, width);
            else
                lines << whole.mid(from, starts[k + 1] - from).trimmed();
        }
        return lines;
    }

    void refresh()
    {
        const QString& whole = text();
        const int width = contentsRect().width();
        const QList<int> starts = lineStarts(width);
        const int lines = std::min(int(starts.size()), m_maxLines);
        m_elided = !whole.isEmpty() && (starts.size() > m_maxLines || whole.size() > LaidOutChars ||
                                        fontMetrics().horizontalAdvance(whole.mid(starts[lines - 1])) > width);
        setToolTip(m_elided ? whole : QString());
        setCursor(m_elided ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (lines != m_lines) {
            m_lines = lines;
            updateGeometry(); // the bar takes the new height
        }
        update();
    }

    int m_maxLines = 1;
    int m_lines = 1;
    bool m_elided = false;
};

StatusPanel::StatusPanel(const QString& name, QWidget* frame)
    : m_name(name), m_frame(frame), m_label(new StatusCaption(frame)), m_layout(new QHBoxLayout(frame))
{
    m_layout->setContentsMargins(2, 0, 2, 0);
    m_layout->addWidget(m_label);
    m_frame->setObjectName(name);
    m_label->setTextFormat(Qt::PlainText);
}

QString StatusPanel::caption() const { return m_label->text(); }
void StatusPanel::setCaption(const QString& caption)
{
    m_label->setCaption(caption);
    refit();
}
bool StatusPanel::isCaptionElided() const { return m_label->isVisible() && m_label->isElided(); }
void StatusPanel::setMaxLines(int lines) { m_label->setMaxLines(lines); }

void StatusPanel::setWidth(int pixels)
{
    m_width = pixels;
    applySize();
}

void StatusPanel::setSpring(bool spring)
{
    m_spring = spring;
    applySize();
}

// A spring's width is kept by its row, which has the other panels give way first: the spring itself can be made
// narrower still, where it is alone in a bar too narrow for it, and then cuts its caption short.
void StatusPanel::applySize()
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (m_spring) {
        m_frame->setMinimumWidth(0);
        m_frame->setMaximumWidth(QWIDGETSIZE_MAX);
        policy.setHorizontalPolicy(QSizePolicy::Expanding);
        policy.setHorizontalStretch(1);
    } else if (m_width > 0) {
        m_frame->setFixedWidth(m_width);
        policy.setHorizontalPolicy(QSizePolicy::Fixed);
    } else {
        m_frame->setMinimumWidth(0);
        m_frame->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_frame->setSizePolicy(policy);
    refit();
}

int StatusPanel::neededWidth() const
{
    if (m_spring)
        return std::max(m_width, m_frame->minimumSizeHint().width());
    return m_width > 0 ? m_width : std::max(m_frame->minimumWidth(), m_frame->sizeHint().width());
}

bool StatusPanel::showsNothing() const { return !m_hosts && m_label->text().isEmpty(); }

void StatusPanel::refit()
{
    if (m_row)
        m_row->refit();
}

void StatusPanel::setVisible(bool visible)
{
    m_visible = visible;
    refit();
}

void StatusPanel::setImportance(int importance)
{
    m_importance = importance;
    refit();
}

void StatusPanel::hostWidget(QWidget* widget)
{
    m_label->setVisible(widget == nullptr);
    m_hosts = widget != nullptr;
    if (widget)
        m_layout->addWidget(widget);
    refit();
}

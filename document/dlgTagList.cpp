/*
 * Builds the fixed-size tag chooser and returns the chosen row through choose. Each widget is
 * placed from twip coordinates, converted to pixels with the dialog's logical DPI on each axis. A
 * process-wide responder, when one is set, answers choose in place of the modal loop, so a test
 * can pick a row without showing the dialog. Without a responder, OK or a double-click accepts,
 * and the selected row is read only after exec returns.
 */
#include "dlgTagList.h"

#include "PageQuadrant.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
// The responder lives in a function-local static, so it exists from its first use. An empty
// std::function tests false, and choose then runs the dialog normally.
dlgTagList::Responder& responder()
{
    static dlgTagList::Responder r;
    return r;
}

// Position and size are converted separately, X values with the horizontal DPI and Y values with
// the vertical DPI.
QRect twips(const QWidget* w, int left, int top, int width, int height)
{
    const double dx = w->logicalDpiX(), dy = w->logicalDpiY();
    return {twipsToPixels(left, dx), twipsToPixels(top, dy), twipsToPixels(width, dx), twipsToPixels(height, dy)};
}
} // namespace

dlgTagList::dlgTagList(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      Label1(new QLabel(QStringLiteral("Tag List"), this)), lstTags(new QListWidget(this)),
      Label2(new QLabel(QStringLiteral("This data file has multiple tags.  Please select the tag which you wish to be "
                                       "used when performing analysis on this data file."),
                        this)),
      OKButton(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("Select Tag..."));
    setModal(true);
    // The dialog's own size is taken from a twip rectangle at the origin; only its size is used.
    const QRect size = twips(this, 0, 0, 2850, 4035);
    setFixedSize(size.size());
    Label1->setGeometry(twips(this, 180, 120, 2475, 255));
    lstTags->setGeometry(twips(this, 180, 390, 2475, 2205));
    Label2->setGeometry(twips(this, 180, 2670, 2475, 735));
    Label2->setWordWrap(true);
    OKButton->setGeometry(twips(this, 720, 3480, 1335, 375));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(lstTags, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void dlgTagList::addTags(const QStringList& tags)
{
    lstTags->addItems(tags);
    // The first tag starts selected, so pressing OK at once picks row 0. An empty list leaves no
    // current row.
    if (lstTags->count() > 0)
        lstTags->setCurrentRow(0);
}

int dlgTagList::ListIndex() const
{
    // A current item that is no longer selected still counts as no choice and gives -1.
    return lstTags->currentItem() && lstTags->currentItem()->isSelected() ? lstTags->currentRow() : -1;
}

int dlgTagList::choose()
{
    if (responder())
        return responder()(*this);
    // Escape or closing the window gives Rejected, so the result is -1 whatever row was current.
    return exec() == QDialog::Accepted ? ListIndex() : -1;
}

void dlgTagList::setResponder(Responder r)
{
    // Installing an empty responder switches choose back to the modal dialog.
    responder() = std::move(r);
}

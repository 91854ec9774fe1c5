#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

// "Select Tag...": the tag chooser of a version-3 data file whose first lines hold several file tags. The
// caller fills lstTags in line order; the first tag is selected. OK or a double-click accepts; Escape or the
// window's close cancels, and the caller then opens nothing.
class dlgTagList : public QDialog
{
    Q_OBJECT
public:
    explicit dlgTagList(QWidget* parent = nullptr);

    QLabel* Label1;
    QListWidget* lstTags;
    QLabel* Label2;
    QPushButton* OKButton;

    void addTags(const QStringList& tags);
    // The selected row: 0 for the first tag, -1 when none is selected.
    int ListIndex() const;

    // Shows the dialog modally (or lets a responder installed by tests answer) and returns the chosen tag's
    // position, or -1 when the dialog was cancelled or nothing was selected.
    int choose();
    using Responder = std::function<int(dlgTagList&)>;
    static void setResponder(Responder responder);
};

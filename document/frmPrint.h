#pragma once
#include "PrintPreviewForm.h"

#include <QPointer>
#include <QSize>

// The print preview of a document's tabs (and of anything else with a Render member): after a page-setup or
// print-options change it calls its owner's Render by name; Print prints the chosen range, or every page.
class frmPrint : public PrintPreviewForm
{
    Q_OBJECT
public:
    explicit frmPrint(QWidget* parent = nullptr) : PrintPreviewForm(parent) {}
    void setOwner(QObject* owner) { m_owner = owner; }
    QObject* Owner() const { return m_owner; }

    // The size of a page picture of that width ÷ height ratio in a printable area of W × H: the full width
    // when the picture is at least as wide as the area, else the full height.
    static QSizeF fitPicture(double ratio, double W, double H);
    // Portrait (0) when the first picture is at least as high as wide, landscape (1) otherwise.
    static int orientationFor(const QSize& firstPicture);

protected:
    void relayout() override;
    void printClicked() override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QObject> m_owner;
};

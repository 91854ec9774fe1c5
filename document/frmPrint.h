#pragma once
#include "PrintPreviewForm.h"

#include <QPointer>

// The print preview of a document's tabs (and of anything else with a Render member): after a page-setup or
// print-options change it calls its owner's Render by name; Print prints the chosen range, or every page.
class frmPrint : public PrintPreviewForm
{
    Q_OBJECT
public:
    explicit frmPrint(QWidget* parent = nullptr) : PrintPreviewForm(parent) {}
    void setOwner(QObject* owner) { m_owner = owner; }
    QObject* Owner() const { return m_owner; }

protected:
    void relayout() override;
    void printClicked() override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QObject> m_owner;
};

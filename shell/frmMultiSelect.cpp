/*
 * Builds and runs the dialog that asks whether several chosen files open separately or as one
 * primary file with the rest overlaid. ask hands the names to an installed responder when there is
 * one. Otherwise it fills the list, selects row 0, runs the dialog modally and reads the choice
 * back from the widgets after exec returns. The responder lives in one function-local static
 * shared by every call, so setResponder changes all later asks until an empty function is set
 * again.
 */
#include "frmMultiSelect.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
frmMultiSelect::Responder& responder()
{
    static frmMultiSelect::Responder r;
    return r;
}
} // namespace

void frmMultiSelect::setResponder(Responder r)
{
    responder() = std::move(r);
}

frmMultiSelect::frmMultiSelect(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_files(new QListWidget),
      m_separate(new QRadioButton(QStringLiteral("&Separately"))), m_overlay(new QRadioButton(QStringLiteral("&Overlay Files"))),
      m_frame(new QGroupBox(QStringLiteral("Primary Data File")))
{
    setWindowTitle(QStringLiteral("Multiple Files Selected"));
    m_files->setToolTip(QStringLiteral("File to use as the primary file for overlaying."));
    m_separate->setToolTip(QStringLiteral("Each file is opened in its own window."));
    m_overlay->setToolTip(QStringLiteral("Primary file is open with subsequent files overlaid."));
    m_separate->setChecked(true);
    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->addWidget(m_files);
    // The list frame starts disabled because Separately starts checked; the toggled connection
    // then enables it exactly while Overlay is checked.
    m_frame->setEnabled(false);
    connect(m_overlay, &QRadioButton::toggled, m_frame, &QWidget::setEnabled);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // WasCanceled is set before accept or reject so ask can read it after exec. It starts true, so
    // closing the window any other way still reads as cancelled.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { WasCanceled = false; accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { WasCanceled = true; reject(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_separate);
    layout->addWidget(m_overlay);
    layout->addWidget(m_frame);
    layout->addWidget(buttons);
}

frmMultiSelect::Choice frmMultiSelect::ask(const QStringList& names, QWidget* owner)
{
    if (responder())
        return responder()(names);
    frmMultiSelect dialog(owner);
    dialog.m_files->addItems(names);
    dialog.m_files->setCurrentRow(0);
    dialog.exec();
    Choice choice;
    choice.WasCanceled = dialog.WasCanceled;
    choice.overlay = dialog.m_overlay->isChecked();
    // With an empty names list there is no current row, so primary comes back as -1 rather than 0.
    choice.primary = dialog.m_files->currentRow();
    return choice;
}

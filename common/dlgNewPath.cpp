/*
 * Builds the new-folder prompt: one text field above a right-aligned row of Ok and Cancel. Each
 * button records in m_canceled which of them closed the dialog before accept or reject hides it,
 * so a caller reads Canceled and directory after exec returns.
 */
#include "dlgNewPath.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

dlgNewPath::dlgNewPath(QWidget* parent) : QDialog(parent), m_directory(new QLineEdit(this))
{
    setObjectName(QStringLiteral("dlgNewPath"));
    setWindowTitle(QStringLiteral("Enter New Directory..."));
    m_directory->setObjectName(QStringLiteral("txtNewDirectory"));
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Ok is the default button, so Enter in the text field presses it.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        m_canceled = false;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_canceled = true;
        reject();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_directory);
    layout->addLayout(buttons);
}

QString dlgNewPath::directory() const
{
    return m_directory->text();
}

/*
 * Asks the save-changes question with Yes, No, No To All and Cancel buttons and returns the answer
 * picked. ask uses a process-wide responder when one is set and shows no dialog then; question
 * builds the text from a file name.
 */
#include "frmAskSaveChanges.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A function-local static, made on first use, so setResponder works before any dialog exists; an
// empty responder brings the dialog back.
frmAskSaveChanges::Responder& responder()
{
    static frmAskSaveChanges::Responder r;
    return r;
}
} // namespace

void frmAskSaveChanges::setResponder(Responder r)
{
    responder() = std::move(r);
}

frmAskSaveChanges::frmAskSaveChanges(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_text(new QLabel)
{
    setWindowTitle(QStringLiteral("Zelvan Orvalis"));
    m_text->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    // Button order on screen follows this list, and each caption's ampersand gives its access key.
    const std::initializer_list<std::pair<const char*, int>> specs{
        {"&Yes", Yes}, {"&No", No}, {"No To &All", NoToAll}, {"Can&cel", Cancel}};
    for (const auto& [caption, answer] : specs) {
        auto* button = new QPushButton(QString::fromUtf8(caption));
        // With auto-default off, Enter does not press the first button by itself.
        button->setAutoDefault(false);
        // Each button stores its answer before closing; only Cancel rejects, so exec's result
        // alone cannot tell Yes from No or No To All.
        connect(button, &QPushButton::clicked, this, [this, a = answer] {
            Answer = a;
            hide();
            done(a == Cancel ? Rejected : Accepted);
        });
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    // Fixed to the size the layout asks for once the text and buttons are in place.
    setFixedSize(sizeHint());
}

QString frmAskSaveChanges::question(const QString& fileName)
{
    if (fileName.isEmpty())
        return QStringLiteral("Save changes to untitled document?");
    // Example: "a.txt" gives Save changes to "a.txt"?; the name is used as given.
    return QStringLiteral("Save changes to \"") + fileName + QStringLiteral("\"?");
}

int frmAskSaveChanges::ask(const QString& questionText, QWidget* parent)
{
    // A responder's return value is passed back as the answer, unchecked.
    if (responder())
        return responder()(questionText);
    frmAskSaveChanges dialog(parent);
    dialog.m_text->setText(questionText);
    dialog.exec(); // Esc rejects: the answer stays Cancel
    return dialog.Answer;
}

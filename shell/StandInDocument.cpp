#include "StandInDocument.h"

#include "AppShell.h"
#include "BandHost.h"
#include "Document.h"
#include "Documents.h"
#include "MainFrame.h"
#include "MessageService.h"
#include "ScriptProject.h"
#include "StatusPanel.h"
#include "ZelvanMenu.h"
#include "modUtilities.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

StandInDocument::StandInDocument(MainFrame& frame, AppShell& shell)
    : m_frame(frame), m_shell(shell), m_document(new Document(this)),
      m_menu(new ZelvanMenu(*frame.bands(), &shell.host(), this)), m_label(new QLabel(this))
{
    m_document->SetTheDoc(this);
    m_menu->SetOwner(this);
    // CreateBand throws AutomationError when the name is already taken; the band starts hidden.
    m_menu->CreateBand(modUtilities::NextMenuName());
    m_menu->AttachToWindow(this);
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    setMinimumSize(320, 200);
}

StandInDocument::~StandInDocument()
{
    // Runs for every window, including those whose open failed and whose Document was never added.
    m_shell.documents().Remove(m_document);
}

bool StandInDocument::InternalOpen(const QString& path, bool isDisplayErrors)
{
    const QFileInfo info(path);
    // Folders and unreadable files fail here, and the Document is then not added to the
    // collection.
    if (!info.isFile() || !info.isReadable()) {
        if (isDisplayErrors)
            MessageService::show(QStringLiteral("Unable to open the file '%1'.").arg(path),
                                 QStringLiteral("Unable to open file..."), MessageService::Icon::Critical);
        return false;
    }
    m_fileName = path;
    setWindowTitle(info.fileName());
    m_label->setText(info.fileName());
    m_shell.documents().Add(m_document);
    return true;
}

bool StandInDocument::InternalNew()
{
    setWindowTitle(QStringLiteral("Untitled"));
    m_shell.documents().Add(m_document);
    return true;
}

// Nothing is written: the changed flag is cleared, but an untitled window still reports a failed
// save.
bool StandInDocument::FileSave()
{
    m_dirty = false;
    return !m_fileName.isEmpty();
}

void StandInDocument::InternalReload()
{
    // Drops the script's menus and buttons back to the copy of the main menu before the Document
    // is added again.
    m_menu->ResetBand();
    m_shell.documents().Add(m_document);
    m_reloaded = true;
}

QString StandInDocument::Notify() const
{
    // Empty when the frame has no status tool.
    return m_frame.m_ToolStatus ? m_frame.m_ToolStatus->caption() : QString();
}

void StandInDocument::setNotify(const QString& text)
{
    m_frame.SetStatus(false, text);
}

bool StandInDocument::queryClose()
{
    // A window without changes closes at once; otherwise the frame asks, with FileSave as the save
    // action.
    return !m_dirty || m_frame.askToSaveBeforeClosing(QFileInfo(m_fileName).fileName(), this, [this] { return FileSave(); });
}

#pragma once
#include "AppShell.h"
#include "CommonDialogService.h"
#include "GlobalProject.h"
#include "MainFrame.h"
#include "MessageService.h"
#include "../QueuedMessageAnswers.h"
#include "ScriptProject.h"
#include "ShellFolders.h"
#include "SingleInstance.h"
#include "Document.h"
#include "ScriptHost.h"
#include "StandInDocument.h"
#include "cRegistry.h"
#include "frmAskSaveChanges.h"
#include "frmMultiSelect.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <deque>
#include <initializer_list>
#include <memory>
#include <gtest/gtest.h>

// Lets events run until the condition holds or the time is up. The time only ends a wait that would never end: it
// is far above what any honest wait takes, also in a sanitizer build on a busy machine.
template <typename Condition>
bool waitFor(Condition condition, int ms = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A data folder, a documents folder, a settings store and a run-time folder of their own for each test; every
// message and file dialog is recorded and answered from a queue (the first button offered when it is empty).
class AppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        appData = dir.filePath(QStringLiteral("appdata"));
        documents = dir.filePath(QStringLiteral("documents"));
        runtime = runtimeFolder();
        for (const QString& f : {appData + QStringLiteral("/Global Projects"), appData + QStringLiteral("/Databases"),
                                 appData + QStringLiteral("/Scripts"), documents, runtime})
            QDir().mkpath(f);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        makeObjectDatabase(appData + QStringLiteral("/Databases/ZelvanObjects.mdb"));
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        ShellFolders::setProgramData(appData);
        ShellFolders::setCommonDocuments(documents);
        cRegistry::setStorageRoot(dir.filePath(QStringLiteral("settings")));
        MessageService::setResponder(queuedMessageAnswers(messages, answers));
        CommonDialogService::setResponder([this](const CommonDialogService::Request& r) {
            requests.push_back(r);
            CommonDialogService::Answer a;
            if (!chosenFiles.empty()) {
                a.paths = chosenFiles.front();
                a.accepted = !a.paths.isEmpty();
                chosenFiles.pop_front();
            }
            return a;
        });
        frmAskSaveChanges::setResponder([this](const QString& q) {
            questions << q;
            return saveAnswer;
        });
    }

    void TearDown() override
    {
        shell.reset();
        instance.reset();
        frmAskSaveChanges::setResponder({});
        frmMultiSelect::setResponder({});
        MessageService::setResponder({});
        CommonDialogService::setResponder({});
        cRegistry::setStorageRoot({});
        ShellFolders::setProgramData({});
        ShellFolders::setCommonDocuments({});
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    }

    // The run-time folder holds the first instance's hand-off socket, whose path has room for 107 bytes: a folder
    // in the test's own folder when its path leaves room for the socket's name, else one in a folder of its own
    // in /tmp (a temporary folder of a long path, as some runners have, would leave none).
    QString runtimeFolder()
    {
        const QString inside = dir.filePath(QStringLiteral("run"));
        constexpr qsizetype socketPathRoom = 107;
        if (QFile::encodeName(inside).size() + 1 + AppShell::instanceName().size() <= socketPathRoom)
            return inside;
        shortFolder = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/orvalis-run-XXXXXX"));
        return shortFolder->filePath(QStringLiteral("run"));
    }

    static void makeObjectDatabase(const QString& path)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE tblObjects (Tag TEXT, CLSID TEXT, Name TEXT)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    }

    // Starts the program as its first instance (no session bus unless asked).
    bool start(const QString& commandLine = {}, bool sessionBus = false)
    {
        instance = std::make_unique<SingleInstance>(AppShell::instanceName());
        EXPECT_TRUE(instance->isFirstInstance());
        shell = std::make_unique<AppShell>();
        shell->setUseSessionBus(sessionBus);
        shell->setSingleInstance(instance.get());
        QObject::connect(shell.get(), &AppShell::finished, [this] { finished = true; });
        return shell->startUp(commandLine);
    }

    // Starts the program without a session bus, its document windows made by that factory.
    bool startWithDocuments(MainFrame::DocumentFactory factory, const QString& commandLine = {})
    {
        instance = std::make_unique<SingleInstance>(AppShell::instanceName());
        shell = std::make_unique<AppShell>();
        shell->setUseSessionBus(false);
        shell->setSingleInstance(instance.get());
        shell->setDocumentFactory(std::move(factory));
        return shell->startUp(commandLine);
    }

    // Copies these files from the stage folder to the same places in the data folder, over what is there.
    void stageFiles(const QString& stage, std::initializer_list<const char*> files)
    {
        for (const char* file : files) {
            const QString target = appData + QLatin1Char('/') + QString::fromLatin1(file);
            QFile::remove(target);
            ASSERT_TRUE(QFile::copy(stage + QLatin1Char('/') + QString::fromLatin1(file), target)) << file;
        }
    }

    MainFrame& frame() { return *shell->mainFrame(); }
    ScriptProject& standardProject() { return *shell->standardGlobalProject()->GetTheProject(); }

    // Writes a module into the standard global project.
    void setStandardModule(const QString& module, const QString& source)
    {
        ScriptProject& p = standardProject();
        if (p.hasModule(module))
            p.setModuleSource(module, source);
        else
            p.addModule(module, source);
    }

    // Gives the document an analysis script whose module Main holds this source, with the document bound
    // as "ThisDocument".
    ScriptProject* giveScript(StandInDocument* doc, const QString& mainSource)
    {
        ScriptProject* p = shell->host().addProject(QStringLiteral("ZScript"));
        p->addModule(QStringLiteral("Main"), mainSource);
        p->addHostItem(QStringLiteral("ThisDocument"), doc->QuarroDoc());
        doc->setScriptProject(p);
        return p;
    }

    QString dataFile(const QString& name, const QString& folder = {})
    {
        const QString f = (folder.isEmpty() ? dir.path() : folder) + QLatin1Char('/') + name;
        QFile file(f);
        file.open(QIODevice::WriteOnly);
        file.write("TAG\tTEST\n");
        return f;
    }

    bool messageShown(const QString& text) const
    {
        for (const auto& m : messages)
            if (m.text == text)
                return true;
        return false;
    }

    QTemporaryDir dir;
    std::unique_ptr<QTemporaryDir> shortFolder; // for the run-time folder, when dir's path is too long for it
    QString appData;
    QString documents;
    QString runtime;
    QByteArray savedRuntime;
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<AppShell> shell;
    bool finished = false;
    std::vector<MessageService::Message> messages;
    std::deque<int> answers;
    std::vector<CommonDialogService::Request> requests;
    std::deque<QStringList> chosenFiles; // an empty list cancels
    QStringList questions;
    int saveAnswer = frmAskSaveChanges::Cancel;
};

#pragma once
#include "AutomationError.h"
#include "CommonDialogService.h"
#include "LogWriter.h"
#include "MessageService.h"
#include "QueuedMessageAnswers.h"
#include "ResultOf.h"
#include "StandInShell.h"
#include "ShellFolders.h"
#include "cRegistry.h"

#include <QDir>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

// Log lines kept in memory.
class MemoryLog : public LogWriter
{
public:
    void writeLine(const QString& line) override { lines << line; }
    QStringList lines;
};

// A program-data folder, a settings store and a shell of their own for each test; every message is recorded and
// answered from a queue (the first button offered when the queue is empty), every file dialog likewise.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShellFolders::setProgramData(dir.filePath(QStringLiteral("appdata")));
        QDir().mkpath(dir.filePath(QStringLiteral("appdata/Global Projects")));
        QDir().mkpath(dir.filePath(QStringLiteral("appdata/Scripts")));
        cRegistry::setStorageRoot(dir.filePath(QStringLiteral("settings")));
        MessageService::setResponder(queuedMessageAnswers(messages, answers));
        CommonDialogService::setResponder([this](const CommonDialogService::Request& r) {
            requests.push_back(r);
            CommonDialogService::Answer a;
            if (!chosenFiles.empty()) {
                a.accepted = !chosenFiles.front().isEmpty();
                a.paths = QStringList{chosenFiles.front()};
                chosenFiles.pop_front();
            }
            return a;
        });
        shell = std::make_unique<StandInShell>(&log);
        shell->setScriptFolder(dir.filePath(QStringLiteral("appdata/Scripts")));
        ShellContext::setCurrent(shell.get());
    }

    void TearDown() override
    {
        ShellContext::setCurrent(nullptr);
        shell.reset();
        MessageService::setResponder({});
        CommonDialogService::setResponder({});
        cRegistry::setStorageRoot({});
        ShellFolders::setProgramData({});
    }

    QString globalFolder() const { return dir.filePath(QStringLiteral("appdata/Global Projects/")); }
    QString scriptPath(const QString& name) const { return dir.filePath(QStringLiteral("appdata/Scripts/") + name); }

    QTemporaryDir dir;
    MemoryLog log;
    std::unique_ptr<StandInShell> shell;
    std::vector<MessageService::Message> messages;
    std::deque<int> answers;
    std::vector<CommonDialogService::Request> requests;
    std::deque<QString> chosenFiles; // an empty entry cancels
};

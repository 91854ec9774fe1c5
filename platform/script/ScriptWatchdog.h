#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class QJSEngine;

// Interrupts the engine when a run outlasts its limit. The engine runs on the user-interface thread, where no
// timer can fire meanwhile, so the watch is kept by a thread of its own.
class ScriptWatchdog
{
public:
    explicit ScriptWatchdog(QJSEngine* engine);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    void start(int limitMs);
    void stop();

private:
    void watch();

    QJSEngine* m_engine;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_active = false;
    bool m_quit = false;
    std::chrono::steady_clock::time_point m_deadline;
    std::thread m_thread;
};

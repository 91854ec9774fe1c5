#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class QJSEngine;

// Interrupts the engine when a run outlasts its limit. Time during which the run waits for the user (a message
// box, a dialog) is paused and does not count. The engine runs on the user-interface thread, where no timer can
// fire while a script loops, so the watch is kept by a thread of its own.
class ScriptWatchdog
{
public:
    explicit ScriptWatchdog(QJSEngine* engine);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    // A run starts with this much time (milliseconds; 0 = no limit) and stops.
    void start(int limitMs);
    void stop();
    // The run waits for the user: its clock stands still until resume().
    void pause();
    void resume();
    // Did the limit interrupt the run that started last?
    bool expired() const;

private:
    using Clock = std::chrono::steady_clock;
    void watch();

    QJSEngine* m_engine;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_active = false;
    bool m_paused = false;
    bool m_expired = false;
    bool m_quit = false;
    Clock::duration m_left{};       // what is left of the limit while paused
    Clock::time_point m_deadline{}; // while running
    std::thread m_thread;
};

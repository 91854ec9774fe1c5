/*
 * Lets a run on the engine be stopped when it goes past its time limit. A thread of its own sleeps
 * on a condition variable until the current deadline. start, stop, pause and resume change the
 * shared flags and deadline under one mutex and wake it, so it recomputes its wait. When a
 * deadline passes while the run is active and not paused, the thread interrupts the engine and
 * records the expiry.
 */
#include "ScriptWatchdog.h"

#include <QJSEngine>

// m_thread is declared last, so it starts only after the mutex, flags and engine pointer exist.
ScriptWatchdog::ScriptWatchdog(QJSEngine* engine) : m_engine(engine), m_thread([this] { watch(); }) {}

ScriptWatchdog::~ScriptWatchdog()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ScriptWatchdog::start(int limitMs)
{
    {
        std::lock_guard lock(m_mutex);
        // A limit of 0 leaves the watch inactive, so nothing interrupts the run.
        m_active = limitMs > 0;
        m_paused = false;
        m_expired = false;
        m_deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    }
    m_wake.notify_all();
}

void ScriptWatchdog::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_active = false;
    }
    m_wake.notify_all();
}

void ScriptWatchdog::pause()
{
    std::lock_guard lock(m_mutex);
    if (!m_active || m_paused)
        return;
    m_paused = true;
    // With a 5000 ms limit paused after 2000 ms, 3000 ms are kept and counted again from resume().
    m_left = std::max(Clock::duration::zero(), m_deadline - Clock::now());
}

void ScriptWatchdog::resume()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_active || !m_paused)
            return;
        m_paused = false;
        m_deadline = Clock::now() + m_left;
    }
    m_wake.notify_all();
}

bool ScriptWatchdog::expired() const
{
    std::lock_guard lock(m_mutex);
    return m_expired;
}

void ScriptWatchdog::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_active || m_paused) {
            m_wake.wait(lock);
            continue;
        }
        if (m_wake.wait_until(lock, m_deadline) == std::cv_status::timeout && m_active && !m_paused &&
            Clock::now() >= m_deadline) {
            m_active = false;
            m_expired = true;
            m_engine->setInterrupted(true);
        }
    }
}

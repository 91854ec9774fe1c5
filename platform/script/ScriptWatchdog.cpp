#include "ScriptWatchdog.h"

#include <QJSEngine>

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
        m_active = limitMs > 0;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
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

void ScriptWatchdog::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_active) {
            m_wake.wait(lock);
            continue;
        }
        if (m_wake.wait_until(lock, m_deadline) == std::cv_status::timeout && m_active &&
            std::chrono::steady_clock::now() >= m_deadline) {
            m_active = false;
            m_engine->setInterrupted(true);
        }
    }
}

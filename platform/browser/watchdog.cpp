// SPDX-License-Identifier: MIT
#include "platform/browser/watchdog.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// A load asked for in this last part of the hang limit ends a silent renderer at once.
constexpr int LastSecondMs = 1000;

} // namespace

Watchdog::Watchdog(Renderer renderer, Clock clock, QObject *parent)
    : QObject(parent), m_renderer(std::move(renderer)), m_clock(std::move(clock))
{
    connect(&m_askTimer, &QTimer::timeout, this, &Watchdog::check);
}

Watchdog::~Watchdog() = default;

qint64 Watchdog::steadyClock()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Watchdog::setHangLimit(int ms)
{
    m_hangLimitMs = ms;
    m_askTimer.start(std::max(1, ms / 20));
}

bool Watchdog::silentFor(qint64 ms) const
{
    return m_silentSince && m_clock() - *m_silentSince > ms;
}

void Watchdog::sendLoad(std::function<void()> send)
{
    m_heldLoad = std::move(send); // the latest wins
    // The limit is as long as the user waits before a new load may be asked for: a renderer
    // silent for nearly all of it is hung past any block a site may make, and the user's new
    // load does not wait out the last second.
    if (!m_ending && silentFor(m_hangLimitMs - LastSecondMs))
        endRenderer();
    if (m_ending || !m_heldLoad)
        return;
    if (m_hangLimitMs <= 0 || m_renderer.pid() <= 0) {
        sendHeldLoad(false);
        return;
    }
    ask();
    m_heldLoadQuestion = m_questionsAsked;
}

void Watchdog::check()
{
    // Asked while hidden too: a hung renderer behind the other pages would burn a core.
    const qint64 pid = m_renderer.pid();
    if (m_ending || pid <= 0) // no renderer until the next load
        return;
    if (pid != m_askedPid) {
        // A new renderer owes no answers; those asked of the old may be lost with it.
        m_askedPid = pid;
        answered(m_questionsAsked);
    }
    // A big page keeps its renderer from answering while it is parsed and laid out, for longer
    // than the hang limit on a busy machine: nothing is lost by waiting for it until the user
    // wants another site.
    const bool loadWaits = m_heldLoad || m_replacingLoad;
    if (silentFor(loadWaits ? m_hangLimitMs : qint64(m_hangLimitMs) * IdleLimitFactor)) {
        endRenderer();
        return;
    }
    ask();
}

void Watchdog::ask()
{
    if (!m_silentSince)
        m_silentSince = m_clock();
    // Each time a new question: any answer will do, so one that is lost counts for nothing.
    const quint64 question = ++m_questionsAsked;
    const std::weak_ptr<bool> alive = m_alive;
    // The engine may call a question's callback, empty, once its renderer is gone: that is
    // no answer (taken for one, it sent a held load at once, as if the new renderer had taken
    // it, before the engine was done with the dead one).
    const qint64 asked = m_renderer.pid();
    m_renderer.ask([this, alive, question, asked] {
        if (!alive.expired() && !m_ending && m_renderer.pid() == asked)
            answered(question);
    });
}

void Watchdog::answered(quint64 question)
{
    m_silentSince.reset();
    if (!m_ending && question >= m_heldLoadQuestion)
        sendHeldLoad(true);
}

void Watchdog::sendHeldLoad(bool intoLiveRenderer)
{
    if (!m_heldLoad)
        return;
    const auto send = std::exchange(m_heldLoad, nullptr);
    // After a renderer's end the engine may still report its load under way: the new renderer
    // has nothing else to work on.
    const bool replacing = intoLiveRenderer && m_renderer.loading && m_renderer.loading();
    m_replacingLoad = replacing ? send : nullptr;
    send();
}

void Watchdog::endRenderer()
{
    // Answers to the questions already sent never come from a killed renderer: nothing waits
    // for them. A load waits for the engine to report the end (a load sent before that is
    // lost with the renderer). One that cannot be ended is gone already.
    m_silentSince.reset();
    const qint64 pid = m_renderer.pid();
    if (pid > 0 && m_renderer.end(pid))
        m_ending = true;
    else
        sendHeldLoad(false);
}

void Watchdog::rendererEnded()
{
    m_ending = false;
    m_silentSince.reset();
    // Sent once more at most: with no renderer, no load is under way as it goes.
    if (!m_heldLoad)
        m_heldLoad = std::exchange(m_replacingLoad, nullptr);
    m_replacingLoad = nullptr;
    if (m_heldLoad) {
        // Sent from the event loop, once the engine has finished with the dead renderer.
        QTimer::singleShot(0, this, [this] {
            if (!m_ending)
                sendHeldLoad(false);
        });
    }
}

void Watchdog::loadsEnded()
{
    m_replacingLoad = nullptr;
}

// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// A watch on a browser's renderer process. A site whose script never yields would otherwise
// make its own site unloadable and keep a core busy until the program ends; so the renderer is
// asked a trivial question at short intervals. A silent renderer is not ended while it may
// still be working on a big page: only once it stands in the user's way (a new load waits for
// it) and has been silent for the hang limit, or when it has been silent for much longer while
// nothing waits. The engine starts a new one with the next load.
// The watch also holds back loads: a load sent into a hung renderer, or at its end, never
// completes. A load that replaces one still under way may reach the renderer only after the
// other has hung it, although the renderer answered after it was sent: it is kept until the
// loads are over, and sent once more should the renderer be ended before.
class Watchdog : public QObject
{
public:
    // The renderer as the watchdog sees it.
    struct Renderer
    {
        // Its process id; 0 or less while there is none (until the next load).
        std::function<qint64()> pid;
        // Asks it a trivial question; `answered` is to be called when it answers.
        std::function<void(std::function<void()> answered)> ask;
        // Ends the process; false when that failed.
        std::function<bool(qint64 pid)> end;
        // Whether a load is under way (one lost in a hung renderer stays so).
        std::function<bool()> loading;
    };
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;
    static qint64 steadyClock();

    explicit Watchdog(Renderer renderer, Clock clock = steadyClock, QObject *parent = nullptr);
    ~Watchdog() override;

    // How long a renderer may stay silent while a load waits for it; it is asked twenty times
    // within that time. One that nothing waits for may stay silent for IdleLimitFactor times as
    // long. No renderer is watched before a limit is set.
    void setHangLimit(int ms);
    int hangLimit() const { return m_hangLimitMs; }
    static constexpr int IdleLimitFactor = 12;

    // Holds a load (the latest wins) until the renderer answers a question asked after it,
    // or has been ended; with no renderer, or none watched, it is sent at once. An answer to
    // an earlier question does not do: the renderer may have hung since, and a load sent into
    // it would be lost with it while nothing seemed to wait. One asked for in the last second
    // of the limit ends the renderer at once.
    void sendLoad(std::function<void()> send);

    // The engine reports the renderer's end (ended here or not).
    void rendererEnded();
    // The engine reports that no load is under way any more.
    void loadsEnded();

    // Asks the renderer again, or ends it when it has been silent too long for what waits for
    // it. Called at every twentieth of the limit.
    void check();

private:
    void ask();
    void answered(quint64 question);
    void sendHeldLoad(bool intoLiveRenderer);
    void endRenderer();
    bool silentFor(qint64 ms) const;

    Renderer m_renderer;
    Clock m_clock;
    int m_hangLimitMs = 0;
    QTimer m_askTimer;
    // When the first question the renderer has left unanswered was asked.
    std::optional<qint64> m_silentSince;
    // The renderer has been told to end; the engine has not yet reported its end.
    bool m_ending = false;
    // The renderer last asked.
    qint64 m_askedPid = 0;
    // Questions are numbered; the held load waits for an answer to its own or a later one.
    quint64 m_questionsAsked = 0;
    std::function<void()> m_heldLoad;
    quint64 m_heldLoadQuestion = 0;
    // The last load sent while another was under way, until the loads are over.
    std::function<void()> m_replacingLoad;
    // Answers can come after this watchdog is gone (when the engine drops the page); they look
    // here first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// SPDX-License-Identifier: MIT
#include "platform/browser/watchdog.h"

#include <QTest>

// The watchdog on a clock that moves only when told to, watching a renderer that answers only
// when told to.
class WatchdogTest : public QObject
{
    Q_OBJECT
private slots:
    void silence_data();
    void silence();
    void newRenderer_data();
    void newRenderer();
    void loads_data();
    void loads();
    void loadWaitsForAnAnswerAskedAfterIt();
    void loadReplacingOneUnderWay_data();
    void loadReplacingOneUnderWay();
    void answerOfAnEndedRenderer();
    void answerAfterWatchdogGone();
};

namespace {

constexpr int Limit = 10000;
constexpr int Tick = Limit / 20;

struct Fixture
{
    qint64 now = 0;
    qint64 pid = 100;
    bool endWorks = true;
    bool loading = false;
    QList<std::function<void()>> questions; // not answered yet
    QList<qint64> ended;
    QStringList sent;
    Watchdog dog{{[this] { return pid; },
                  [this](std::function<void()> answered) { questions << answered; },
                  [this](qint64 endedPid) {
                      ended << endedPid;
                      return endWorks;
                  },
                  [this] { return loading; }},
                 [this] { return now; }};

    // The first question is out at 0.
    Fixture()
    {
        dog.setHangLimit(Limit);
        dog.check();
    }
    void answer()
    {
        for (const auto &answered : std::exchange(questions, {}))
            answered();
    }
    // Time passes, the watchdog asking at every tick; an answering renderer answers at once.
    void pass(int ms, bool answering)
    {
        for (int at = Tick; at <= ms; at += Tick) {
            now += Tick;
            dog.check();
            if (answering)
                answer();
        }
    }
    void load(const QString &name)
    {
        dog.sendLoad([this, name] { sent << name; });
    }
};

} // namespace

void WatchdogTest::silence_data()
{
    QTest::addColumn<bool>("answeredFirst"); // the question at 0 answered, silent after it
    QTest::addColumn<int>("loadAskedAtMs");  // -1: no load waits
    QTest::addColumn<int>("silentMs");
    QTest::addColumn<bool>("ended");
    const int idleLimit = Limit * Watchdog::IdleLimitFactor;
    QTest::newRow("answers at once") << false << -1 << 0 << false;
    QTest::newRow("a site's 8 s block") << false << -1 << 8000 << false;
    QTest::newRow("silent for the whole limit") << false << -1 << Limit << false;
    // A big page parsed on a busy machine: nothing waits for it, so it may go on.
    QTest::newRow("silent past the limit, nothing waiting") << false << -1 << 2 * Limit << false;
    QTest::newRow("silent for the idle limit") << false << -1 << idleLimit << false;
    QTest::newRow("silent a tick past the idle limit") << false << -1 << idleLimit + Tick << true;
    // Ended once: nothing more is asked or ended until the engine reports the end.
    QTest::newRow("silent for good") << false << -1 << 5 * idleLimit << true;
    // A load held for the renderer: it may not keep the user waiting past the limit.
    QTest::newRow("load waiting, silent for the whole limit") << false << 2000 << Limit << false;
    QTest::newRow("load waiting, silent a tick past the limit")
        << false << 2000 << Limit + Tick << true;
    // The renderer hung just after it answered, before it was asked again: the load asked for
    // in between waits as any other.
    QTest::newRow("load just after an answer, silent for the whole limit")
        << true << 0 << Limit << false;
    QTest::newRow("load just after an answer, silent a tick past the limit")
        << true << 0 << Limit + Tick << true;
}

void WatchdogTest::silence()
{
    QFETCH(bool, answeredFirst);
    QFETCH(int, loadAskedAtMs);
    QFETCH(int, silentMs);
    QFETCH(bool, ended);
    Fixture f;
    if (answeredFirst)
        f.answer();
    if (loadAskedAtMs >= 0) {
        f.pass(loadAskedAtMs, false);
        f.load("a");
        QCOMPARE(f.sent, QStringList());
        silentMs -= loadAskedAtMs;
    }
    f.pass(silentMs, false);
    f.answer();
    f.pass(3 * Limit, true);
    QCOMPARE(f.ended, ended ? QList<qint64>{100} : QList<qint64>{});
}

void WatchdogTest::newRenderer_data()
{
    QTest::addColumn<bool>("endReported");
    // The hung renderer is ended; the next load starts a new one.
    QTest::newRow("after the end of a hung one") << true;
    // A renderer replaced while the last one was silent owes none of its answers.
    QTest::newRow("while the last one was silent") << false;
}

void WatchdogTest::newRenderer()
{
    QFETCH(bool, endReported);
    Fixture f;
    if (endReported) {
        f.pass(Limit * Watchdog::IdleLimitFactor + Tick, false);
        QCOMPARE(f.ended, QList<qint64>{100});
        f.dog.rendererEnded();
        f.questions.clear(); // lost with the renderer
        f.pid = 0;           // none until the next load
        f.pass(3 * Limit, false);
        QCOMPARE(f.ended, QList<qint64>{100});
        QVERIFY(f.questions.isEmpty());
    } else {
        f.pass(Limit * Watchdog::IdleLimitFactor - Tick, false);
    }
    f.pid = 200;
    f.pass(Limit * Watchdog::IdleLimitFactor, false);
    QCOMPARE(f.ended.size(), endReported ? 1 : 0);
    // The new renderer silent for good is ended in its turn.
    f.pass(2 * Tick, false);
    QCOMPARE(f.ended.last(), qint64(200));
}

void WatchdogTest::loads_data()
{
    QTest::addColumn<int>("silentMs"); // when the loads are asked for; -1: it has answered
    QTest::addColumn<bool>("endWorks");
    QTest::addColumn<QStringList>("sentAtOnce");
    QTest::addColumn<bool>("endedAtOnce");
    // The loads wait for the renderer to answer, the latest wins.
    QTest::newRow("renderer answering") << -1 << true << QStringList() << false;
    QTest::newRow("question out") << 0 << true << QStringList() << false;
    QTest::newRow("silent 9 s") << 9000 << true << QStringList() << false;
    // In the last second of the limit the renderer is ended at once; the loads wait for the
    // engine to report its end.
    QTest::newRow("silent 9.5 s") << 9500 << true << QStringList() << true;
    QTest::newRow("silent 30 s while nothing waited") << 30000 << true << QStringList() << true;
    // A renderer that cannot be ended is gone already: nothing to wait for.
    QTest::newRow("silent 9.5 s, renderer gone") << 9500 << false << QStringList{"a"} << true;
}

void WatchdogTest::loads()
{
    QFETCH(int, silentMs);
    QFETCH(bool, endWorks);
    QFETCH(QStringList, sentAtOnce);
    QFETCH(bool, endedAtOnce);
    Fixture f;
    f.endWorks = endWorks;
    if (silentMs < 0)
        f.answer();
    else
        f.pass(silentMs, false);
    f.load("a");
    f.load("b");
    QCOMPARE(f.sent, sentAtOnce);
    QCOMPARE(f.ended.size(), endedAtOnce ? 1 : 0);
    if (!sentAtOnce.isEmpty())
        return;

    // Answers to questions asked before the end do not send a load into the dying renderer.
    f.answer();
    if (endedAtOnce) {
        QCOMPARE(f.sent, QStringList());
        f.dog.rendererEnded();
        QCOMPARE(f.sent, QStringList()); // but from the event loop, the engine done with it
        QTRY_COMPARE(f.sent, QStringList{"b"});
    } else {
        QCOMPARE(f.sent, QStringList{"b"});
    }
    f.load("c");
    f.answer();
    QCOMPARE(f.sent, (QStringList{"b", "c"}));
}

void WatchdogTest::loadWaitsForAnAnswerAskedAfterIt()
{
    Fixture f; // the first question is out
    f.load("a");
    QCOMPARE(f.questions.size(), 2);
    // The renderer may have hung since it took the first question.
    f.questions.takeFirst()();
    QCOMPARE(f.sent, QStringList());
    f.questions.takeFirst()();
    QCOMPARE(f.sent, QStringList{"a"});

    // With no renderer (until a load starts one) there is nothing to wait for.
    f.pid = 0;
    f.load("b");
    QCOMPARE(f.sent, (QStringList{"a", "b"}));
}

void WatchdogTest::loadReplacingOneUnderWay_data()
{
    QTest::addColumn<bool>("loadsEnd");
    // The first load's document hangs the renderer before the second reaches it.
    QTest::newRow("renderer hung by the first") << false;
    // The second came through: a silence after it is nothing the user waits for.
    QTest::newRow("loads over") << true;
}

void WatchdogTest::loadReplacingOneUnderWay()
{
    QFETCH(bool, loadsEnd);
    Fixture f;
    f.load("a");
    f.answer();
    f.loading = true;
    f.load("b");
    f.answer(); // before the renderer took "a"'s document
    QCOMPARE(f.sent, (QStringList{"a", "b"}));
    if (loadsEnd) {
        f.loading = false;
        f.dog.loadsEnded();
    }
    f.pass(Limit + 2 * Tick, false); // asked at the first tick, silent a tick past the limit
    QCOMPARE(f.ended.size(), loadsEnd ? 0 : 1);
    if (loadsEnd)
        return;

    f.dog.rendererEnded();
    f.questions.clear();
    f.pid = 0; // the engine may still report the dead renderer's load under way
    QTRY_COMPARE(f.sent, (QStringList{"a", "b", "b"}));
    // Once only: should it hang the new renderer itself, or take long to start, it is a site
    // nothing waits for.
    f.pid = 200;
    f.pass(Limit * Watchdog::IdleLimitFactor, false);
    QCOMPARE(f.ended.size(), 1);
}

void WatchdogTest::answerOfAnEndedRenderer()
{
    Fixture f;
    f.pass(2000, false);
    f.load("a");
    f.loading = true; // the engine still reports the hung renderer's load
    f.pass(Limit, false);
    QCOMPARE(f.ended, QList<qint64>{100});
    f.dog.rendererEnded();
    f.pid = 0;
    f.answer();                      // the engine calls back the dead renderer's questions, empty
    QCOMPARE(f.sent, QStringList()); // not before the engine is done with the dead renderer
    QTRY_COMPARE(f.sent, QStringList{"a"});
    // The new renderer, slow to start, is a renderer nothing waits for.
    f.pid = 200;
    f.pass(2 * Limit, false);
    QCOMPARE(f.ended, QList<qint64>{100});
}

void WatchdogTest::answerAfterWatchdogGone()
{
    std::function<void()> answered;
    {
        Fixture f;
        answered = f.questions.first();
    }
    answered(); // the engine can answer after its page, and the watchdog, are gone
}

QTEST_GUILESS_MAIN(WatchdogTest)
#include "tst_watchdog.moc"

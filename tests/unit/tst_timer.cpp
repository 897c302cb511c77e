// SPDX-License-Identifier: MIT
#include "platform/failure/failure.h"
#include "platform/timer/timer.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

class TimerTest : public QObject
{
    Q_OBJECT
private slots:
    void enablingRunningTimerKeepsItsCount();
    void firesEveryIntervalUntilDisabled();
    void disablingStoppedTimerDoesNothing();
    void refusedTimerRaises();
};

void TimerTest::enablingRunningTimerKeepsItsCount()
{
    Timer timer(400);
    // The count is read from the timer itself, not from a clock that a busy machine would run
    // past: a restart would set it back to the whole interval.
    const QTimer *count = timer.findChild<QTimer *>();
    QVERIFY(count);
    QSignalSpy ticks(&timer, &Timer::timeout);
    timer.setEnabled(true);
    QTest::qWait(250);
    const int left = count->remainingTime();
    timer.setEnabled(true);
    QVERIFY2(
        count->remainingTime() <= left,
        qPrintable(
            QStringLiteral("%1 ms left before, %2 after").arg(left).arg(count->remainingTime())));
    QVERIFY(ticks.wait(10000));
}

void TimerTest::firesEveryIntervalUntilDisabled()
{
    Timer timer(50);
    QSignalSpy ticks(&timer, &Timer::timeout);
    timer.setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, 5000);
    QVERIFY(timer.enabled());
    timer.setEnabled(false);
    const int seen = ticks.count();
    QTest::qWait(200);
    QCOMPARE(ticks.count(), seen);
}

void TimerTest::disablingStoppedTimerDoesNothing()
{
    Timer timer(50);
    QSignalSpy ticks(&timer, &Timer::timeout);
    timer.setEnabled(false);
    QVERIFY(!timer.enabled());
    QTest::qWait(150);
    QCOMPARE(ticks.count(), 0);
    timer.setEnabled(true); // and it still starts afterwards
    QVERIFY(ticks.wait(10000));
}

void TimerTest::refusedTimerRaises()
{
    // A timer whose thread has no event loop cannot be started.
    QThread idle;
    Timer timer(100);
    timer.moveToThread(&idle);
    try {
        timer.setEnabled(true);
        QFAIL("no error raised");
    } catch (const Failure &failure) {
        QCOMPARE(failure.message(), QStringLiteral("Not enough timers available"));
    }
    QVERIFY(!timer.enabled());
}

QTEST_GUILESS_MAIN(TimerTest)
#include "tst_timer.moc"

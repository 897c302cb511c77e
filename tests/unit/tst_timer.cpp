// SPDX-License-Identifier: MIT
#include "platform/failure.h"
#include "platform/timer.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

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
    QElapsedTimer clock;
    QSignalSpy ticks(&timer, &Timer::timeout);
    timer.setEnabled(true);
    clock.start();
    QTest::qWait(250);
    timer.setEnabled(true); // must not restart: a restart would tick at 650 ms
    QVERIFY(ticks.wait(2000));
    QVERIFY2(clock.elapsed() < 600, qPrintable(QString::number(clock.elapsed())));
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
    QVERIFY(ticks.wait(2000));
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

TORNIVO_TEST_MAIN(TimerTest)
#include "tst_timer.moc"

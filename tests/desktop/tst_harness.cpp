// SPDX-License-Identifier: MIT
// The tests' own harness: a desktop test program that dies mid-run, however it dies, leaves
// none of its processes behind (its displays, window manager, the program and the browser
// engine's processes), so that nothing outlives it and holds the test runner's output.
#include "tests/support/testmain.h"
#include "tools/desktop/desktop.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <csignal>

namespace {

struct ProcessInfo
{
    qint64 parent = 0;
    char state = 0;
    QString command;
};

QMap<qint64, ProcessInfo> processTable()
{
    QMap<qint64, ProcessInfo> table;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) || !command.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state parent ...": the name may hold spaces and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2)
            continue;
        table.insert(pid, {fields[1].toLongLong(), fields[0].at(0),
                           QString::fromLocal8Bit(command.readAll().replace('\0', ' '))});
    }
    return table;
}

// The process and all of its descendants, alive now.
QMap<qint64, QString> processTree(qint64 root)
{
    const QMap<qint64, ProcessInfo> table = processTable();
    QMap<qint64, QString> tree;
    QSet<qint64> level{root};
    while (!level.isEmpty()) {
        QSet<qint64> next;
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (level.contains(it.key()) && it->state != 'Z')
                tree.insert(it.key(), it->command);
            if (level.contains(it->parent))
                next.insert(it.key());
        }
        level = next;
    }
    return tree;
}

// Those of `processes` still alive (a zombie has ended; only its parent has not looked).
QStringList alive(const QMap<qint64, QString> &processes)
{
    const QMap<qint64, ProcessInfo> table = processTable();
    QStringList found;
    for (auto it = processes.begin(); it != processes.end(); ++it)
        if (table.contains(it.key()) && table[it.key()].state != 'Z')
            found << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    return found;
}

} // namespace

class HarnessTest : public QObject
{
    Q_OBJECT

private slots:
    void deadTestLeavesNoProcess_data();
    void deadTestLeavesNoProcess();
};

void HarnessTest::deadTestLeavesNoProcess_data()
{
    QTest::addColumn<bool>("throughWrapper");
    QTest::addColumn<int>("signal");
    // Qt Test's time limit aborts the test program; CTest's kills what it started: the
    // script that gives the test program a display of its own.
    QTest::newRow("test program aborted") << false << SIGABRT;
    QTest::newRow("test program killed") << false << SIGKILL;
    QTest::newRow("display script killed") << true << SIGKILL;
}

void HarnessTest::deadTestLeavesNoProcess()
{
    QFETCH(bool, throughWrapper);
    QFETCH(int, signal);
    // A whole run on a desktop of its own: a display, a window manager, the program and its
    // browser engine.
    const QString victim = QStringLiteral(TORNIVO_DESKTOP_TEST);
    QProcess test;
    endWithThisProcess(test, SIGKILL);
    test.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    test.setStandardOutputFile(QProcess::nullDevice());
    if (throughWrapper)
        test.start(QStringLiteral(TORNIVO_SOURCE_DIR "/scripts/with-xvfb.sh"),
                   {victim, QStringLiteral("desktops:openbox")});
    else
        test.start(victim, {QStringLiteral("desktops:openbox")});
    QVERIFY(test.waitForStarted());

    QMap<qint64, QString> tree;
    const auto running = [&] {
        tree = processTree(test.processId());
        const QStringList commands = tree.values();
        const auto has = [&](const char *name) {
            return std::any_of(commands.begin(), commands.end(),
                               [name](const QString &c) { return c.contains(name); });
        };
        return has("Xvfb") && has("openbox") && has("app/tornivo") && has("QtWebEngineProcess");
    };
    QVERIFY2(QTest::qWaitFor(running, 120000),
             qPrintable(QStringList(tree.values()).join(QLatin1Char('\n'))));

    ::kill(pid_t(test.processId()), signal);
    // On an abort Qt Test first prints every thread's stack with gdb, which takes a while.
    QVERIFY(test.waitForFinished(DueMs));
    QStringList left;
    QVERIFY2(QTest::qWaitFor([&] { return (left = alive(tree)).isEmpty(); }, DueMs),
             qPrintable(left.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(HarnessTest)
#include "tst_harness.moc"

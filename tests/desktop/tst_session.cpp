// SPDX-License-Identifier: MIT
// tornivo as a desktop session starts it: its command line (the options every program has,
// and the address to start from), a display that cannot be opened, its desktop entry opening
// a link with it, and a session without a bus or a runtime folder, where a run still leaves no
// process and no file, also when the session ends it with a signal or a run before was killed.
#include "tests/support/testmain.h"
#include "tools/desktop/desktop.h"
#include "tools/driver/pages.h"
#include "tools/driver/sites.h"
#include "tools/driver/testserver.h"

#include <QDirIterator>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>

class SessionTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void endsBeforeAnyWindow_data();
    void endsBeforeAnyWindow();
    void addressArgument_data();
    void addressArgument();
    void desktopEntryOpensALink();
    void noBusAndNoRuntimeFolderLeaveNothing_data();
    void noBusAndNoRuntimeFolderLeaveNothing();

private:
    // Keys as a user types them, to the window, once the window system has given it the focus.
    void type(const QString &window, const QStringList &xdotoolArguments) const;
    std::unique_ptr<VirtualDesktop> m_desktop;
    TestServer m_server;
};

namespace {

// The processes that inherited the given HOME, still alive.
QList<qint64> processesWithHome(const QString &home)
{
    const QByteArray variable = "HOME=" + QFile::encodeName(home);
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile environment(QStringLiteral("/proc/%1/environ").arg(entry));
        if (isPid && environment.open(QIODevice::ReadOnly) &&
            environment.readAll().split('\0').contains(variable))
            found << pid;
    }
    return found;
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

void SessionTest::initTestCase()
{
    m_desktop = std::make_unique<VirtualDesktop>();
    QVERIFY(m_desktop->isReady());
    for (const char *path : {"/passes", "/fails", "/linked", "/closed", "/terminated", "/hung-up",
                             "/missing", "/after-killed"})
        m_server.serve(path, Site::framed());
}

void SessionTest::type(const QString &window, const QStringList &xdotoolArguments) const
{
    m_desktop->run("xdotool", {"windowactivate", "--sync", window});
    const auto active = [this] { return m_desktop->run("xdotool", {"getactivewindow"}); };
    // Which window holds the keyboard instead, by its name, and the windows on the screen.
    QVERIFY2(QTest::qWaitFor([&] { return active() == window; }, DueMs),
             qPrintable(
                 QStringLiteral("active instead: %1 (%2); visible: %3")
                     .arg(active(), m_desktop->run("xdotool", {"getactivewindow", "getwindowname"}),
                          m_desktop->run("xdotool", {"search", "--onlyvisible", "--name", "."})
                              .replace(QLatin1Char('\n'), QLatin1Char(' ')))));
    QTest::qWait(300);
    m_desktop->run("xdotool", xdotoolArguments);
}

void SessionTest::endsBeforeAnyWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output"); // a pattern for standard output
    QTest::addColumn<QString>("errors"); // and one for standard error
    // Settings over those of no display at all on X ("NAME=" removes one).
    QTest::addColumn<QStringList>("settings");

    const QString help = QStringLiteral("(?s)^Usage: \\S*tornivo \\[options\\] \\[address\\]\\n.*"
                                        "-h, --help +Shows this help and ends\\.\\n.*"
                                        "-v, --version +Shows the version and ends\\.\\n.*"
                                        "address +The address to show in the address box.*$");
    const QString version = QStringLiteral("^tornivo " TORNIVO_VERSION "\\n$");
    const QString tryHelp = QStringLiteral("\\nTry 'tornivo --help' for more information\\.\\n$");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << help << "^$" << QStringList();
    QTest::newRow("-h, after an address")
        << QStringList{"http://www.given.example", "-h"} << 0 << help << "^$" << QStringList();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << "^$" << QStringList();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << version << "^$" << QStringList();
    QTest::newRow("an unknown option")
        << QStringList{"--frobnicate"} << 2 << "^$"
        << "^tornivo: Unknown option 'frobnicate'\\." + tryHelp << QStringList();
    QTest::newRow("an unknown short option, with an address")
        << QStringList{"-x", "http://www.given.example"} << 2 << "^$"
        << "^tornivo: Unknown option 'x'\\." + tryHelp << QStringList();
    QTest::newRow("two addresses")
        << QStringList{"http://a.example", "http://b.example"} << 2 << "^$"
        << "^tornivo: only one address can be given\\." + tryHelp << QStringList();
    QTest::newRow("a value Qt's option lacks")
        << QStringList{"-display"} << 2 << "^$"
        << "^tornivo: Missing value after '-display'\\." + tryHelp << QStringList();
    // Qt would end with an abort and its own advice; one line says what to check instead.
    const QString noDisplay = QStringLiteral("^tornivo: no display could be opened; check ");
    const QString nowhere = QStringLiteral("/nonexistent/wayland-tornivo");
    QTest::newRow("no display") << QStringList() << 1 << "^$"
                                << noDisplay + "DISPLAY \\(not set\\)\\.\\n$" << QStringList();
    QTest::newRow("a display that is not there")
        << QStringList() << 1 << "^$" << noDisplay + "DISPLAY \\(\":32767\"\\)\\.\\n$"
        << QStringList{"DISPLAY=:32767"};
    QTest::newRow("-display naming one that is not there")
        << QStringList{"-display", ":32767"} << 1 << "^$"
        << noDisplay + "the -display option \\(\":32767\"\\)\\.\\n$" << QStringList();
    QTest::newRow("-platform over QT_QPA_PLATFORM, no compositor")
        << QStringList{"-platform", "wayland"} << 1 << "^$"
        << noDisplay + "WAYLAND_DISPLAY \\(\"" + nowhere + "\"\\)\\.\\n$"
        << QStringList{"WAYLAND_DISPLAY=" + nowhere};
    // The program runs on X wherever DISPLAY names one, also in a Wayland session.
    QTest::newRow("a Wayland session, its X display not there")
        << QStringList() << 1 << "^$" << noDisplay + "DISPLAY \\(\":32767\"\\)\\.\\n$"
        << QStringList{"QT_QPA_PLATFORM=", "XDG_SESSION_TYPE=wayland", "DISPLAY=:32767"};
    QTest::newRow("a Wayland session, no display there")
        << QStringList() << 1 << "^$"
        << noDisplay + "WAYLAND_DISPLAY \\(not set\\), XDG_RUNTIME_DIR \\(not set\\), "
                       "DISPLAY \\(not set\\)\\.\\n$"
        << QStringList{"QT_QPA_PLATFORM=", "XDG_SESSION_TYPE=wayland", "DISPLAY="};
}

void SessionTest::endsBeforeAnyWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, errors);
    QFETCH(QStringList, settings);
    // No display at all: a program that went on to its windows would fail or wait there. Nor
    // a runtime folder: one the program made would be seen in the temporary folder.
    QTemporaryDir temporary;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    for (const QString &setting : settings) {
        const QString name = setting.section(QLatin1Char('='), 0, 0);
        const QString value = setting.section(QLatin1Char('='), 1);
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }
    QProcess tornivo;
    tornivo.setProcessEnvironment(environment);
    tornivo.start(QStringLiteral(TORNIVO_EXECUTABLE), arguments);
    QVERIFY(tornivo.waitForFinished(DueMs));
    const QString printed = QString::fromLocal8Bit(tornivo.readAllStandardOutput());
    const QString reported = QString::fromLocal8Bit(tornivo.readAllStandardError());
    QCOMPARE(tornivo.exitStatus(), QProcess::NormalExit);
    QVERIFY2(QRegularExpression(output).match(printed).hasMatch(), qPrintable(printed));
    QVERIFY2(QRegularExpression(errors).match(reported).hasMatch(), qPrintable(reported));
    QCOMPARE(tornivo.exitCode(), status);
    QCOMPARE(filesUnder(temporary.path()), QStringList());
}

void SessionTest::addressArgument_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("passesTheRule");
    QTest::newRow("passes the address rule") << "/passes" << true;
    QTest::newRow("fails the address rule: no scheme") << "/fails" << false;
}

void SessionTest::addressArgument()
{
    QFETCH(QString, path);
    QFETCH(bool, passesTheRule);
    QString address = m_server.url(path).toString();
    if (!passesTheRule)
        address.remove(0, QStringLiteral("http://").size());
    TornivoProcess tornivo(*m_desktop, QProcessEnvironment(), QString(), {address});
    const QString window = m_desktop->waitForWindow(pages::caption(Page::Address), DueMs);
    QVERIFY2(!window.isEmpty(), tornivo.process().readAll().constData());

    // Nothing loads by itself; Enter presses Continue when the rule lets it.
    QTest::qWait(2000);
    QCOMPARE(m_server.requests(path), 0);
    type(window, {"key", "Return"});
    if (!passesTheRule) {
        QTest::qWait(2000);
        QCOMPARE(m_server.requests(path), 0);
        // The box holds the address as given: with the scheme in front, it loads.
        type(window, {"key", "Home"});
        type(window, {"type", "--delay", "50", "http://"});
        type(window, {"key", "Return"});
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests(path), 1, DueMs);

    m_desktop->closeWindow(pages::caption(Page::Address));
    QVERIFY(tornivo.finished(DueMs));
    QCOMPARE(tornivo.process().exitCode(), 0);
    QCOMPARE(QString::fromUtf8(tornivo.process().readAll()), QString());
    QCOMPARE(tornivo.writtenFiles(), QStringList());
}

void SessionTest::desktopEntryOpensALink()
{
    // The entry as installed, and the program under its name on the PATH: GLib's launcher
    // (as file managers and browsers use it) fills in the link for the entry's Exec line.
    QTemporaryDir session;
    QVERIFY(QDir(session.path()).mkpath("share/applications"));
    QVERIFY(QDir(session.path()).mkpath("bin"));
    const QString entry = session.filePath("share/applications/tornivo.desktop");
    QVERIFY(QFile::copy(QStringLiteral(TORNIVO_BINARY_DIR "/tornivo.desktop"), entry));
    QVERIFY(QFile::link(QStringLiteral(TORNIVO_EXECUTABLE), session.filePath("bin/tornivo")));
    QProcessEnvironment environment;
    environment.insert("PATH", session.filePath("bin") + ":" + qEnvironmentVariable("PATH"));
    environment.insert("XDG_DATA_DIRS", session.filePath("share"));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    TornivoProcess launcher(*m_desktop, environment, QStringLiteral("gio"),
                            {"launch", entry, m_server.url("/linked").toString()});
    QVERIFY(launcher.finished(DueMs));
    QCOMPARE(launcher.process().exitCode(), 0);

    const QString window = m_desktop->waitForWindow(pages::caption(Page::Address), DueMs);
    QVERIFY(!window.isEmpty());
    // The launcher has gone; the program is found by its window.
    const QString pid =
        m_desktop->run("xprop", {"-id", window, "_NET_WM_PID"}).section(QLatin1Char(' '), -1);
    QVERIFY(QFileInfo::exists("/proc/" + pid));
    QTest::qWait(1000);
    QCOMPARE(m_server.requests("/linked"), 0);
    type(window, {"key", "Return"});
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests("/linked"), 1, DueMs);
    m_desktop->closeWindow(pages::caption(Page::Address));
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists("/proc/" + pid), DueMs);
}

void SessionTest::noBusAndNoRuntimeFolderLeaveNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("runtimeMissing"); // XDG_RUNTIME_DIR names a folder that is not there
    QTest::addColumn<bool>("killedBefore");   // a run was ended with SIGKILL just before
    QTest::addColumn<int>("signal");          // how the run ends: 0 for its window's close box
    QTest::newRow("closed") << "/closed" << false << false << 0;
    QTest::newRow("SIGTERM, the desktop logging out") << "/terminated" << false << false << SIGTERM;
    QTest::newRow("SIGHUP, the X session ending") << "/hung-up" << false << false << SIGHUP;
    QTest::newRow("the runtime folder named is missing") << "/missing" << true << false << 0;
    QTest::newRow("after a run killed") << "/after-killed" << false << true << 0;
}

void SessionTest::noBusAndNoRuntimeFolderLeaveNothing()
{
    QFETCH(QString, path);
    QFETCH(bool, runtimeMissing);
    QFETCH(bool, killedBefore);
    QFETCH(int, signal);
    // D-Bus starts a bus of its own for a program that names none, where dbus-x11 is there to
    // do it: the case to test.
    QVERIFY2(QFileInfo::exists(QStringLiteral("/usr/bin/dbus-launch")),
             "dbus-x11 is missing: scripts/setup.sh test installs it");
    ScratchFolders folders;
    QTemporaryDir temporary;
    QProcessEnvironment environment = m_desktop->environment();
    for (const auto &[name, value] : folders.variables())
        environment.insert(QString::fromLatin1(name), value);
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    if (runtimeMissing)
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), temporary.filePath("runtime"));
    environment.remove(QStringLiteral("TORNIVO_DEBUG"));
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    QProcess tornivo;
    tornivo.setProcessEnvironment(environment);
    tornivo.setWorkingDirectory(folders.path("work"));
    tornivo.setProcessChannelMode(QProcess::MergedChannels);
    const auto stopOnFailure = qScopeGuard([&tornivo] {
        tornivo.kill();
        tornivo.waitForFinished(5000);
    });

    if (killedBefore) {
        // Killed once its window shows: nothing of the run can clean up after it.
        tornivo.start(QStringLiteral(TORNIVO_EXECUTABLE));
        QVERIFY(!m_desktop->waitForWindow(pages::caption(Page::Address), DueMs).isEmpty());
        tornivo.kill();
        QVERIFY(tornivo.waitForFinished(DueMs));
        QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->isWindowVisible(pages::caption(Page::Address)), DueMs);
        QTRY_COMPARE_WITH_TIMEOUT(processesWithHome(folders.path("home")), QList<qint64>(), DueMs);
        tornivo.readAll();
    }
    tornivo.start(QStringLiteral(TORNIVO_EXECUTABLE), {m_server.url(path).toString()});

    // A whole load, so that the browser engine's processes have run too.
    const QString window = m_desktop->waitForWindow(pages::caption(Page::Address), DueMs);
    QVERIFY2(!window.isEmpty(), tornivo.readAll().constData());
    type(window, {"key", "Return"});
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests(path), 1, DueMs);
    if (signal == 0)
        QVERIFY(m_desktop->closeWindow(pages::caption(Page::Address)));
    else
        QCOMPARE(::kill(pid_t(tornivo.processId()), signal), 0);
    // Ended as a close ends it, whatever asked.
    QVERIFY(tornivo.waitForFinished(DueMs));
    QCOMPARE(tornivo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tornivo.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(tornivo.readAll()), QString());

    // Nothing outlives the run: no bus, no engine process, no folder, not even the runtime
    // folder named, nor one a killed run left.
    QTRY_COMPARE_WITH_TIMEOUT(processesWithHome(folders.path("home")), QList<qint64>(), DueMs);
    QCOMPARE(folders.writtenFiles(), QStringList());
    QCOMPARE(filesUnder(temporary.path()), QStringList());
}

TORNIVO_TEST_MAIN(SessionTest)
#include "tst_session.moc"

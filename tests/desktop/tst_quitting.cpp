// SPDX-License-Identifier: MIT
// The real program closed, or asked to end by a signal as a desktop's log-out, Ctrl+C or a
// closed terminal asks, at awkward moments of a run: while it starts, while a site keeps a
// script dialog coming or a load goes on, during the capture second, and with the preview or
// the spinning card in front while the site behind reloads itself. Each time it ends with
// status 0, reports no crash, leaves no browser process running and writes nothing.
#include "tests/support/testmain.h"
#include "tools/desktop/desktop.h"
#include "tools/driver/pages.h"
#include "tools/driver/sites.h"
#include "tools/driver/testserver.h"

#include <csignal>

class QuittingTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void closingEndsTheProgramCleanly_data();
    void closingEndsTheProgramCleanly();

private:
    // Types the address into the address page and presses Enter; true once it is requested.
    bool load(const QString &window, const QString &path);
    // Waits until a window with the caption of `page` (the preview's and the scene's are
    // alike) other than `other` shows.
    QString waitForPageWindow(Page page, const QString &other) const;

    std::unique_ptr<VirtualDesktop> m_desktop;
    TestServer m_server;
};

void QuittingTest::initTestCase()
{
    m_desktop = std::make_unique<VirtualDesktop>();
    QVERIFY(m_desktop->isReady());

    TestServer::Page never;
    never.delayMs = 600000;
    m_server.serve("/never", never);
    m_server.serve("/never-finishes", Site::framedWith("<img src='/never'>"));
    // Dialog after dialog, and a load that never ends, so no capture takes the page away.
    // The first answered dialog calls the test in; a dialog left open would keep it out.
    m_server.serve("/dialogs",
                   Site::framedWith(Site::script("alert('tornivo'); fetch('/dialogs-answered');"
                                                 "(function again() {"
                                                 "  alert('tornivo'); confirm('?');"
                                                 "  setTimeout(again, 0); })();") +
                                    "<img src='/never'>"));
    // Tells the test when the document is complete: the capture follows a second later.
    m_server.serve("/capture-second",
                   Site::framedWith(Site::script("onload = function () { fetch('/loaded'); };")));
    m_server.serve("/reloads-itself",
                   Site::framedWith(
                       Site::script("onload = function () {"
                                    "  setTimeout(function () { location.reload(); }, 200); };")));
}

void QuittingTest::closingEndsTheProgramCleanly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("moment"); // path the site requests when the moment has come
    // -1 while it starts, before its event loop; 0 address page, 1 preview page, 2 scene page
    QTest::addColumn<int>("pageWindow");
    QTest::addColumn<int>("signal"); // 0: the window's close box

    QTest::newRow("address page, script dialogs coming") << "/dialogs"
                                                         << "/dialogs-answered" << 0 << 0;
    QTest::newRow("address page, during the capture second") << "/capture-second"
                                                             << "/loaded" << 0 << 0;
    QTest::newRow("preview page, site reloading itself")
        << "/reloads-itself" << QString() << 1 << 0;
    QTest::newRow("scene page, site reloading itself") << "/reloads-itself" << QString() << 2 << 0;

    QTest::newRow("starting, SIGTERM") << QString() << QString() << -1 << SIGTERM;
    QTest::newRow("address page, script dialogs coming, SIGTERM")
        << "/dialogs"
        << "/dialogs-answered" << 0 << SIGTERM;
    QTest::newRow("address page, a load going on, SIGINT") << "/never-finishes"
                                                           << "/never" << 0 << SIGINT;
    QTest::newRow("preview page, site reloading itself, SIGHUP")
        << "/reloads-itself" << QString() << 1 << SIGHUP;
    QTest::newRow("scene page, site reloading itself, SIGTERM")
        << "/reloads-itself" << QString() << 2 << SIGTERM;
}

void QuittingTest::closingEndsTheProgramCleanly()
{
    QFETCH(QString, path);
    QFETCH(QString, moment);
    QFETCH(int, pageWindow);
    QFETCH(int, signal);

    // The start-up's phases say when the application object is there.
    QProcessEnvironment environment;
    environment.insert("QT_LOGGING_RULES", "tornivo.startup.debug=true");
    TornivoProcess tornivo(*m_desktop, environment);
    QByteArray output;
    QString window;
    if (pageWindow < 0) {
        // Before the pages, the browser engine and the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(
            (output += tornivo.process().readAll()).contains("phase application object"), DueMs);
    } else {
        const QString main = m_desktop->waitForActiveWindow(pages::caption(Page::Address));
        QVERIFY2(!main.isEmpty(), tornivo.process().readAll().constData());
        QVERIFY(load(main, path));
        window = main;
        if (!moment.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(m_server.requests(moment) > 0, DueMs);
        if (pageWindow >= 1) {
            window = waitForPageWindow(Page::Preview, QString());
            QVERIFY(!window.isEmpty());
        }
        if (pageWindow == 2) {
            m_desktop->clickForward(window, Page::Preview); // Promote
            window = waitForPageWindow(Page::Scene, window);
            QVERIFY(!window.isEmpty());
        }
        QVERIFY(!tornivo.browserProcesses().isEmpty());
    }

    if (signal == 0)
        m_desktop->run("wmctrl", {"-i", "-c", window});
    else
        QCOMPARE(::kill(pid_t(tornivo.process().processId()), signal), 0);

    QVERIFY(tornivo.finished(DueMs));
    output += tornivo.process().readAll();
    QCOMPARE(tornivo.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(tornivo.process().exitCode(), 0);
    for (const char *alarm : {"crash", "segmentation", "abort", "core dumped"})
        QVERIFY2(!output.toLower().contains(alarm), output.constData());
    QTRY_COMPARE_WITH_TIMEOUT(tornivo.browserProcesses(), QList<qint64>(), DueMs);
    QCOMPARE(tornivo.writtenFiles(), QStringList());
}

bool QuittingTest::load(const QString &window, const QString &path)
{
    const int before = m_server.requests(path);
    m_desktop->typeAddress(window, m_server.url(path));
    return QTest::qWaitFor([&] { return m_server.requests(path) > before; }, DueMs);
}

QString QuittingTest::waitForPageWindow(Page page, const QString &other) const
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString window = m_desktop->waitForWindow(pages::caption(page), DueMs);
        if (!window.isEmpty() && window != other)
            return window;
        QTest::qWait(200);
    }
    return {};
}

TORNIVO_TEST_MAIN(QuittingTest)
#include "tst_quitting.moc"

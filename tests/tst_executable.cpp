// tornivo started as a program on a desktop with a window manager: its main window, the end
// of the program when the window is closed, also during a load, with nothing written and
// nothing printed unless TORNIVO_DEBUG asks for the engine's messages, and a site that hangs
// its renderer, then loads, in real time.
#include "desktop.h"
#include "testmain.h"
#include "testserver.h"

class ExecutableTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void closingTheAddressPageEndsTheProgram_data();
    void closingTheAddressPageEndsTheProgram();
    void wholeLoadWritesNothing();
    void debugVariableBringsBackTheEngineMessages();
    void hungSiteLoadsAfterContinueComesBack();

private:
    std::unique_ptr<VirtualDesktop> m_desktop;
    TestServer m_server;
};

static const QString MainCaption = QStringLiteral("Раскрутка сайта tornivo v1.04");

// What a run adds to its environment: TORNIVO_DEBUG with the given value.
static QProcessEnvironment debugging(const char *value)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("TORNIVO_DEBUG"), QString::fromLatin1(value));
    return environment;
}

void ExecutableTest::initTestCase()
{
    m_desktop = std::make_unique<VirtualDesktop>();
    QVERIFY(m_desktop->isReady());
    TestServer::Page slow;
    slow.body = TestServer::framedPage("white", "black");
    slow.delayMs = 60000; // still loading when the window is closed
    m_server.serve("/slow", slow);
    m_server.serve("/site", TestServer::framedPage("#2050a0", "#e02020"));
    m_server.serve("/hangs", "<script>while (true) {}</script>");
}

void ExecutableTest::closingTheAddressPageEndsTheProgram_data()
{
    QTest::addColumn<bool>("loading");
    QTest::newRow("idle") << false;
    QTest::newRow("while a site loads") << true;
}

void ExecutableTest::closingTheAddressPageEndsTheProgram()
{
    QFETCH(bool, loading);
    TornivoProcess tornivo(*m_desktop, debugging("0"));
    const QString window = m_desktop->waitForWindow(MainCaption);
    QVERIFY2(!window.isEmpty(), tornivo.process().readAll().constData());

    if (loading) {
        m_desktop->typeAddress(window, m_server.url("/slow"));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requests("/slow") == 1, 20000);
    }

    m_desktop->closeWindow(MainCaption);
    QVERIFY(tornivo.finished(20000));
    QCOMPARE(tornivo.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(tornivo.process().exitCode(), 0);
    QCOMPARE(tornivo.writtenFiles(), QStringList());
    QCOMPARE(QString::fromUtf8(tornivo.process().readAll()), QString());
}

void ExecutableTest::wholeLoadWritesNothing()
{
    TornivoProcess tornivo(*m_desktop);
    const QString window = m_desktop->waitForWindow(MainCaption);
    QVERIFY(!window.isEmpty());
    m_desktop->typeAddress(window, m_server.url("/site"));
    // One second after the load the preview page replaces the address page.
    QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->isWindowVisible(MainCaption), 30000);
    const QString preview = m_desktop->waitForWindow(QStringLiteral("Раскрутка сайта"));
    QVERIFY(!preview.isEmpty());

    m_desktop->run("wmctrl", {"-i", "-c", preview});
    QVERIFY(tornivo.finished(20000));
    QCOMPARE(tornivo.process().exitCode(), 0);
    QCOMPARE(tornivo.writtenFiles(), QStringList());
}

void ExecutableTest::debugVariableBringsBackTheEngineMessages()
{
    TornivoProcess tornivo(*m_desktop, debugging("1"));
    QVERIFY(!m_desktop->waitForWindow(MainCaption).isEmpty());
    m_desktop->closeWindow(MainCaption);
    QVERIFY(tornivo.finished(20000));
    QCOMPARE(tornivo.process().exitCode(), 0);
    // Qt WebEngine's report of its set-up, which it prints as the engine starts.
    QVERIFY(tornivo.process().readAll().contains("qt.webenginecontext"));
}

void ExecutableTest::hungSiteLoadsAfterContinueComesBack()
{
    TornivoProcess tornivo(*m_desktop);
    const QString window = m_desktop->waitForWindow(MainCaption);
    QVERIFY(!window.isEmpty());
    m_desktop->typeAddress(window, m_server.url("/hangs"));
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests("/hangs") == 1, 20000);

    // Continue comes back after ten seconds; the user tries once more, in vain, and then
    // types a page of the same site, which takes the focus from Continue to the box.
    QTest::qWait(10500);
    m_desktop->clickForward(window);
    m_desktop->typeAddress(window, m_server.url("/site"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->isWindowVisible(MainCaption), 30000);
    const QString preview = m_desktop->waitForWindow(QStringLiteral("Раскрутка сайта"));
    QVERIFY(!preview.isEmpty());
    const QImage shot = m_desktop->screenshot(preview);
    QCOMPARE(shot.pixel(200, 200) & 0xffffff, qRgb(0x20, 0x50, 0xa0) & 0xffffff);

    m_desktop->run("wmctrl", {"-i", "-c", preview});
    QVERIFY(tornivo.finished(20000));
    QCOMPARE(tornivo.process().exitCode(), 0);
}

TORNIVO_TEST_MAIN(ExecutableTest)
#include "tst_executable.moc"

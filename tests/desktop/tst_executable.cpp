// SPDX-License-Identifier: MIT
// tornivo started as a program on a desktop with a window manager: its main window with its
// icon and class, the end of the program when the window is closed, also during a load, with
// nothing written and nothing printed unless TORNIVO_DEBUG asks for the engine's messages, a
// whole run with the keyboard alone, and a site that hangs its renderer, then loads, in real
// time.
#include "pages/theend/theend.h"
#include "tests/support/opener.h"
#include "tests/support/testmain.h"
#include "tools/desktop/desktop.h"
#include "tools/desktop/usersteps.h"
#include "tools/driver/pages.h"
#include "tools/driver/sites.h"
#include "tools/driver/testserver.h"

class ExecutableTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void closingTheAddressPageEndsTheProgram_data();
    void closingTheAddressPageEndsTheProgram();
    void wholeLoadWritesNothing();
    void iconClassAndTitles();
    void keyboardOnly();
    void debugVariableBringsBackTheEngineMessages();
    void hungSiteLoadsAfterContinueComesBack();

private:
    // What the window manager is told of a window: the icon's sizes, the class, the names.
    QString properties(const QString &window) const;
    std::unique_ptr<VirtualDesktop> m_desktop;
    TestServer m_server;
};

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
    m_server.serve("/hangs", "<script>while (true) {}</script>");
    m_server.serve("/site", Site::framed());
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
    const QString window = m_desktop->waitForActiveWindow(pages::caption(Page::Address));
    QVERIFY2(!window.isEmpty(), tornivo.process().readAll().constData());

    if (loading) {
        m_desktop->typeAddress(window, m_server.url("/slow"));
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requests("/slow") == 1, DueMs);
    }

    m_desktop->closeWindow(pages::caption(Page::Address));
    QVERIFY(tornivo.finished(DueMs));
    QCOMPARE(tornivo.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(tornivo.process().exitCode(), 0);
    QCOMPARE(tornivo.writtenFiles(), QStringList());
    QCOMPARE(QString::fromUtf8(tornivo.process().readAll()), QString());
}

void ExecutableTest::wholeLoadWritesNothing()
{
    TornivoProcess tornivo(*m_desktop);
    const QString window = m_desktop->waitForActiveWindow(pages::caption(Page::Address));
    QVERIFY(!window.isEmpty());
    // One second after the load the preview page replaces the address page.
    const QString preview = usersteps::load(*m_desktop, window, m_server.url("/site"), DueMs);
    QVERIFY(!preview.isEmpty());

    m_desktop->run("wmctrl", {"-i", "-c", preview});
    QVERIFY(tornivo.finished(DueMs));
    QCOMPARE(tornivo.process().exitCode(), 0);
    QCOMPARE(tornivo.writtenFiles(), QStringList());
}

QString ExecutableTest::properties(const QString &window) const
{
    return m_desktop->run(
        "xprop", {"-id", window, "_NET_WM_ICON", "WM_CLASS", "_NET_WM_NAME", "_NET_WM_ICON_NAME"});
}

void ExecutableTest::iconClassAndTitles()
{
    TornivoProcess tornivo(*m_desktop);
    const QString window = m_desktop->waitForActiveWindow(pages::caption(Page::Address));
    QVERIFY(!window.isEmpty());
    const QString shown = properties(window);
    // Both pictures of the program's icon, for the title bar and for the task bar.
    QVERIFY2(shown.contains("Icon (16 x 16):"), qPrintable(shown.left(300)));
    QVERIFY(shown.contains("Icon (32 x 32):"));
    // The class that desktop entries name (StartupWMClass), and the caption exactly as it is:
    // the title is the icon name, never appended to the caption.
    QVERIFY(shown.contains(R"(WM_CLASS(STRING) = "tornivo", "tornivo")"));
    QVERIFY(shown.contains(
        QStringLiteral(R"(_NET_WM_NAME(UTF8_STRING) = "%1")").arg(pages::caption(Page::Address))));
    QVERIFY(shown.contains(
        QStringLiteral(R"(_NET_WM_ICON_NAME(UTF8_STRING) = "tornivo v1.04 - Раскрутка сайта")")));
    m_desktop->closeWindow(pages::caption(Page::Address));
    QVERIFY(tornivo.finished(DueMs));
}

void ExecutableTest::keyboardOnly()
{
    OpenerRecorder opener;
    TornivoProcess tornivo(*m_desktop, opener.environment());
    const QString main = m_desktop->waitForActiveWindow(pages::caption(Page::Address));
    QVERIFY(!main.isEmpty());
    // The address box has the focus with its text selected: typing replaces it, Enter loads.
    const QString preview = usersteps::load(*m_desktop, main, m_server.url("/site"), DueMs);
    QVERIFY(!preview.isEmpty());
    QVERIFY(properties(preview).contains("Icon (32 x 32):"));

    // Keys as a user types them, to the window that has the focus: each waits until the
    // window system has given it to the page.
    const auto key = [this](const QString &window, const QString &keys) {
        m_desktop->run("xdotool", {"windowactivate", "--sync", window});
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop->run("xdotool", {"getactivewindow"}), window, DueMs);
        QTest::qWait(300);
        m_desktop->run("xdotool", QStringList{"key", "--delay", "150"} + keys.split(' '));
        QTest::qWait(300);
    };
    // Promote has the focus: Enter presses it.
    key(preview, "Return");
    // The scene page replaces the preview: the one window of that caption, another one.
    const auto shownWithCaption = [this] {
        return m_desktop
            ->run("xdotool",
                  {"search", "--onlyvisible", "--name", "^" + pages::caption(Page::Scene) + "$"})
            .split('\n', Qt::SkipEmptyParts);
    };
    QString scene;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QStringList shown = shownWithCaption();
            scene = shown.size() == 1 && shown.first() != preview ? shown.first() : QString();
            return !scene.isEmpty();
        },
        DueMs));

    // Back has the focus while Finish is disabled. Once Finish is drawn enabled (dark text,
    // due 18 s after the entry), it has the focus, the user having left it where it was:
    // Enter presses it.
    QVERIFY2(m_desktop->waitForForwardLook(scene, Page::Scene, false, DueMs),
             qPrintable(QStringLiteral("The scene page was not drawn with Finish disabled "
                                       "within %1 s")
                            .arg(DueMs / 1000)));
    QVERIFY2(m_desktop->waitForForwardLook(scene, Page::Scene, true, 90000),
             "Finish was not drawn enabled within 90 s of the scene page's entry");
    key(scene, "Return");
    const QString farewell = m_desktop->waitForWindow(pages::caption(Page::Farewell), DueMs);
    QVERIFY(!farewell.isEmpty());
    QVERIFY(properties(farewell).contains("Icon (16 x 16):"));

    // Exit has the focus: two Tabs reach the text; the caret goes behind the last address
    // (before the full stop), and Ctrl+Enter opens it, as do the Menu key and Shift+F10
    // with the first entry of their menu.
    key(farewell, "Tab Tab ctrl+End Left ctrl+Return");
    const QString host = QUrl::fromUserInput(TfrmTheEnd::MakerHost.toString()).toString();
    QCOMPARE(opener.opened(1, DueMs), QStringList{host});
    key(farewell, "Menu");
    key(farewell, "Return");
    QCOMPARE(opener.opened(1, DueMs), QStringList{host});
    key(farewell, "shift+F10");
    key(farewell, "Return");
    QCOMPARE(opener.opened(1, DueMs), QStringList{host});

    // Shift+Tab leaves the text back to Back, then Exit; Enter ends the program.
    key(farewell, "shift+Tab shift+Tab Return");
    QVERIFY(tornivo.finished(DueMs));
    QCOMPARE(tornivo.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(tornivo.process().exitCode(), 0);
}

void ExecutableTest::debugVariableBringsBackTheEngineMessages()
{
    TornivoProcess tornivo(*m_desktop, debugging("1"));
    QVERIFY(!m_desktop->waitForActiveWindow(pages::caption(Page::Address)).isEmpty());
    m_desktop->closeWindow(pages::caption(Page::Address));
    QVERIFY(tornivo.finished(DueMs));
    QCOMPARE(tornivo.process().exitCode(), 0);
    // Qt WebEngine's report of its set-up, which it prints as the engine starts.
    QVERIFY(tornivo.process().readAll().contains("qt.webenginecontext"));
}

void ExecutableTest::hungSiteLoadsAfterContinueComesBack()
{
    TornivoProcess tornivo(*m_desktop);
    const QString window = m_desktop->waitForActiveWindow(pages::caption(Page::Address));
    QVERIFY(!window.isEmpty());
    m_desktop->typeAddress(window, m_server.url("/hangs"));
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests("/hangs") == 1, DueMs);

    // Continue comes back after ten seconds (the renderer is ended by then too); the user
    // tries once more at once, in vain, and then types a page of the same site, which takes
    // the focus from Continue to the box.
    QVERIFY2(m_desktop->waitForForwardLook(window, Page::Address, true, DueMs),
             qPrintable(QStringLiteral("Continue did not come back within %1 s of pressing it "
                                       "(due after 10 s)")
                            .arg(DueMs / 1000)));
    m_desktop->clickForward(window, Page::Address);
    const QString preview = usersteps::load(*m_desktop, window, m_server.url("/site"), DueMs);
    QVERIFY(!preview.isEmpty());
    const QImage shot = m_desktop->screenshot(preview);
    QCOMPARE(shot.pixel(200, 200) & 0xffffff, Site::Inside & 0xffffff);

    m_desktop->run("wmctrl", {"-i", "-c", preview});
    QVERIFY(tornivo.finished(DueMs));
    QCOMPARE(tornivo.process().exitCode(), 0);
}

TORNIVO_TEST_MAIN(ExecutableTest)
#include "tst_executable.moc"

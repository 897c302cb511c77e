// SPDX-License-Identifier: MIT
// The README's first command as a user runs it: `make run` from the project's root on a
// desktop starts tornivo, whose address page appears; closing it ends make with status 0.
#include "tests/support/testmain.h"
#include "tools/desktop/desktop.h"
#include "tools/driver/pages.h"

#include <QProcess>

class MakeRunTest : public QObject
{
    Q_OBJECT

private slots:
    void startsTheProgramOnADesktop_data();
    void startsTheProgramOnADesktop();
};

void MakeRunTest::startsTheProgramOnADesktop_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::newRow("X with a window manager") << QStringLiteral("openbox");
    QTest::newRow("Wayland alone") << QStringLiteral("wayland");
}

void MakeRunTest::startsTheProgramOnADesktop()
{
    QFETCH(QString, desktop);
    const DesktopSetup setup = DesktopSetup::named(desktop);
    if (!setup.isSupported())
        QSKIP("Qt's Wayland plugin is not installed");
    VirtualDesktop screen(setup);
    QVERIFY(screen.isReady());

    // What a user's session has: a display, and no choices of Qt's made for the program.
    QProcessEnvironment environment = screen.environment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    QProcess make;
    endWithThisProcess(make, SIGKILL);
    make.setProcessEnvironment(environment);
    make.setWorkingDirectory(QStringLiteral(TORNIVO_SOURCE_DIR));
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(QStringLiteral("make"), {QStringLiteral("run")});
    QVERIFY(make.waitForStarted());
    const auto output = [&make] { return QString::fromLocal8Bit(make.readAll()); };

    // A first build of the program alone can take minutes on a busy machine; here the tests'
    // build has made it already.
    if (setup.isWayland()) {
        // Closed by the close box of the decoration Qt draws there, once the page stands
        // whole on the screen.
        QRect page;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         page = screen.pageOnScreen(screen.screen());
                         return page.size() == QSize(740, 550);
                     },
                     120000),
                 qPrintable(output()));
        screen.clickOnScreen(page.topRight() + QPoint(-16, 15));
    } else {
        QVERIFY2(!screen.waitForWindow(pages::caption(Page::Address), 120000).isEmpty(),
                 qPrintable(output()));
        QVERIFY(screen.closeWindow(pages::caption(Page::Address)));
    }
    QVERIFY2(make.waitForFinished(DueMs), qPrintable(output()));
    QCOMPARE(make.exitStatus(), QProcess::NormalExit);
    QVERIFY2(make.exitCode() == 0, qPrintable(output()));
}

TORNIVO_TEST_MAIN(MakeRunTest)
#include "tst_makerun.moc"

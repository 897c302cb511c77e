// A whole run as a user meets it: the real program on a desktop with a window manager,
// driven from outside by mouse and keyboard, a page served on this machine, and the links
// opened through a recording stand-in for the system's default handler.
#include "desktop.h"
#include "pages/theend/theend.h"
#include "testmain.h"
#include "testserver.h"

#include "components.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>

// Starts a fresh program for each run on one shared virtual desktop and walks it through its four
// pages: address, preview, scene and farewell. startAndLoad(), promote() and finish() each take
// one step forward and must be called in that order, with the window id passing from one to the
// next; an empty id means the page did not come in time. What the program opens goes through the
// recording script into a file that opened() reads back. That file is not cleared between runs, so
// it gathers the links of all of them.
class EndToEndTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void wholeRun();
    void closingAnyPageEndsTheProgram_data();
    void closingAnyPageEndsTheProgram();

private:
    // Each step waits for its page and returns its window id.
    QString startAndLoad(TornivoProcess &tornivo);
    QString promote(const QString &preview);
    QString finish(const QString &scene);
    QStringList opened() const;
    static QPoint firstPartnerLink();

    std::unique_ptr<VirtualDesktop> m_desktop;
    TestServer m_server;
    QTemporaryDir m_bin;
    QProcessEnvironment m_environment;
};

static const QString MainCaption = QStringLiteral("Раскрутка сайта tornivo v1.04");
static const QString PageCaption = QStringLiteral("Раскрутка сайта");
static const QString FarewellCaption = QStringLiteral("Раскрутка завершена успешно");
void EndToEndTest::initTestCase()
{
    m_desktop = std::make_unique<VirtualDesktop>();
    QVERIFY(m_desktop->isReady());
    m_server.serve("/site", TestServer::framedPage("#2050a0", "#e02020"));

    // A stand-in for xdg-open that writes down what it was asked to open.
    const QString recorder = m_bin.filePath("xdg-open");
    QFile script(recorder);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$TORNIVO_OPENED\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_environment.insert("PATH", m_bin.path() + ":" + qEnvironmentVariable("PATH"));
    m_environment.insert("TORNIVO_OPENED", m_bin.filePath("opened.txt"));
    m_environment.insert("BROWSER", "");
    m_environment.insert("DEFAULT_BROWSER", "");
}

QStringList EndToEndTest::opened() const
{
    QFile file(m_bin.filePath("opened.txt"));
    // No file means that no link has been opened yet, an ordinary answer while a test polls.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Returns the point in the page's own coordinates, as the click on the farewell window needs it,
// or a null point if the page does not appear, which the caller must check.
QPoint EndToEndTest::firstPartnerLink()
{
    // Where the first partner's home address is drawn: the same page, laid out here alike.
    TfrmTheEnd page;
    page.show();
    if (!QTest::qWaitForWindowExposed(&page))
        return {};
    RichEdit *view = ui::JvRichEdit1(&page);
    const int at = view->toPlainText().indexOf(TfrmTheEnd::FirstPartner.home);
    QTextCursor cursor(view->document());
    cursor.setPosition(at + 10);
    return view->viewport()->mapTo(&page, view->cursorRect(cursor).center());
}

QString EndToEndTest::startAndLoad(TornivoProcess &tornivo)
{
    const QString main = m_desktop->waitForWindow(MainCaption);
    if (main.isEmpty()) {
        qWarning("%s", tornivo.process().readAll().constData());
        return {};
    }
    m_desktop->typeAddress(main, m_server.url("/site"));
    if (!QTest::qWaitFor([&] { return !m_desktop->isWindowVisible(MainCaption); }, 30000))
        return {};
    return m_desktop->waitForWindow(PageCaption);
}

QString EndToEndTest::promote(const QString &preview)
{
    m_desktop->clickForward(preview);
    QString scene;
    // Preview and scene carry the same caption, so a search by caption may find the old page
    // again; only an id other than the preview's counts as the scene.
    const bool shown = QTest::qWaitFor(
        [&] {
            scene = m_desktop->waitForWindow(PageCaption, 1000);
            return !scene.isEmpty() && scene != preview;
        },
        20000);
    return shown ? scene : QString();
}

QString EndToEndTest::finish(const QString &scene)
{
    // Finish becomes available 18 seconds after the entry; until then a click does nothing.
    QTest::qWait(17000);
    QString farewell;
    const bool shown = QTest::qWaitFor(
        [&] {
            // Clicks again in each round, since clicks before the button becomes available are
            // lost; the wait above ends about a second short of that moment.
            m_desktop->clickForward(scene);
            farewell = m_desktop->waitForWindow(FarewellCaption, 1000);
            return !farewell.isEmpty();
        },
        30000);
    return shown ? farewell : QString();
}

void EndToEndTest::wholeRun()
{
    const QPoint partnerLink = firstPartnerLink();
    QVERIFY(!partnerLink.isNull());

    TornivoProcess tornivo(*m_desktop, m_environment);
    const QString main = m_desktop->waitForWindow(MainCaption);
    QVERIFY(!main.isEmpty());
    const QRect mainOuter = m_desktop->outerGeometry(main);
    QCOMPARE(mainOuter.size(), QSize(740, 550));
    // Half of what the window leaves free on each axis: (1280 - 740) / 2 = 270 and (1024 - 550) /
    // 2 = 237.
    QCOMPARE(mainOuter.topLeft(), QPoint(270, 237)); // centred on the 1280 x 1024 desktop

    // The user drags the address page elsewhere before loading.
    m_desktop->run("xdotool", {"windowmove", main, "100", "80"});
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop->outerGeometry(main).topLeft() != mainOuter.topLeft(), 5000);
    // The later pages are compared with the position read back, not with 100, 80, because a window
    // manager may place the frame differently from what was asked.
    const QPoint moved = m_desktop->outerGeometry(main).topLeft();

    const QString preview = startAndLoad(tornivo);
    QVERIFY(!preview.isEmpty());
    QCOMPARE(m_desktop->outerGeometry(preview), QRect(moved, QSize(740, 550)));

    // The preview shows the served page: its red border around a blue inside.
    const QImage shot = m_desktop->screenshot(preview);
    QVERIFY(!shot.isNull());
    // The border is four pixels wide, so (7, 7) is red only if the picture starts between 4 and 7
    // pixels from the screenshot's left and top edges.
    QCOMPARE(shot.pixel(7, 7) & 0xffffff, qRgb(0xe0, 0x20, 0x20) & 0xffffff);
    QCOMPARE(shot.pixel(200, 200) & 0xffffff, qRgb(0x20, 0x50, 0xa0) & 0xffffff);

    const QString scene = promote(preview);
    QVERIFY(!scene.isEmpty());
    QCOMPARE(m_desktop->outerGeometry(scene), QRect(moved, QSize(740, 550)));
    QVERIFY(!m_desktop->isWindowVisible(MainCaption));

    const QString farewell = finish(scene);
    QVERIFY(!farewell.isEmpty());
    QCOMPARE(m_desktop->outerGeometry(farewell), QRect(moved, QSize(740, 550)));

    m_desktop->click(farewell, partnerLink);
    // The script runs in a process of its own, so the list is polled. The text clicked is the
    // partner's home address, but what must be opened is the referral address, exactly once.
    QTRY_COMPARE_WITH_TIMEOUT(opened(), QStringList{TfrmTheEnd::FirstPartner.referral.toString()},
                              10000);

    m_desktop->clickForward(farewell); // Exit
    QVERIFY(tornivo.finished(20000));
    QCOMPARE(tornivo.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(tornivo.process().exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(tornivo.browserProcesses(), QList<qint64>(), 10000);
    QCOMPARE(tornivo.writtenFiles(), QStringList());
}

void EndToEndTest::closingAnyPageEndsTheProgram_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("address") << 0;
    QTest::newRow("preview") << 1;
    QTest::newRow("scene") << 2;
    QTest::newRow("farewell") << 3;
}

void EndToEndTest::closingAnyPageEndsTheProgram()
{
    QFETCH(int, page);
    TornivoProcess tornivo(*m_desktop, m_environment);
    QString window = m_desktop->waitForWindow(MainCaption);
    QVERIFY(!window.isEmpty());
    // The steps add up: 2 loads the site and promotes it, 3 finishes the scene as well, and window
    // ends as the id of the page to close.
    if (page >= 1)
        QVERIFY(!(window = startAndLoad(tornivo)).isEmpty());
    if (page >= 2)
        QVERIFY(!(window = promote(window)).isEmpty());
    if (page >= 3)
        QVERIFY(!(window = finish(window)).isEmpty());

    // Closed by id, which -i asks for, because the caption does not tell the preview from the
    // scene.
    m_desktop->run("wmctrl", {"-i", "-c", window});
    QVERIFY(tornivo.finished(20000));
    QCOMPARE(tornivo.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(tornivo.process().exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(tornivo.browserProcesses(), QList<qint64>(), 10000);
}

TORNIVO_TEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"

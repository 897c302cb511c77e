// SPDX-License-Identifier: MIT
// Sites that misbehave, a renderer that dies and addresses that make no sense: whatever comes,
// the program opens no window or dialog, writes nothing, captures at most once per load and
// is ready for the next site.
#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/form_3d/form_3d.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "pages/theend/theend.h"
#include "tests/support/testmain.h"
#include "tools/desktop/scratchhome.h"
#include "tools/driver/components.h"
#include "tools/driver/sites.h"
#include "tools/driver/testserver.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QWebEnginePage>
#include <csignal>
#include <memory>

class HostileTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void misbehavingSite_data();
    void misbehavingSite();
    void rendererKilled_data();
    void rendererKilled();
    void badAddress_data();
    void badAddress();
    void hungRenderer_data();
    void hungRenderer();
    void blockingScript_data();
    void blockingScript();
    void bigSiteGivesMemoryBack();
    void hiddenSiteHeldStill();

private:
    QWebEnginePage *webPage() const { return ui::WebBrowser1(frmMain)->page(); }
    // Pastes the address into the box, as the user would, and presses Enter.
    void enter(const QString &address);
    // Back from the preview to the address page, as the user's click would come: once the
    // window system has made the preview active.
    void goBack();
    // The next site loads and is captured, whatever the last one left behind, and the browser
    // shows it.
    void nextSiteLoads();
    // Closes and remembers any dialog, pop-up or window that is not one of the four pages.
    void sweep();
    // Whether a process has ended and been reaped (or is at least no longer running).
    static bool processGone(qint64 pid);
    // Where the browser stands, for a failure's message.
    QString browserState() const;

    std::unique_ptr<ScratchHome> m_home;
    TestServer m_server;
    QTimer m_sweeper;
    QStringList m_intruders;
    int m_captures = 0;
};

// What the browser makes of a bad address.
// ErrorPage: the engine's own error page is captured, never a blank page reported as loaded.
// NoAddressPage: text that is no address at all gets a plain page of the program's, captured,
// that names the text as typed (as HTML text) and nothing of how the program loads it.
enum Outcome { Captured, ErrorPage, NoAddressPage, NothingLoads, StillLoading };

static const QRgb NextInside = qRgb(0x20, 0xa0, 0x50);

void HostileTest::initTestCase()
{
    m_home = std::make_unique<ScratchHome>(); // before the engine reads HOME
    createForms();
    connect(ui::Timer1(frmMain), &Timer::timeout, this, [this] { ++m_captures; });
    connect(&m_sweeper, &QTimer::timeout, this, &HostileTest::sweep);
    m_sweeper.start(100);

    // A word in the corner makes the first paint of /next a contentful one. The engine keeps
    // showing the last page of the same site until then, or for half a second without one,
    // which on a loaded machine can outlast the second before the capture.
    m_server.serve("/next", TestServer::framedPage("#20a050", "#f0e020")
                                .replace("</body>", "<p style='margin:8px'>next</p></body>"));
    m_server.serve("/plain", Site::framed());

    m_server.serve("/dialogs", Site::framedWith(Site::script(
                                   "alert('a'); var c = confirm('b');"
                                   "var p = prompt('c', 'd');"
                                   "document.title = 'confirm ' + c + ', prompt ' + p;")));
    m_server.serve("/dialog-loop", Site::framedWith(Site::script(
                                       "var n = 0;"
                                       "for (var i = 0; i < 100; ++i) {"
                                       "  alert(i); confirm(i); prompt(i, i); n += 3; }"
                                       "document.title = n + ' dialogs';"
                                       "setInterval(function () { alert(1); confirm(2); }, 20);")));
    m_server.serve("/popups", Site::framedWith(Site::script(
                                  "window.open('/popup');"
                                  "window.open('about:blank', '_blank', 'width=300,height=200');"
                                  "onload = function () { window.open('/popup', 'named'); };")));
    m_server.serve("/popup", TestServer::framedPage("black", "white"));

    TestServer::Page attachment;
    attachment.body = QByteArray(4096, 'x');
    attachment.contentType = "application/octet-stream";
    attachment.extraHeaders = "Content-Disposition: attachment; filename=\"tornivo.bin\"\r\n";
    m_server.serve("/attachment", attachment);
    TestServer::Page binary = attachment;
    binary.extraHeaders.clear();
    m_server.serve("/file.bin", binary);
    m_server.serve("/download-link",
                   Site::framedWith("<a id='d' href='/file.bin' download='tornivo.bin'>file</a>" +
                                    Site::script("document.getElementById('d').click();")));
    m_server.serve(
        "/forced-download",
        Site::framedWith(Site::script("onload = function () { location.href = '/attachment'; };")));

    m_server.serve(
        "/permissions",
        Site::framedWith(Site::script(
            "var r = {};"
            "function done(k, v) { r[k] = v; if (Object.keys(r).length == 3)"
            "  document.title = 'geolocation ' + r.g + ', notifications ' + r.n +"
            "                   ', camera ' + r.c; }"
            "navigator.geolocation.getCurrentPosition(function () { done('g', 'granted'); },"
            "  function (e) { done('g', e.code == 1 ? 'denied' : 'error ' + e.code); });"
            "Notification.requestPermission().then(function (p) { done('n', p); });"
            "navigator.mediaDevices.getUserMedia({video: true, audio: true}).then("
            "  function () { done('c', 'granted'); }, function (e) { done('c', e.name); });")));

    // The file input covers the whole page; the image keeps the load going while it is clicked.
    m_server.serve(
        "/file-input",
        Site::framedWith("<input type='file' id='f' style='position:fixed;left:0;top:0;"
                         "width:100%;height:100%;opacity:0.5'>" +
                         Site::script("var f = document.getElementById('f');"
                                      "f.onclick = function () { document.title = 'clicked'; };"
                                      "document.title = 'ready';") +
                         "<img src='/slow-image'>"));
    TestServer::Page slowImage;
    slowImage.delayMs = 4000;
    slowImage.contentType = "image/gif";
    m_server.serve("/slow-image", slowImage);

    TestServer::Page never;
    never.delayMs = 600000;
    m_server.serve("/never", never);
    m_server.serve("/never-finishes", Site::framedWith("<img src='/never'>"));

    TestServer::Page redirect;
    redirect.status = "302 Found";
    redirect.extraHeaders = "Location: /redirect-loop\r\n";
    m_server.serve("/redirect-loop", redirect);

    m_server.serve("/reloads-itself",
                   Site::framedWith(
                       Site::script("onload = function () {"
                                    "  setTimeout(function () { location.reload(); }, 300); };")));
    m_server.serve("/navigates-later",
                   Site::framedWith(
                       Site::script("onload = function () {"
                                    "  setTimeout(function () { location = '/elsewhere'; }, 3000);"
                                    "};")));
    m_server.serve("/elsewhere",
                   "<title>elsewhere</title>" + TestServer::framedPage("black", "white"));

    QByteArray huge;
    const QByteArray paragraph = "<p>" + QByteArray("tornivo ").repeated(500) + "</p>\n";
    huge.reserve(20 << 20);
    while (huge.size() < (20 << 20))
        huge += paragraph;
    m_server.serve("/huge", huge);

    // One frame holds the load up; another, added once the page is loaded, finishes after the
    // capture and says so in the page's title.
    TestServer::Page slowFrame;
    slowFrame.body = "<p>slow frame</p>";
    slowFrame.delayMs = 2000;
    m_server.serve("/slow-frame", slowFrame);
    TestServer::Page lateFrame;
    lateFrame.body = Site::script("parent.document.title = 'late frame in';");
    lateFrame.delayMs = 2500;
    m_server.serve("/late-frame", lateFrame);
    m_server.serve("/late-frames",
                   Site::framedWith(
                       "<iframe src='/slow-frame'></iframe>" +
                       Site::script("onload = function () {"
                                    "  var f = document.createElement('iframe');"
                                    "  f.src = '/late-frame'; document.body.appendChild(f); };")));

    // A script that never yields, while the page is parsed or a little after it has loaded,
    // and one that blocks while the page is parsed for as many milliseconds as its query says.
    m_server.serve("/hangs", Site::framedWith(Site::script("while (true) {}")));
    m_server.serve("/hangs-later", Site::framedWith(Site::script(
                                       "onload = function () {"
                                       "  setTimeout(() => { while (true) {} }, 500); };")));
    m_server.serve("/blocks", Site::framedWith(Site::script(
                                  "var end = Date.now() + Number(location.search.slice(1));"
                                  "while (Date.now() < end) {}")));

    // Thousands of small frames: the engine's record of each stays in this process while the
    // page is shown.
    QByteArray frames = "<body style='background:" + QColor(Site::Inside).name().toUtf8() + "'>";
    for (int i = 0; i < 3000; ++i)
        frames += "<iframe srcdoc='<p>frame " + QByteArray::number(i) + "</p>'></iframe>\n";
    m_server.serve("/frames", frames);

    // A site that never rests: its timer counts in its title.
    m_server.serve("/ticking",
                   Site::framedWith(Site::script(
                       "var ticks = 0;"
                       "setInterval(function () { document.title = ++ticks; }, 100);")));

    TestServer::Page silent;
    silent.delayMs = 600000; // accepts the connection and never answers
    m_server.serve("/silent", silent);
}

void HostileTest::cleanupTestCase()
{
    destroyForms();
    m_home.reset();
}

void HostileTest::init()
{
    m_intruders.clear();
    frmPreview->hide();
    frmMain->hide();
    ui::Timer1(frmMain)->setEnabled(false);
    ui::Timer2(frmMain)->setEnabled(false);
    // Whatever the last site still does ends here, out of sight of the address page.
    QSignalSpy blank(ui::WebBrowser1(frmMain), &Browser::documentComplete);
    ui::WebBrowser1(frmMain)->navigate(QStringLiteral("about:blank"));
    QVERIFY(blank.wait(DueMs));
    m_captures = 0;
    frmMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmMain, DueMs));
    ui::btnNext(frmMain)->setEnabled(true);
}

void HostileTest::cleanup()
{
    ui::WebBrowser1(frmMain)->setHangLimit(ui::Timer2(frmMain)->interval());
    QCOMPARE(m_intruders, QStringList());
    QCOMPARE(m_home->writtenFiles(), QStringList());
}

void HostileTest::sweep()
{
    const QList<QWidget *> pages{frmMain, frmPreview, frm3D, frmTheEnd};
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !pages.contains(widget)) {
            m_intruders << QString::fromLatin1(widget->metaObject()->className());
            widget->close();
        }
    }
}

bool HostileTest::processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // The state follows the command's closing bracket: Z for a process not yet reaped.
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

void HostileTest::enter(const QString &address)
{
    QLineEdit *url = ui::url(frmMain);
    QGuiApplication::clipboard()->setText(address);
    url->setFocus();
    url->selectAll();
    QTest::keyClick(url, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(url, Qt::Key_Return);
}

void HostileTest::goBack()
{
    // Pressed before, while the window system still carries out the hand-off to the preview,
    // the hand-off back comes while Qt still takes the address page for the active window: the
    // window system's word that it is active again then changes nothing for Qt, which has let the
    // hidden page's focus go, and the page is left with no focus at all.
    QVERIFY(QTest::qWaitForWindowActive(frmPreview, DueMs));
    frmPreview->btnPrevClick();
}

void HostileTest::nextSiteLoads()
{
    if (frmPreview->isVisible())
        goBack();
    QVERIFY(frmMain->isVisible());
    if (!ui::btnNext(frmMain)->isEnabled()) {
        QVERIFY(ui::Timer2(frmMain)->enabled()); // its own ten seconds are the timer's test
        frmMain->Timer2Timer();
    }
    const int before = m_captures;
    // The keys typed next belong to the address box, whatever the engine does when a renderer
    // follows one that ended.
    frmMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmMain, DueMs));
    QSignalSpy complete(ui::WebBrowser1(frmMain), &Browser::documentComplete);
    enter(m_server.url("/next").toString());
    QVERIFY(complete.wait(DueMs));
    QCOMPARE(QApplication::focusWidget(), ui::url(frmMain));
    QTRY_VERIFY2_WITH_TIMEOUT(frmPreview->isVisible(), qPrintable(browserState()), DueMs);
    QCOMPARE(m_captures, before + 1);
    // The capture copies what the screen showed a second after the load; on a busy machine a
    // new renderer's first frame can reach the screen later than that, and the capture itself
    // is the capture test's matter. Here the browser must work again: back on the address
    // page, it shows the next site.
    goBack();
    const auto centre = [] {
        const QPoint point = ui::WebBrowser1(frmMain)->mapToGlobal(QPoint(360, 216));
        return QGuiApplication::primaryScreen()
                   ->grabWindow(0, point.x(), point.y(), 1, 1)
                   .toImage()
                   .pixel(0, 0) &
               0xffffff;
    };
    QTRY_COMPARE_WITH_TIMEOUT(centre(), NextInside & 0xffffff, DueMs);
}

QString HostileTest::browserState() const
{
    return QStringLiteral("box %1, browser at %2, loading %3, /next asked %4 times, Timer1 %5")
        .arg(ui::url(frmMain)->text().left(60), webPage()->url().toString().left(60))
        .arg(webPage()->isLoading())
        .arg(m_server.requests("/next"))
        .arg(ui::Timer1(frmMain)->enabled());
}

void HostileTest::misbehavingSite_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("captured");    // else still loading, Continue given back by Timer2
    QTest::addColumn<bool>("clickInside"); // the user clicks the middle of the browser
    QTest::addColumn<QString>("title");    // pattern of what the site's script reports, if anything
    // What the site's own timer asks for a little after its load: held still behind the
    // preview, it asks for nothing there.
    QTest::addColumn<QString>("laterPath");

    QTest::newRow("dialogs on load")
        << "/dialogs" << true << false << "confirm false, prompt null" << QString();
    QTest::newRow("dialogs in a loop")
        << "/dialog-loop" << true << false << "300 dialogs" << QString();
    QTest::newRow("pop-up windows") << "/popups" << true << false << QString() << QString();
    QTest::newRow("download link") << "/download-link" << true << false << QString() << QString();
    QTest::newRow("forced download")
        << "/forced-download" << true << false << QString() << QString();
    QTest::newRow("address is a download")
        << "/attachment" << true << false << QString() << QString();
    QTest::newRow("permission requests")
        << "/permissions" << true << false
        << "geolocation denied, notifications denied, camera (NotAllowedError|NotFoundError)"
        << QString();
    QTest::newRow("file input clicked") << "/file-input" << true << true << "clicked" << QString();
    QTest::newRow("never finishes")
        << "/never-finishes" << false << false << QString() << QString();
    QTest::newRow("redirects forever")
        << "/redirect-loop" << true << false << QString() << QString();
    QTest::newRow("reloads itself")
        << "/reloads-itself" << true << false << QString() << "/reloads-itself";
    QTest::newRow("navigates after the capture")
        << "/navigates-later" << true << false << QString() << "/elsewhere";
    QTest::newRow("20 MB page") << "/huge" << true << false << QString() << QString();
    QTest::newRow("frames finishing late")
        << "/late-frames" << true << false << "late frame in" << QString();
}

void HostileTest::misbehavingSite()
{
    QFETCH(QString, path);
    QFETCH(bool, captured);
    QFETCH(bool, clickInside);
    QFETCH(QString, title);
    QFETCH(QString, laterPath);

    enter(m_server.url(path).toString());
    QVERIFY(ui::Timer2(frmMain)->enabled());
    if (clickInside) {
        QTRY_COMPARE_WITH_TIMEOUT(webPage()->title(), QStringLiteral("ready"), DueMs);
        QWidget *surface = ui::WebBrowser1(frmMain)->focusProxy();
        QVERIFY(surface);
        // The engine drops input that comes before the page's first frame, which on a loaded
        // machine can follow the script by seconds: click again until one lands.
        do {
            QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
        } while (!QTest::qWaitFor([this] { return webPage()->title() != u"ready"; }, 500) &&
                 frmMain->isVisible());
    }

    int requestsAtCapture = 0;
    if (captured) {
        // A big page may keep its renderer silent for as long as nothing else waits for it.
        QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(),
                                 ui::Timer2(frmMain)->interval() * Watchdog::IdleLimitFactor);
        requestsAtCapture = m_server.requests(laterPath);
        QVERIFY(!frmMain->isVisible());
        QCOMPARE(ui::Image1(frmPreview)->picture().size(), QSize(720, 432));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requests(path) > 0, DueMs);
        QTest::qWait(2000);
        QVERIFY(frmMain->isVisible());
        QVERIFY(ui::Timer2(frmMain)->enabled());
        QVERIFY(!ui::Timer1(frmMain)->enabled());
    }
    if (!title.isEmpty()) {
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(title));
        QTRY_VERIFY2_WITH_TIMEOUT(pattern.match(webPage()->title()).hasMatch(),
                                  qPrintable(webPage()->title()), DueMs);
    }
    if (!laterPath.isEmpty()) {
        // Left running, the site would have asked within three seconds of its load (the one
        // that reloads itself, ten times). A load already in flight at the capture may end.
        QTest::qWait(3500);
        QCOMPARE_LE(m_server.requests(laterPath), requestsAtCapture + 1);
    }
    if (captured && !(title.isEmpty() && laterPath.isEmpty())) {
        // Whatever the site did behind the preview: time enough for a capture it armed.
        QTest::qWait(1500);
    }
    QCOMPARE(m_captures, captured ? 1 : 0);
    QCOMPARE(frmPreview->isVisible(), captured);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    nextSiteLoads();
}

void HostileTest::rendererKilled_data()
{
    QTest::addColumn<bool>("duringLoad");
    QTest::newRow("during a load") << true;
    QTest::newRow("after a load") << false;
}

void HostileTest::rendererKilled()
{
    QFETCH(bool, duringLoad);
    QSignalSpy terminated(webPage(), &QWebEnginePage::renderProcessTerminated);
    if (duringLoad) {
        enter(m_server.url("/never-finishes").toString());
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requests("/never") > 0, DueMs);
    } else {
        enter(m_server.url("/plain").toString());
        QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), DueMs);
        goBack();
    }
    const qint64 renderer = webPage()->renderProcessPid();
    QVERIFY(renderer > 0);
    QCOMPARE(::kill(pid_t(renderer), SIGKILL), 0);
    QVERIFY(terminated.wait(DueMs));
    QVERIFY(frmMain->isVisible());

    if (duringLoad) {
        // No document completes now; Timer2 is left running to give Continue back (its own
        // ten seconds are the timer's test, so the tick is taken at once).
        QVERIFY(!ui::btnNext(frmMain)->isEnabled());
        QVERIFY(ui::Timer2(frmMain)->enabled());
        frmMain->Timer2Timer();
        QVERIFY(ui::btnNext(frmMain)->isEnabled());
        QCOMPARE(m_captures, 0);
    }

    // As a renderer follows the dead one, the engine gives its view the focus for a moment:
    // keys typed just then are the address box's, where the user put the focus.
    frmMain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmMain, DueMs));
    ui::url(frmMain)->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(ui::url(frmMain), Qt::Key_A, Qt::ControlModifier);
    ui::WebBrowser1(frmMain)->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("http://typed.example"));
    QCOMPARE(ui::url(frmMain)->text(), QStringLiteral("http://typed.example"));
    QTRY_COMPARE(QApplication::focusWidget(), ui::url(frmMain));
    nextSiteLoads();
}

void HostileTest::badAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("kept"); // the box holds exactly what was pasted
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("named"); // NoAddressPage: the text the page names; null: as typed

    const QString base = m_server.url("").toString();
    const QString port = QString::number(m_server.serverPort());
    const QString megabyte(1 << 20, QLatin1Char('a'));
    QTest::newRow("a megabyte") << base + "/" + megabyte << true << int(Captured) << QString();
    // Percent-encoded it is six times as long, more than the engine takes.
    QTest::newRow("a megabyte of Cyrillic")
        << base + "/" + QString(1 << 20, QChar(0x0436)) << true << int(NothingLoads) << QString();
    QTest::newRow("control characters")
        << base + QStringLiteral("/a\tb\u0001c\u007fd\u001be\u0000f") << false << int(NothingLoads)
        << QString();
    QTest::newRow("line breaks") << base + "/first\nsecond\r\nthird" << false << int(Captured)
                                 << QString();
    QTest::newRow("spaces") << base + "/a b  c   " << true << int(Captured) << QString();
    QTest::newRow("space in the host")
        << "http://127.0.0. 1:" + port + "/" << true << int(Captured) << QString();
    // Both hosts are resolved on this machine: the first is an address, *.localhost is local.
    QTest::newRow("full-width host")
        << QStringLiteral("http://１２７．０．０．１:") + port + "/plain" << true << int(Captured)
        << QString();
    QTest::newRow("Cyrillic host") << QStringLiteral("http://тест.localhost:") + port + "/plain"
                                   << true << int(Captured) << QString();
    // The direction override is named as a browser shows it in an address: it would turn the
    // page's text around.
    QTest::newRow("direction override in the host")
        << QStringLiteral("http://127.0.0.1\u202e:") + port + "/plain" << true << int(NoAddressPage)
        << "http://127.0.0.1%E2%80%AE:" + port + "/plain";
    QTest::newRow("port out of range")
        << "http://127.0.0.1:99999/" << true << int(NoAddressPage) << QString();
    QTest::newRow("space after the port, then a path")
        << "http://127.0.0.1:" + port + " /plain" << true << int(NoAddressPage) << QString();
    QTest::newRow("unclosed bracket")
        << "http://[::1:" + port + "/plain" << true << int(NoAddressPage) << QString();
    QTest::newRow("a scheme for a host")
        << "http://javascript:alert(1)" << true << int(NoAddressPage) << QString();
    QTest::newRow("stray percent signs")
        << "http://%zz%/" << true << int(NoAddressPage) << QString();
    QTest::newRow("markup and a script") << "http://a<b>b</b><script>document.title='ran'</script>/"
                                         << true << int(NoAddressPage) << QString();
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/plain").arg(closed.serverPort());
    closed.close();
    QTest::newRow("connection refused") << refused << true << int(ErrorPage) << QString();
    QTest::newRow("server never answers")
        << m_server.url("/silent").toString() << true << int(StillLoading) << QString();
}

void HostileTest::badAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, kept);
    QFETCH(int, outcome);
    QFETCH(QString, named);

    QSignalSpy finished(webPage(), &QWebEnginePage::loadFinished);
    enter(address);
    if (kept) {
        QCOMPARE(ui::url(frmMain)->text().size(), address.size());
        QVERIFY(ui::url(frmMain)->text() == address);
    }
    QVERIFY(ui::Timer2(frmMain)->enabled());
    switch (outcome) {
    case Captured: // the site, or the browser's error page
        QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), DueMs);
        break;
    case ErrorPage:
    case NoAddressPage: {
        QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), DueMs);
        QVERIFY(!finished.isEmpty());
        if (outcome == ErrorPage)
            QCOMPARE(finished.last().first().toBool(), false);
        // The page's text (and the error page's icon) on white.
        const QImage picture = ui::Image1(frmPreview)->picture().toImage();
        int dark = 0;
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2)
                dark += qGray(picture.pixel(x, y)) < 128;
        QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
        if (outcome == NoAddressPage) {
            const auto text = std::make_shared<QString>();
            webPage()->toPlainText([text](const QString &plain) { *text = plain; });
            QTRY_VERIFY_WITH_TIMEOUT(!text->isEmpty(), DueMs);
            QVERIFY2(text->contains(named.isNull() ? address : named), qPrintable(*text));
            QVERIFY2(!text->contains(QStringLiteral("invalid-address")), qPrintable(*text));
        }
        break;
    }
    case NothingLoads:
        QTest::qWait(2000);
        QVERIFY(!webPage()->isLoading());
        break;
    case StillLoading:
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requests("/silent") > 0, DueMs);
        QTest::qWait(1000);
        QVERIFY(webPage()->isLoading());
        break;
    }
    const bool captured = outcome != NothingLoads && outcome != StillLoading;
    QCOMPARE(m_captures, captured ? 1 : 0);
    // Without a document, Timer2 is left to give Continue back.
    QCOMPARE(ui::Timer2(frmMain)->enabled(), !captured);
    nextSiteLoads();
}

void HostileTest::hungRenderer_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("captured"); // the hang starts after the capture
    QTest::newRow("while the page is parsed") << "/hangs" << false;
    QTest::newRow("after the page has loaded") << "/hangs-later" << true;
}

void HostileTest::hungRenderer()
{
    QFETCH(QString, path);
    QFETCH(bool, captured);
    // Less than the real ten seconds, but well above what a renderer takes to answer here.
    ui::WebBrowser1(frmMain)->setHangLimit(3000);
    QSignalSpy terminated(webPage(), &QWebEnginePage::renderProcessTerminated);
    // The renderer that follows the hung one is watched with the page's own limit: starting
    // on a busy machine, a fresh renderer can take longer than this short one to answer.
    QObject watching;
    connect(webPage(), &QWebEnginePage::renderProcessTerminated, &watching,
            [] { ui::WebBrowser1(frmMain)->setHangLimit(ui::Timer2(frmMain)->interval()); });

    enter(m_server.url(path).toString());
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requests(path) > 0, DueMs);
    QTRY_VERIFY_WITH_TIMEOUT(webPage()->renderProcessPid() > 0, DueMs);
    if (captured) {
        // The hang starts behind the preview: the renderer is ended there all the same.
        QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), DueMs);
        QCOMPARE(m_captures, 1);
    } else {
        // The page's script is running once its renderer answers no more: asked over and over,
        // a question unanswered for a second and a half.
        auto answered = std::make_shared<bool>(true);
        QElapsedTimer asked;
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (*answered) {
                    *answered = false;
                    asked.start();
                    webPage()->runJavaScript(QStringLiteral("0"),
                                             [answered](const QVariant &) { *answered = true; });
                }
                return asked.hasExpired(1500);
            },
            DueMs));
        QCOMPARE(m_captures, 0);
    }
    const qint64 renderer = webPage()->renderProcessPid();
    // Behind the preview nothing waits for it: it is ended after the longer limit for such a
    // renderer, counted from the hang's start.
    if (captured)
        QVERIFY(terminated.wait(3000 * Watchdog::IdleLimitFactor + 20000));
    // Otherwise the next load is asked for while the renderer is still hung: it waits for
    // the renderer's end, then goes to a new one.
    QCOMPARE(m_captures, captured ? 1 : 0);
    nextSiteLoads();
    QCOMPARE(terminated.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(processGone(renderer), DueMs);
    QVERIFY(webPage()->renderProcessPid() != renderer);
    QCOMPARE(m_server.requests(path), 1); // the hung page is never asked for again
}

void HostileTest::blockingScript_data()
{
    QTest::addColumn<int>("blockMs");
    QTest::addColumn<int>("hangLimit"); // 0: the one the address page sets
    QTest::addColumn<bool>("ended");
    QTest::newRow("8 s block, the real limit") << 8000 << 0 << false;
    // A renderer busy with a big page for longer than the limit: nothing waits for it (the
    // user has asked for no other site), so it is left to finish.
    QTest::newRow("14 s block, the real limit") << 14000 << 0 << false;
    // With a shorter limit the same kind of page is ended once silent for its longer limit
    // for a renderer nothing waits for: the block is seen.
    QTest::newRow("40 s block, 2 s limit") << 40000 << 2000 << true;
}

void HostileTest::blockingScript()
{
    QFETCH(int, blockMs);
    QFETCH(int, hangLimit);
    QFETCH(bool, ended);
    if (hangLimit > 0)
        ui::WebBrowser1(frmMain)->setHangLimit(hangLimit);
    QSignalSpy terminated(webPage(), &QWebEnginePage::renderProcessTerminated);
    enter(m_server.url("/blocks?" + QString::number(blockMs)).toString());
    if (ended) {
        QVERIFY(terminated.wait(blockMs));
        ui::WebBrowser1(frmMain)->setHangLimit(ui::Timer2(frmMain)->interval());
        QCOMPARE(m_captures, 0);
        nextSiteLoads();
    } else {
        // The page completes after its script, and is captured as any other.
        QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), blockMs + DueMs);
        QCOMPARE(terminated.count(), 0);
        QCOMPARE(m_captures, 1);
        QCOMPARE(ui::Image1(frmPreview)->picture().toImage().pixel(360, 216) & 0xffffff,
                 Site::Inside & 0xffffff);
    }
}

namespace {

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).simplified().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

void HostileTest::bigSiteGivesMemoryBack()
{
    const qint64 before = residentKiB();
    QVERIFY(before > 0);
    enter(m_server.url("/frames").toString());
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), 120000);
    const qint64 shown = residentKiB();
    // The frames are let go once the next site has replaced them and the renderer has
    // acknowledged it, which on a busy machine can come after that site's capture: measured
    // after one more site.
    nextSiteLoads();
    nextSiteLoads();
    const qint64 after = residentKiB();
    const QByteArray figures =
        QStringLiteral("%1 MiB before, %2 with the frames, %3 after two more sites")
            .arg(before / 1024)
            .arg(shown / 1024)
            .arg(after / 1024)
            .toUtf8();
    // Most of what the frames took comes back once the next site has replaced them; what
    // stays is the engine's own (caches, and heap pages still partly in use).
    QVERIFY2(after - before < (shown - before) / 2, figures.constData());
}

void HostileTest::hiddenSiteHeldStill()
{
    QSignalSpy terminated(webPage(), &QWebEnginePage::renderProcessTerminated);
    enter(m_server.url("/ticking").toString());
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), DueMs);
    // A held page answers the watchdog: its renderer is not taken for hung. Shortened only
    // now: the load itself, on a busy machine, may wait for a renderer longer than this.
    ui::WebBrowser1(frmMain)->setHangLimit(2000);
    // Behind the preview the count stops, once the page has been told to hold. A hidden page
    // that is not held still ticks at least once a second.
    const auto countStands = [this] {
        const QString before = webPage()->title();
        QTest::qWait(1500);
        return webPage()->title() == before;
    };
    QVERIFY(QTest::qWaitFor(countStands, DueMs));
    const QString held = webPage()->title();
    QTest::qWait(3000);
    QCOMPARE(webPage()->title(), held);
    QCOMPARE(terminated.count(), 0);

    // Back, the site goes on where it stood, shown as it was.
    goBack();
    QTRY_VERIFY_WITH_TIMEOUT(webPage()->title().toInt() > held.toInt(), DueMs);
    const QPoint centre = ui::WebBrowser1(frmMain)->mapToGlobal(QPoint(360, 216));
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::primaryScreen()
                                      ->grabWindow(0, centre.x(), centre.y(), 1, 1)
                                      .toImage()
                                      .pixel(0, 0) &
                                  0xffffff,
                              Site::Inside & 0xffffff, DueMs);
    QCOMPARE(m_captures, 1);
}

TORNIVO_TEST_MAIN(HostileTest)
#include "tst_hostile.moc"

// SPDX-License-Identifier: MIT
// The capture: one second after the document is complete, the screen under the browser is
// copied into the preview page's picture and the preview page takes the address page's place.
#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "platform/screen/windowsystem.h"
#include "platform/screen/x11.h"
#include "shell/handoff.h"
#include "tests/support/testmain.h"
#include "tools/desktop/desktop.h"
#include "tools/desktop/xquery.h"
#include "tools/driver/components.h"
#include "tools/driver/sites.h"
#include "tools/driver/testserver.h"

#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtMath>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

class CaptureTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { destroyForms(); }
    void init();

    void pictureIsTheScreenUnderTheBrowser();
    void secondLoadReplacesEveryPixel();
    void windowOverTheBrowserIsInThePicture();
    void severalCompletionsGiveOneCaptureAfterTheFirst();
    void previewTakesAddressPagePosition();
    void backEnablesContinueAndKeepsTheSite();
    void quickBackShowsTheAddressPage_data();
    void quickBackShowsTheAddressPage();
    void partOffTheScreenIsWhite();

private:
    void load(const QString &path);
    QImage picture() const { return ui::Image1(frmPreview)->picture().toImage(); }
    // Device pixels to a logical pixel where the address page is.
    static qreal ratio() { return frmMain->devicePixelRatio(); }
    static int device(int logical) { return qRound(logical * ratio()); }
    // At a fractional scale a widget covers a device pixel more or less than its size says.
    static bool isDeviceSizeOf(QSize device, QSize logical)
    {
        const QSizeF exact = QSizeF(logical) * ratio();
        return qAbs(device.width() - exact.width()) < 1 &&
               qAbs(device.height() - exact.height()) < 1;
    }
    static bool onWayland() { return windowSystem() == WindowSystem::Wayland; }
    static xcb_window_t rootWindow() { return xquery::rootWindow(xquery::qtConnection()); }
    // The window a page's native window is a child of: its frame, or the root window.
    static xcb_window_t parentOf(const QWidget *page)
    {
        return xquery::parentOf(xquery::qtConnection(), xcb_window_t(page->winId()));
    }
    // Device rows by which the address page's content stands above its logical place: drawn
    // through OpenGL from the window's bottom edge up, it rises where the window is a device
    // row shorter than its logical height gives (a frame leaving half a logical pixel).
    static int contentRaised()
    {
        const std::optional<QSize> size = deviceClientSize(frmMain);
        return size ? device(frmMain->height()) - size->height() : 0;
    }
    static bool isFramed(const QImage &image, QRgb inside, QRgb border, int borderWidth);
    // Moves a shown page's client area to a point of the screen, in device pixels, as a drag
    // does: the window manager moves the page and reports it, and Qt learns the new place (and
    // scale) from that report. Qt's own move of a shown page takes it to the new place's scale
    // before the window is there, which no user does. True once the page stands there and Qt
    // knows it.
    static bool moveAsDragged(QWidget *page, QPoint origin);
    // A point of the first (primary) monitor, in device pixels from its corner.
    static QPoint onFirstMonitor(QPoint offset)
    {
        return deviceGeometry(QGuiApplication::primaryScreen()).topLeft() + offset;
    }

    TestServer m_server;
    // Each site's inside and border.
    QHash<QString, std::pair<QRgb, QRgb>> m_colours;
};

void CaptureTest::initTestCase()
{
    createForms();
    // Placed by the program, as start-up places it, not by the window manager.
    frmMain->move(Application::centredOnDesktop(frmMain->outerSize()));
    m_server.serve("/red-on-blue", Site::framed());
    m_server.serve("/yellow-on-green", TestServer::framedPage("#20a050", "#f0e020"));
    m_colours = {{"/red-on-blue", {Site::Inside, Site::Border}},
                 {"/yellow-on-green", {qRgb(0x20, 0xa0, 0x50), qRgb(0xf0, 0xe0, 0x20)}}};
}

bool CaptureTest::moveAsDragged(QWidget *page, QPoint origin)
{
    moveDeviceClient(page, origin);
    return QTest::qWaitFor([&] {
        const QScreen *screen = page->screen();
        const QPointF known = QPointF(page->geometry().topLeft() - screen->geometry().topLeft()) *
                                  page->devicePixelRatio() +
                              deviceGeometry(screen).topLeft();
        // Qt's logical place is rounded.
        return deviceClientOrigin(page) == origin &&
               qAbs(known.x() - origin.x()) < page->devicePixelRatio() &&
               qAbs(known.y() - origin.y()) < page->devicePixelRatio();
    });
}

void CaptureTest::init()
{
    frmPreview->hide();
    ui::Timer1(frmMain)->setEnabled(false);
    // Brought back as the program brings a page back: only once the window manager has let go
    // of it after the last hand-off hid it, since icewm can leave a page that is mapped again
    // in its old frame off the screen for good. Qt may hold the page exposed before it is on
    // the screen again.
    QVERIFY(waitUntilWithdrawn(frmMain, DueMs));
    frmMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmMain, DueMs));
    if (deviceClientOrigin(frmMain))
        QTRY_VERIFY_WITH_TIMEOUT(isViewable(frmMain), DueMs);
}

// Types the address and presses Enter, then waits for the preview page.
void CaptureTest::load(const QString &path)
{
    QLineEdit *url = ui::url(frmMain);
    url->setFocus();
    url->selectAll();
    // The capture comes a second after the load. On a busy machine the site's first frame can
    // reach the screen later than that, and the picture would rightly be the blank browser:
    // here the capture is held until the screen shows the site, then made at once.
    Browser *browser = ui::WebBrowser1(frmMain);
    bool complete = false;
    {
        QObject holding;
        connect(browser, &Browser::documentComplete, &holding, [&complete] {
            ui::Timer1(frmMain)->setEnabled(false);
            complete = true;
        });
        QTest::keyClicks(url, m_server.url(path).toString());
        QTest::keyClick(url, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(complete, DueMs);
    }
    // Shown once the screen has the site's inside in the middle and its border in the corner
    // (before the engine has drawn the page it shows the page's background alone).
    const auto [inside, border] = m_colours.value(path);
    const auto pixelShown = [browser](QPoint point) {
        QImage shown;
        if (onWayland()) {
            shown = browser->grab(QRect(point, QSize(1, 1))).toImage();
        } else if (!screenIsReadable()) {
            // Xwayland: the page's own pixels, as the capture reads them there.
            const QPoint inPage = browser->mapTo(frmMain, point);
            if (const std::optional<QPoint> origin = deviceClientOrigin(frmMain))
                shown = deviceWindowPixels(
                    frmMain,
                    QRect(*origin + QPoint(device(inPage.x()), device(inPage.y())), QSize(1, 1)));
        } else {
            // In the page's own coordinates, on the screen it is on: Qt scales a point by that
            // screen's scale alone, which for a point of the whole desktop holds only on a
            // desktop of one scale.
            const QPoint inPage = browser->mapTo(frmMain, point);
            shown = frmMain->screen()
                        ->grabWindow(frmMain->winId(), inPage.x(), inPage.y(), 1, 1)
                        .toImage();
        }
        return shown.isNull() ? QRgb(0xffffff) : shown.pixel(0, 0) & 0xffffff;
    };
    const auto siteShown = [&] {
        return pixelShown(QPoint(browser->width() / 2, browser->height() / 2)) ==
                   (inside & 0xffffff) &&
               pixelShown(QPoint(1, 1)) == (border & 0xffffff);
    };
    QTRY_VERIFY_WITH_TIMEOUT(siteShown(), DueMs);
    frmMain->Timer1Timer();
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), DueMs);
}

bool CaptureTest::isFramed(const QImage &image, QRgb inside, QRgb border, int borderWidth)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int fromEdge = std::min({x, y, image.width() - 1 - x, image.height() - 1 - y});
            // At a fractional scale the engine may round the border's inner edge either way.
            if (ratio() != qFloor(ratio()) && qAbs(fromEdge - borderWidth) <= 1)
                continue;
            const bool edge = fromEdge < borderWidth;
            if ((image.pixel(x, y) & 0xffffff) != ((edge ? border : inside) & 0xffffff)) {
                qWarning("pixel %d,%d is %08x", x, y, image.pixel(x, y));
                return false;
            }
        }
    }
    return true;
}

void CaptureTest::pictureIsTheScreenUnderTheBrowser()
{
    load("/red-on-blue");
    const QImage image = picture();
    // One picture pixel per screen pixel, at any scale: the browser's size in device pixels.
    QCOMPARE(ui::Image1(frmPreview)->picture().devicePixelRatio(), ratio());
    // The browser fills what the window manager's frame leaves of the page: 720 x 432 in the
    // designed frame.
    QVERIFY(isDeviceSizeOf(image.size(), ui::WebBrowser1(frmMain)->size()));
    QCOMPARE(ui::Image1(frmPreview)->size(), ui::WebBrowser1(frmMain)->size());
    // The four outermost rows and columns are the page's border, everything else its inside.
    QVERIFY(isFramed(image, Site::Inside, Site::Border, device(4)));
    QVERIFY(!ui::Timer1(frmMain)->enabled());
    QVERIFY(ui::StatusBar(frmPreview)->currentMessage().isEmpty());

    // The preview shows it at natural size from its top-left corner.
    // sharp: pixel for pixel (a fractional scale may give the view a device row more).
    const QImage shown = ui::Image1(frmPreview)->grab().toImage();
    QVERIFY(isDeviceSizeOf(shown.size(), ui::Image1(frmPreview)->size()));
    QCOMPARE(shown.copy(image.rect()).convertToFormat(QImage::Format_RGB32),
             image.convertToFormat(QImage::Format_RGB32));
}

void CaptureTest::secondLoadReplacesEveryPixel()
{
    load("/red-on-blue");
    frmPreview->btnPrevClick();
    load("/yellow-on-green");
    QVERIFY(isFramed(picture(), qRgb(0x20, 0xa0, 0x50), qRgb(0xf0, 0xe0, 0x20), device(4)));
}

void CaptureTest::windowOverTheBrowserIsInThePicture()
{
    if (!screenIsReadable())
        QSKIP("No program may read the screen here; the capture reads the page alone");
    load("/red-on-blue");
    frmPreview->btnPrevClick();
    if (deviceClientOrigin(frmMain))
        QTRY_VERIFY_WITH_TIMEOUT(isViewable(frmMain), DueMs);

    // Out of the window manager's hands, so that it stays exactly where it is put.
    QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::X11BypassWindowManagerHint);
    cover.setAutoFillBackground(true);
    cover.setPalette(QPalette(Qt::black));
    const QPoint browser = ui::WebBrowser1(frmMain)->mapToGlobal(QPoint(0, 0));
    cover.setGeometry(QRect(browser + QPoint(100, 50), QSize(80, 60)));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover, DueMs));

    // Where the cover stands over the browser in device pixels, as the X server has the two
    // windows: Qt learns where the window manager has put the page back a moment late.
    QPoint corner(device(100), device(50));
    const std::optional<QPoint> coverOrigin = deviceClientOrigin(&cover);
    const std::optional<QPoint> pageOrigin = deviceClientOrigin(frmMain);
    if (coverOrigin && pageOrigin) {
        const QPoint inPage = ui::WebBrowser1(frmMain)->mapTo(frmMain, QPoint(0, 0));
        corner = *coverOrigin - *pageOrigin - QPoint(device(inPage.x()), device(inPage.y()));
    }
    const QPoint end = corner + QPoint(device(80), device(60));

    frmMain->WebBrowser1DocumentComplete();
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), DueMs);
    const QImage image = picture();
    // To a device pixel at a fractional scale, where the two windows' edges are rounded apart.
    const int slack = ratio() == qFloor(ratio()) ? 0 : 1;
    // The picture follows the browser's content.
    const int raised = contentRaised();
    QCOMPARE(image.pixel(corner.x() + slack, corner.y() + raised + slack) & 0xffffff, 0u);
    QCOMPARE(image.pixel(end.x() - 1 - slack, end.y() + raised - 1 - slack) & 0xffffff, 0u);
    QCOMPARE(image.pixel(end.x() + slack, end.y() + raised + slack) & 0xffffff,
             Site::Inside & 0xffffff);
}

void CaptureTest::severalCompletionsGiveOneCaptureAfterTheFirst()
{
    load("/red-on-blue");
    frmPreview->btnPrevClick();
    QVERIFY(QTest::qWaitForWindowExposed(frmMain, DueMs));

    int captures = 0;
    QMetaObject::Connection counting =
        connect(ui::Timer1(frmMain), &Timer::timeout, this, [&] { ++captures; });
    // The count's time left is read from the timer itself, not from a clock that a busy
    // machine would run past: a later notification that restarted it would set it back to
    // the whole second.
    const QTimer *count = ui::Timer1(frmMain)->findChild<QTimer *>();
    QVERIFY(count);
    frmMain->WebBrowser1DocumentComplete();
    for (int later = 1; later <= 2; ++later) {
        QTest::qWait(400);
        const int left = count->remainingTime();
        frmMain->WebBrowser1DocumentComplete();
        QVERIFY2(count->remainingTime() <= left,
                 qPrintable(QStringLiteral("notification %1: %2 ms left before, %3 after")
                                .arg(later + 1)
                                .arg(left)
                                .arg(count->remainingTime())));
    }
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), DueMs);
    QTest::qWait(1500);
    QCOMPARE(captures, 1);
    disconnect(counting);
}

void CaptureTest::previewTakesAddressPagePosition()
{
    if (onWayland())
        QSKIP("Wayland: the compositor places every page");
    // The user dragged the address page to the top-left of the first monitor, at a place no
    // whole logical position gives at the scales 1.5 and 2.
    const QPoint dropped = onFirstMonitor(QPoint(61, 93));
    QVERIFY(moveAsDragged(frmMain, dropped));
    frmMain->WebBrowser1DocumentComplete();
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), DueMs);
    QVERIFY(!frmMain->isVisible());
    // All pages wear one frame: the client areas meet exactly where the frames do, and Qt
    // may learn a new window's frame late. Until the window manager has mapped the page, it
    // may hold it in a new frame that it has not placed yet, at the screen's corner.
    QTRY_VERIFY_WITH_TIMEOUT(isViewable(frmPreview), DueMs);
    QTRY_COMPARE_WITH_TIMEOUT(deviceClientOrigin(frmPreview).value_or(QPoint()), dropped, DueMs);
}

void CaptureTest::backEnablesContinueAndKeepsTheSite()
{
    load("/red-on-blue");
    const QString address = ui::url(frmMain)->text();
    const QUrl site = ui::WebBrowser1(frmMain)->url();
    ui::btnNext(frmMain)->setEnabled(false);

    const QPoint dropped = onFirstMonitor(QPoint(301, 151));
    const bool onX = deviceClientOrigin(frmPreview).has_value();
    if (onX) {
        // Until the window manager has mapped the preview, the X server has it where it was
        // before the hand-off placed it.
        QTRY_VERIFY_WITH_TIMEOUT(isViewable(frmPreview), DueMs);
        QVERIFY(moveAsDragged(frmPreview, dropped));
    } else {
        frmPreview->move(200, 100);
    }
    frmPreview->btnPrevClick();
    QVERIFY(frmMain->isVisible());
    QVERIFY(!frmPreview->isVisible());
    QVERIFY(ui::btnNext(frmMain)->isEnabled());
    QCOMPARE(ui::url(frmMain)->text(), address);
    QCOMPARE(ui::WebBrowser1(frmMain)->url(), site);
    if (onX) {
        // In device pixels, where Qt's logical positions are rounded, once the window manager
        // has mapped the page.
        QTRY_VERIFY_WITH_TIMEOUT(isViewable(frmMain), DueMs);
        QTRY_COMPARE_WITH_TIMEOUT(deviceClientOrigin(frmMain).value_or(QPoint()), dropped, DueMs);
    } else if (!onWayland()) { // where the compositor places every page
        QTRY_COMPARE_WITH_TIMEOUT(frmMain->pos(), QPoint(200, 100), DueMs);
    }
}

// Back right after the capture, before the window manager has taken the address page down
// (here it is stopped for a moment, as it may lag on a busy machine): the page comes back,
// framed anew, where it was. The hand-off waits for the window manager for a while only, and
// one that lags longer still gets the page back.
void CaptureTest::quickBackShowsTheAddressPage_data()
{
    QTest::addColumn<int>("lagMs");
    QTest::newRow("lagging") << 500;
    QTest::newRow("lagging past the hand-off's wait") << WindowManagerWaitMs + 600;
}

void CaptureTest::quickBackShowsTheAddressPage()
{
    QFETCH(int, lagMs);
    const auto manager = pid_t(qEnvironmentVariableIntValue("TORNIVO_TEST_WINDOW_MANAGER"));
    if (onWayland() || manager <= 0)
        QSKIP("No window manager that could lag behind here");
    const xcb_window_t frame = parentOf(frmMain);
    const std::optional<QPoint> client = deviceClientOrigin(frmMain);
    kill(manager, SIGSTOP);
    std::thread resume([manager, lagMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(lagMs));
        kill(manager, SIGCONT);
    });
    frmMain->Timer1Timer();
    frmPreview->btnPrevClick();
    resume.join();
    // Mapped again while still in its old frame, icewm left it off the screen for good.
    const auto framedAnew = [&] {
        const xcb_window_t now = parentOf(frmMain);
        return now != frame && now != rootWindow() && frmMain->windowHandle()->isExposed();
    };
    QTRY_VERIFY_WITH_TIMEOUT(framedAnew(), DueMs);
    QTRY_VERIFY_WITH_TIMEOUT(!frmPreview->isVisible(), DueMs);
    QTRY_COMPARE_WITH_TIMEOUT(deviceClientOrigin(frmMain).value_or(QPoint()),
                              client.value_or(QPoint()), DueMs);
    // Shown and hidden while the window manager lagged, the preview is not left on the screen
    // by what it does late: mapped by it, the page is withdrawn again as soon as the program
    // hears of the map (beside busy processes the map can be seen in between).
    if (QTest::qWaitFor([&] { return isViewable(frmPreview); }, 1000))
        QTRY_VERIFY_WITH_TIMEOUT(!isViewable(frmPreview), DueMs);
}

void CaptureTest::partOffTheScreenIsWhite()
{
    if (onWayland())
        QSKIP("Wayland: no program may move its window off the screen");
    const QString manager = DesktopSetup::current().windowManager;
    if (manager == QLatin1String("icewm") || manager == QLatin1String("mutter"))
        QSKIP("This window manager keeps every window whole on the screen");
    load("/red-on-blue");
    frmPreview->btnPrevClick();
    // The browser's left columns and the frame's lie off the screen.
    QVERIFY(moveAsDragged(frmMain, onFirstMonitor(QPoint(-device(200), device(100)))));
    const int off = device(-ui::WebBrowser1(frmMain)->mapToGlobal(QPoint()).x());
    frmMain->WebBrowser1DocumentComplete();
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), DueMs);
    const QImage image = picture();
    QVERIFY(isDeviceSizeOf(image.size(), ui::WebBrowser1(frmMain)->size()));
    // To a device pixel: Qt's logical position of a window is rounded.
    const int y = device(200);
    const int slack = qCeil(ratio());
    QCOMPARE(image.pixel(0, y), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(off - slack, y), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(off + slack, y), Site::Inside);
    QCOMPARE(image.pixel(image.width() - 1, y), Site::Border);
    frmPreview->move(100, 100);
}

TORNIVO_TEST_MAIN(CaptureTest)
#include "tst_capture.moc"

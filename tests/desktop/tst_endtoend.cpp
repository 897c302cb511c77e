// SPDX-License-Identifier: MIT
// A whole run as a user meets it: the real program on a desktop with a window manager,
// driven from outside by mouse and keyboard, a page served on this machine, and the links
// opened through a recording stand-in for the system's default handler.
#include "pages/theend/theend.h"
#include "tests/support/opener.h"
#include "tests/support/testmain.h"
#include "tools/desktop/desktop.h"
#include "tools/desktop/usersteps.h"
#include "tools/driver/components.h"
#include "tools/driver/sites.h"
#include "tools/driver/testserver.h"

#include <QDir>
#include <QTextBlock>
#include <QtMath>

class EndToEndTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void wholeRun();
    void closingAnyPageEndsTheProgram_data();
    void closingAnyPageEndsTheProgram();
    void desktops_data();
    void desktops();

private:
    // The desktops row on Wayland, where the tools see the screen alone.
    void desktopOnWayland();
    // The address page loaded: waits for the preview and returns its window id.
    QString startAndLoad(TornivoProcess &tornivo);
    static QPoint firstPartnerLink();

    // Before the desktops: the programs started there find the recording opener.
    OpenerRecorder m_opener;
    std::unique_ptr<VirtualDesktop> m_desktop;
    TestServer m_server;
};

void EndToEndTest::initTestCase()
{
    m_server.serve("/site", Site::framed());
}

void EndToEndTest::init()
{
    // A desktop of its own for each desktop row; the plain one for the rest.
    const DesktopSetup setup = QByteArray(QTest::currentTestFunction()) == "desktops"
                                   ? DesktopSetup::named(QString::fromUtf8(QTest::currentDataTag()))
                                   : DesktopSetup();
    if (!setup.isSupported())
        QSKIP("Qt's Wayland plugin is not installed");
    if (!m_desktop || m_desktop->setup().name != setup.name) {
        m_desktop.reset();
        m_desktop = std::make_unique<VirtualDesktop>(setup);
    }
    QVERIFY(m_desktop->isReady());
}

QPoint EndToEndTest::firstPartnerLink()
{
    // Where the first partner's home address is drawn: the same page, laid out here alike.
    TfrmTheEnd page;
    page.show();
    if (!QTest::qWaitForWindowExposed(&page, DueMs))
        return {};
    RichEdit *view = ui::JvRichEdit1(&page);
    const int at = view->toPlainText().indexOf(TfrmTheEnd::FirstPartner.home);
    QTextCursor cursor(view->document());
    cursor.setPosition(at + 10);
    return view->viewport()->mapTo(&page, view->cursorRect(cursor).center());
}

QString EndToEndTest::startAndLoad(TornivoProcess &tornivo)
{
    const QString main = m_desktop->waitForActiveWindow(pages::caption(Page::Address));
    if (main.isEmpty()) {
        qWarning("%s", tornivo.process().readAll().constData());
        return {};
    }
    return usersteps::load(*m_desktop, main, m_server.url("/site"));
}

void EndToEndTest::wholeRun()
{
    const QPoint partnerLink = firstPartnerLink();
    QVERIFY(!partnerLink.isNull());

    TornivoProcess tornivo(*m_desktop, m_opener.environment());
    const QString main = m_desktop->waitForActiveWindow(pages::caption(Page::Address));
    QVERIFY(!main.isEmpty());
    // The frame comes first, the size that fits it a moment later.
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->outerGeometry(main).size(), QSize(740, 550), DueMs);
    const QRect mainOuter = m_desktop->outerGeometry(main);
    QCOMPARE(mainOuter.topLeft(), QPoint(270, 237)); // centred on the 1280 x 1024 desktop

    // The user drags the address page elsewhere before loading.
    m_desktop->run("xdotool", {"windowmove", main, "100", "80"});
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop->outerGeometry(main).topLeft() != mainOuter.topLeft(),
                             DueMs);
    const QPoint moved = m_desktop->outerGeometry(main).topLeft();

    const QString preview = startAndLoad(tornivo);
    QVERIFY(!preview.isEmpty());
    QCOMPARE(m_desktop->outerGeometry(preview), QRect(moved, QSize(740, 550)));

    // The preview shows the served page: its red border around a blue inside.
    const QImage shot = m_desktop->screenshot(preview);
    QVERIFY(!shot.isNull());
    QCOMPARE(shot.pixel(7, 7) & 0xffffff, Site::Border & 0xffffff);
    QCOMPARE(shot.pixel(200, 200) & 0xffffff, Site::Inside & 0xffffff);

    const QString scene = usersteps::promote(*m_desktop, preview);
    QVERIFY(!scene.isEmpty());
    QCOMPARE(m_desktop->outerGeometry(scene), QRect(moved, QSize(740, 550)));
    QVERIFY(!m_desktop->isWindowVisible(pages::caption(Page::Address)));

    const QString farewell = usersteps::finish(*m_desktop, scene);
    QVERIFY(!farewell.isEmpty());
    QCOMPARE(m_desktop->outerGeometry(farewell), QRect(moved, QSize(740, 550)));

    m_desktop->click(farewell, partnerLink);
    QCOMPARE(m_opener.opened(1, DueMs), QStringList{TfrmTheEnd::FirstPartner.referral.toString()});

    m_desktop->clickForward(farewell, Page::Farewell); // Exit
    QVERIFY(tornivo.finished(DueMs));
    QCOMPARE(tornivo.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(tornivo.process().exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(tornivo.browserProcesses(), QList<qint64>(), DueMs);
    QCOMPARE(tornivo.writtenFiles(), QStringList());
}

void EndToEndTest::closingAnyPageEndsTheProgram_data()
{
    QTest::addColumn<Page>("page");
    for (const pages::Entry &page : pages::all())
        QTest::newRow(page.role) << page.page;
}

void EndToEndTest::closingAnyPageEndsTheProgram()
{
    QFETCH(Page, page);
    TornivoProcess tornivo(*m_desktop, m_opener.environment());
    QString window = m_desktop->waitForActiveWindow(pages::caption(Page::Address));
    QVERIFY(!window.isEmpty());
    // On through the pages, in a user's order, up to the one to close.
    if (page >= Page::Preview)
        QVERIFY(!(window = startAndLoad(tornivo)).isEmpty());
    if (page >= Page::Scene)
        QVERIFY(!(window = usersteps::promote(*m_desktop, window)).isEmpty());
    if (page >= Page::Farewell)
        QVERIFY(!(window = usersteps::finish(*m_desktop, window)).isEmpty());

    m_desktop->run("wmctrl", {"-i", "-c", window});
    QVERIFY(tornivo.finished(DueMs));
    QCOMPARE(tornivo.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(tornivo.process().exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(tornivo.browserProcesses(), QList<qint64>(), DueMs);
}

namespace {

bool isWhite(QRgb pixel)
{
    return qRed(pixel) > 250 && qGreen(pixel) > 250 && qBlue(pixel) > 250;
}

bool near(QPoint a, QPoint b, int slack)
{
    return qAbs(a.x() - b.x()) <= slack && qAbs(a.y() - b.y()) <= slack;
}

QString text(QRect r)
{
    return QStringLiteral("%1 x %2 at %3, %4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The browser's area in a page's client area of that device size, in device pixels: where
// the preview shows its picture.
QRect browserArea(QSize client, qreal scale)
{
    return pagelayout::DeviceClient{client, scale}.place(Page::Address, "WebBrowser1");
}

// Empty when the shot shows the bordered page whole over the browser's area: its red border's
// four sides at the area's edges, blue inside.
QString framedPageMismatch(const QImage &shot, QRect area, int border, int slack)
{
    const QRgb red = Site::Border, blue = Site::Inside;
    const auto at = [&shot](int x, int y) { return shot.pixel(x, y) | 0xff000000; };
    QRect bordered;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (at(x, y) == red)
                bordered |= QRect(x, y, 1, 1);
    if (!near(bordered.topLeft(), area.topLeft(), slack) ||
        !near(bordered.bottomRight(), area.bottomRight(), slack))
        return QStringLiteral("the border spans %1 instead of %2").arg(text(bordered), text(area));
    const QPoint centre = bordered.center();
    const int inside = border + slack + 1;
    const QList<QPoint> sides = {{bordered.left(), centre.y()},
                                 {bordered.right(), centre.y()},
                                 {centre.x(), bordered.top()},
                                 {centre.x(), bordered.bottom()}};
    const QList<QPoint> inner = {{bordered.left() + inside, centre.y()},
                                 {bordered.right() - inside, centre.y()},
                                 {centre.x(), bordered.top() + inside},
                                 {centre.x(), bordered.bottom() - inside},
                                 centre};
    for (const QPoint &p : sides)
        if (at(p.x(), p.y()) != red)
            return QStringLiteral("no border at %1, %2").arg(p.x()).arg(p.y());
    for (const QPoint &p : inner)
        if (at(p.x(), p.y()) != blue)
            return QStringLiteral("not the inside at %1, %2").arg(p.x()).arg(p.y());
    return {};
}

// The card's height on the axis it turns about, as a share of the view's height. The card
// turns from the moment it is shown; on that axis its height stays whatever the angle.
qreal cardShareOnAxis(const QImage &shot, QRect view)
{
    int height = 0;
    const int x = view.center().x();
    for (int y = view.top(); y <= view.bottom(); ++y)
        height += isWhite(shot.pixel(x, y)) ? 0 : 1;
    return qreal(height) / view.height();
}

} // namespace

void EndToEndTest::desktops_data()
{
    QTest::addColumn<QString>("desktop");
    for (const QString &name : DesktopSetup::names())
        QTest::newRow(qPrintable(name)) << name;
}

void EndToEndTest::desktops()
{
    const DesktopSetup &setup = m_desktop->setup();
    if (setup.isWayland()) {
        desktopOnWayland();
        return;
    }
    qreal scale = setup.scale();

    TornivoProcess tornivo(*m_desktop, m_opener.environment());
    // The address page is active at start, on every desktop: what the user types goes to it.
    // (Qt replaces its first native window once the browser's surface is set up: the page is
    // the window that stays.)
    const QString main = m_desktop->waitForActiveWindow(pages::caption(Page::Address));
    QVERIFY(!main.isEmpty());

    // The address page, centred on the whole desktop at 740 x 550 scaled, its outer size;
    // without a window manager there is no frame, and the page is its client area alone.
    const bool framed = !setup.windowManager.isEmpty();
    const auto outerSizeAt = [](qreal scale) { return QSizeF(QSizeF(740, 550) * scale).toSize(); };
    const QSize outerSize = outerSizeAt(scale);
    QSize expectedSize = framed ? outerSize : QSizeF(QSizeF(734, 525) * scale).toSize();
    // The frame comes first, the size that fits it a moment later.
    QTRY_VERIFY2_WITH_TIMEOUT(m_desktop->outerGeometry(main).size() == expectedSize,
                              qPrintable(text(m_desktop->outerGeometry(main))), DueMs);
    const QRect outer = m_desktop->outerGeometry(main);
    // With several monitors the page opens wholly on the one that holds the desktop's centre.
    const QRect monitor = setup.monitorGeometries().at(setup.centreMonitor());
    const QPoint centred(qBound(monitor.left(), (setup.screen.width() - outerSize.width()) / 2,
                                monitor.right() + 1 - outerSize.width()),
                         qBound(monitor.top(), (setup.screen.height() - outerSize.height()) / 2,
                                monitor.bottom() + 1 - outerSize.height()));
    // Qt puts a window's frame at a whole logical pixel, and its device position comes from
    // the frame's logical, rounded size: the centre can be a logical pixel off.
    QVERIFY2(near(outer.topLeft(), centred, qCeil(scale)), qPrintable(text(outer)));
    QRect client = m_desktop->clientGeometry(main);
    // Every page opens exactly where the address page is, at its size: the outer size stays
    // exact. Positions are compared in device pixels, without slack.
    const auto inPlace = [&](const QString &id) {
        return m_desktop->clientGeometry(id) == client &&
               m_desktop->outerGeometry(id).size() == expectedSize;
    };
    const auto placed = [&](const QString &id) {
        return QStringLiteral("client %1, outer %2; the last page's client %3")
            .arg(text(m_desktop->clientGeometry(id)), text(m_desktop->outerGeometry(id)),
                 text(client));
    };

    // From the address page with its address entered, once round the first three pages and
    // back: the preview shows the browser's area as the screen showed it, the card covers its
    // view as at scale 1, and the site, shown again after Back, stands where the preview
    // showed its picture, pixel for pixel.
    QString preview, scene;
    const auto loadPromoteAndGoBack = [&] {
        QVERIFY(QTest::qWaitFor(
            [&] { return !m_desktop->isWindowVisible(pages::caption(Page::Address)); }, DueMs));
        preview = m_desktop->waitForWindow(pages::caption(Page::Preview));
        QVERIFY(!preview.isEmpty());
        QTRY_VERIFY2_WITH_TIMEOUT(inPlace(preview), qPrintable(placed(preview)), DueMs);

        const QRect area = browserArea(client.size(), scale);
        const int border = qRound(4 * scale);
        // Qt places windows, and lays out their content, in whole logical pixels: above scale 1
        // an edge may be a device pixel off. The windows' sizes are exact.
        const int slack = scale == 1 ? 0 : 1;
        QString mismatch;
        const auto previewMismatch = [&] {
            return mismatch =
                       framedPageMismatch(m_desktop->screenshot(preview), area, border, slack);
        };
        if (!QTest::qWaitFor([&] { return previewMismatch().isEmpty(); }, DueMs)) {
            // What the preview showed, for the one who finds out why.
            const QString path =
                QDir::temp().filePath(QStringLiteral("tornivo-%1-preview-shown.png")
                                          .arg(QString::fromLatin1(QTest::currentDataTag())));
            m_desktop->screenshot(preview).save(path);
            QFAIL(qPrintable(mismatch + QStringLiteral("; the preview as shown is in ") + path));
        }
        const QImage picture = m_desktop->screenshot(preview).copy(area);

        // The card stands 247 pixels high in the middle of any view at scale 1.
        scene = usersteps::promote(*m_desktop, preview);
        QVERIFY(!scene.isEmpty());
        QTRY_VERIFY2_WITH_TIMEOUT(inPlace(scene), qPrintable(placed(scene)), DueMs);
        const qreal expectedShare = 247 / (area.height() / scale);
        qreal share = 0;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         share = cardShareOnAxis(m_desktop->screenshot(scene), area);
                         return qAbs(share / expectedShare - 1) <= 0.02;
                     },
                     DueMs),
                 qPrintable(QStringLiteral("%1 % of the view's height instead of %2 %")
                                .arg(share * 100)
                                .arg(expectedShare * 100)));

        // Back twice, each page where the last one was.
        m_desktop->clickBack(scene, Page::Scene);
        QVERIFY(QTest::qWaitFor(
            [&] { return m_desktop->isMapped(preview) && !m_desktop->isMapped(scene); }, DueMs));
        QTRY_VERIFY2_WITH_TIMEOUT(inPlace(preview), qPrintable(placed(preview)), DueMs);
        m_desktop->clickBack(preview, Page::Preview);
        QVERIFY(QTest::qWaitFor(
            [&] { return m_desktop->isMapped(main) && !m_desktop->isMapped(preview); }, DueMs));
        QTRY_VERIFY2_WITH_TIMEOUT(inPlace(main), qPrintable(placed(main)), DueMs);
        int differing = 0;
        QRect differences;
        QImage site;
        if (!QTest::qWaitFor(
                [&] {
                    site = m_desktop->screenshot(main).copy(area);
                    differing = 0;
                    differences = {};
                    for (int y = 0; y < site.height(); ++y)
                        for (int x = 0; x < site.width(); ++x)
                            if (site.pixel(x, y) != picture.pixel(x, y)) {
                                ++differing;
                                differences |= QRect(x, y, 1, 1);
                            }
                    return differing == 0;
                },
                DueMs)) {
            // Both pictures, for the one who finds out why.
            const QString row = QString::fromLatin1(QTest::currentDataTag());
            const QString sitePath =
                QDir::temp().filePath(QStringLiteral("tornivo-%1-after-back.png").arg(row));
            const QString picturePath =
                QDir::temp().filePath(QStringLiteral("tornivo-%1-preview.png").arg(row));
            site.save(sitePath);
            picture.save(picturePath);
            QFAIL(qPrintable(QStringLiteral("%1 pixels differ, within %2 of the browser's area; "
                                            "the site is in %3, the preview's picture in %4")
                                 .arg(differing)
                                 .arg(text(differences), sitePath, picturePath)));
        }
    };

    if (framed) {
        m_desktop->typeAddress(main, m_server.url("/site"));
    } else {
        // Nothing else made the page active: the program did, with the address box focused
        // and its text selected, so what the user types replaces it.
        m_desktop->run("xdotool", {"type", "--delay", "5", m_server.url("/site").toString()});
        m_desktop->run("xdotool", {"key", "Return"});
    }
    loadPromoteAndGoBack();
    if (QTest::currentTestFailed())
        return;

    if (framed) {
        // The user drags the address page by its title bar, by an odd number of device
        // pixels: above scale 1 no whole logical pixel falls there. Then once round all four
        // pages: each opens exactly where the last one was.
        QVERIFY2(m_desktop->drag(main, QPoint(-37, 23)), qPrintable(placed(main)));
        client = m_desktop->clientGeometry(main);
        QCOMPARE(m_desktop->outerGeometry(main).size(), expectedSize);
        m_desktop->typeAddress(main, m_server.url("/site"));
        QVERIFY(QTest::qWaitFor(
            [&] { return !m_desktop->isWindowVisible(pages::caption(Page::Address)); }, DueMs));
        QTRY_VERIFY2_WITH_TIMEOUT(inPlace(preview), qPrintable(placed(preview)), DueMs);
        QCOMPARE(usersteps::promote(*m_desktop, preview), scene);
        QTRY_VERIFY2_WITH_TIMEOUT(inPlace(scene), qPrintable(placed(scene)), DueMs);
        const QString farewell = usersteps::finish(*m_desktop, scene);
        QVERIFY(!farewell.isEmpty());
        QTRY_VERIFY2_WITH_TIMEOUT(inPlace(farewell), qPrintable(placed(farewell)), DueMs);
        m_desktop->clickBack(farewell, Page::Farewell);
        QVERIFY(QTest::qWaitFor(
            [&] { return m_desktop->isMapped(main) && !m_desktop->isMapped(farewell); }, DueMs));
        QTRY_VERIFY2_WITH_TIMEOUT(inPlace(main), qPrintable(placed(main)), DueMs);
    }

    // On monitors of different scales the user drags the address page wholly onto a monitor
    // of another scale, to its middle: there the page takes that monitor's scale at its exact
    // outer size, and captures and draws the card as where it opened.
    const QList<QRect> monitors = setup.monitorGeometries();
    int other = 0;
    while (other < monitors.size() && setup.scale(other) == scale)
        ++other;
    if (framed && other < monitors.size()) {
        scale = setup.scale(other);
        expectedSize = outerSizeAt(scale);
        const QPoint to =
            monitors[other].center() - QPoint(expectedSize.width() / 2, expectedSize.height() / 2);
        QVERIFY2(m_desktop->drag(main, to - m_desktop->outerGeometry(main).topLeft()),
                 qPrintable(placed(main)));
        QTRY_VERIFY2_WITH_TIMEOUT(m_desktop->outerGeometry(main).size() == expectedSize,
                                  qPrintable(placed(main)), DueMs);
        QVERIFY2(monitors[other].contains(m_desktop->outerGeometry(main)),
                 qPrintable(placed(main)));
        client = m_desktop->clientGeometry(main);
        m_desktop->typeAddress(main, m_server.url("/site"));
        loadPromoteAndGoBack();
        if (QTest::currentTestFailed())
            return;
    }

    QVERIFY(m_desktop->closeWindow(pages::caption(Page::Address)));
    QVERIFY2(tornivo.finished(DueMs),
             qPrintable(QStringLiteral("the address page %1; the windows:\n%2")
                            .arg(main, m_desktop->run("xwininfo", {"-root", "-tree"}))));
    QCOMPARE(tornivo.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(tornivo.process().exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(tornivo.browserProcesses(), QList<qint64>(), DueMs);
    QCOMPARE(tornivo.writtenFiles(), QStringList());
}

void EndToEndTest::desktopOnWayland()
{
    // Qt draws the pages' decoration itself there (weston leaves it to the program): a title
    // bar above the client area, a thin border round the rest.
    const QMargins decoration(3, 30, 3, 3);
    const QSize outerSize(740, 550);
    const QRect client(QPoint(decoration.left(), decoration.top()), outerSize.shrunkBy(decoration));
    const QRect area = browserArea(client.size(), 1);
    const QRect output(QPoint(0, 0), m_desktop->setup().screen);

    TornivoProcess tornivo(*m_desktop, m_opener.environment());
    // What the screen shows: the page's outer rectangle, and its client area as a picture.
    QRect page;
    QImage shown;
    const auto look = [&] {
        const QImage screen = m_desktop->screen();
        page = m_desktop->pageOnScreen(screen);
        shown = screen.copy(client.translated(page.topLeft()));
        return !page.isEmpty();
    };
    // The outer size, 740 x 550 as drawn. The compositor may put a page partly off the
    // screen's right or bottom edge: only a page wholly on the screen shows it. For a moment
    // after a hand-off both pages may be on the screen.
    const auto hasOuterSize = [&] {
        return page.right() == output.right() || page.bottom() == output.bottom() ||
               page.size() == outerSize;
    };
    // The address page has its address box, white, where the other pages have none.
    const auto isAddressPage = [&] {
        return isWhite(
            shown.pixel(pagelayout::place(Page::Address, "url", client.size()).center()));
    };
    QString mismatch;
    const auto isPreview = [&] {
        return look() && !isAddressPage() &&
               (mismatch = framedPageMismatch(shown, area, 4, 0)).isEmpty();
    };

    // The address page at start is active, the address box focused with its text selected:
    // what the user types replaces it.
    QVERIFY(QTest::qWaitFor([&] { return look() && isAddressPage(); }, DueMs));
    QVERIFY2(QTest::qWaitFor([&] { return look() && hasOuterSize(); }, DueMs),
             qPrintable(text(page)));
    m_desktop->run("xdotool", {"type", "--delay", "5", m_server.url("/site").toString()});
    m_desktop->run("xdotool", {"key", "Return"});

    // The preview shows the browser's area as the browser showed it, all four sides.
    QVERIFY2(QTest::qWaitFor(isPreview, DueMs), qPrintable(mismatch));
    QVERIFY2(QTest::qWaitFor([&] { return look() && hasOuterSize(); }, DueMs),
             qPrintable(text(page)));

    // Enter presses Promote, which has the focus; the card covers as much of its view as on
    // X at scale 1.
    m_desktop->run("xdotool", {"key", "Return"});
    const qreal expectedShare = 247.0 / area.height();
    qreal share = 0;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     share = look() ? cardShareOnAxis(shown, area) : 0;
                     return qAbs(share / expectedShare - 1) <= 0.02;
                 },
                 DueMs),
             qPrintable(QStringLiteral("%1 % of the view's height instead of %2 %%3")
                            .arg(share * 100)
                            .arg(expectedShare * 100)
                            .arg(isPreview() ? QStringLiteral(" (the preview is still shown)")
                                             : QString())));
    QVERIFY2(QTest::qWaitFor([&] { return look() && hasOuterSize(); }, DueMs),
             qPrintable(text(page)));

    // Back twice: Enter on the scene page's Back, which has the focus there, then a click on
    // the preview's.
    m_desktop->run("xdotool", {"key", "Return"});
    QVERIFY2(QTest::qWaitFor(isPreview, DueMs), qPrintable(mismatch));
    QVERIFY2(QTest::qWaitFor([&] { return look() && hasOuterSize(); }, DueMs),
             qPrintable(text(page)));
    const QRect preview = page;
    const QPoint back = page.topLeft() + client.topLeft() +
                        pagelayout::place(Page::Preview, "btnPrev", client.size()).center();
    m_desktop->clickOnScreen(back);
    if (!QTest::qWaitFor([&] { return look() && isAddressPage(); }, DueMs)) {
        // What the screen shows then, for the one who finds out why.
        const QString picture = QDir::temp().filePath(QStringLiteral("tornivo-wayland-back.png"));
        m_desktop->screen().save(picture);
        QFAIL(qPrintable(QStringLiteral("No address page after a click on Back at %1, %2 of the "
                                        "preview at %3, %4 %5 x %6; the screen is in %7")
                             .arg(back.x())
                             .arg(back.y())
                             .arg(preview.x())
                             .arg(preview.y())
                             .arg(preview.width())
                             .arg(preview.height())
                             .arg(picture)));
    }
    QVERIFY2(QTest::qWaitFor([&] { return look() && hasOuterSize(); }, DueMs),
             qPrintable(text(page)));

    // Qt's decoration there has a maximize box beside the close box, whatever the page asks
    // for. A click on it leaves the page as it is, and the program running.
    const QRect before = page;
    m_desktop->clickOnScreen(page.topRight() + QPoint(-16 - 23, 15));
    QVERIFY2(
        !QTest::qWaitFor(
            [&] {
                return tornivo.process().state() == QProcess::NotRunning ||
                       (look() && page != before);
            },
            3000),
        qPrintable(QStringLiteral("page %1, program %2 (exit status %3): %4")
                       .arg(text(page))
                       .arg(tornivo.process().state() == QProcess::NotRunning ? "ended" : "running")
                       .arg(tornivo.process().exitCode())
                       .arg(QString::fromUtf8(tornivo.process().readAll()))));

    // The close box of the page's decoration ends the program.
    m_desktop->clickOnScreen(page.topRight() + QPoint(-16, 15));
    QVERIFY(tornivo.finished(DueMs));
    QCOMPARE(tornivo.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(tornivo.process().exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(tornivo.browserProcesses(), QList<qint64>(), DueMs);
    QCOMPARE(tornivo.writtenFiles(), QStringList());
}

TORNIVO_TEST_MAIN(EndToEndTest)
#include "tst_endtoend.moc"

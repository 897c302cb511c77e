// SPDX-License-Identifier: MIT
// The card's filtering follows the renderer: anisotropy where a hardware renderer offers it,
// none on a software renderer, where it would stall nearly edge-on frames. The card's window
// fits its view on whichever monitor the page is on.
#include "tests/support/testmain.h"

#include "platform/card/cardrenderer.h"
#include "platform/card/cardview.h"
#include "platform/screen/windowsystem.h"
#include "platform/screen/x11.h"
#include "shell/handoff.h"
#include "tools/desktop/xquery.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

// The card's native window, child of the page's, as the X server has it, in device pixels.
static QSize nativeCardSize(const QWidget *page)
{
    for (QWindow *window : QGuiApplication::allWindows()) {
        if (window->parent() != page->windowHandle() ||
            window->surfaceType() != QSurface::OpenGLSurface)
            continue;
        return xquery::size(xquery::qtConnection(), xcb_window_t(window->winId()))
            .value_or(QSize());
    }
    return {};
}

class CardViewTest : public QObject
{
    Q_OBJECT

private slots:
    void anisotropyFollowsTheRenderer_data()
    {
        QTest::addColumn<QByteArray>("renderer");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<float>("anisotropy");
        QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true << 0.0f;
        QTest::newRow("softpipe") << QByteArray("softpipe") << true << 0.0f;
        QTest::newRow("swrast") << QByteArray("Gallium 0.4 on swrast") << true << 0.0f;
        QTest::newRow("classic swrast") << QByteArray("Software Rasterizer") << true << 0.0f;
        QTest::newRow("hardware built with LLVM")
            << QByteArray("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)") << true << 2.0f;
        QTest::newRow("hardware") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << true
                                  << 2.0f;
        QTest::newRow("hardware without the extension")
            << QByteArray("Mesa Intel(R) HD Graphics") << false << 0.0f;
    }

    void anisotropyFollowsTheRenderer()
    {
        QFETCH(QByteArray, renderer);
        QFETCH(bool, offered);
        QFETCH(float, anisotropy);
        QCOMPARE(CardRenderer::anisotropyFor(renderer, offered), anisotropy);
    }

    // A page moved onto a monitor of another scale: the card's window takes the size the view
    // has there, or the card is drawn for the scale it left (cut off, or in a corner).
    void followsItsPageOntoAnotherScale()
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (screens.size() < 2 ||
            screens.at(0)->devicePixelRatio() == screens.at(1)->devicePixelRatio())
            QSKIP("for monitors of different scales");
        QWidget page;
        auto *view = new CardView(&page);
        (new QVBoxLayout(&page))->addWidget(view);
        page.resize(400, 300);
        page.move(screens.at(0)->geometry().center() - QPoint(200, 150));
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(view->isExposed(), DueMs);
        QTRY_COMPARE_WITH_TIMEOUT(nativeCardSize(&page),
                                  view->size() * screens.at(0)->devicePixelRatio(), DueMs);
        // Moved as a window manager moves it, the user dragging it: on the X server first.
        for (QScreen *screen : {screens.at(1), screens.at(0)}) {
            moveDeviceClient(&page, deviceGeometry(screen).center() - QPoint(200, 150));
            QTRY_COMPARE_WITH_TIMEOUT(page.screen(), screen, DueMs);
            QTRY_COMPARE_WITH_TIMEOUT(nativeCardSize(&page),
                                      view->size() * screen->devicePixelRatio(), DueMs);
        }
        // Handed the place of a page on the other monitor while hidden, as Promote hands it
        // the preview's.
        QWidget other;
        other.resize(page.size());
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other, DueMs));
        moveDeviceClient(&other, deviceGeometry(screens.at(1)).center() - QPoint(200, 150));
        QTRY_COMPARE_WITH_TIMEOUT(other.screen(), screens.at(1), DueMs);
        other.resize(page.size()); // moved by its native window, it kept its device size
        page.hide();
        pageHandOff(&other, &page);
        QTRY_COMPARE_WITH_TIMEOUT(page.screen(), screens.at(1), DueMs);
        QTRY_VERIFY_WITH_TIMEOUT(view->isExposed(), DueMs);
        QTRY_COMPARE_WITH_TIMEOUT(nativeCardSize(&page),
                                  view->size() * screens.at(1)->devicePixelRatio(), DueMs);
    }
};

TORNIVO_TEST_MAIN(CardViewTest)
#include "tst_cardview.moc"

// The capture: one second after the document is complete, the screen under the browser is
// copied into the preview page's picture and the preview page takes the address page's place.
#include "pages/forms.h"
#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/preview/preview.h"
#include "testmain.h"
#include "testserver.h"

#include "components.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QSignalSpy>

// Drives the address page and the preview page, created once for all the tests, and compares the
// captured picture pixel by pixel with pages of known colours. load() goes the way of a user, from
// typed address to visible preview; tests that need no new page call WebBrowser1DocumentComplete()
// themselves on what the browser already holds. The pages, the timer and the browser's content
// carry over from test to test, so init() hides the preview and stops the timer, and a test that
// captures twice must go back with btnPrevClick() first, or its wait for the preview would end at
// once.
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
    void partOffTheScreenIsWhite();

private:
    void load(const QString &path);
    QImage picture() const { return ui::Image1(frmPreview)->picture().toImage(); }
    static bool isFramed(const QImage &image, QRgb inside, QRgb border, int borderWidth);

    TestServer m_server;
};

void CaptureTest::initTestCase()
{
    createForms();
    m_server.serve("/red-on-blue", TestServer::framedPage("#2050a0", "#e02020"));
    m_server.serve("/yellow-on-green", TestServer::framedPage("#20a050", "#f0e020"));
}

void CaptureTest::init()
{
    frmPreview->hide();
    // A capture still pending from the test before would otherwise bring up the preview in the
    // middle of this one.
    ui::Timer1(frmMain)->setEnabled(false);
    frmMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmMain));
}

// Types the address and presses Enter, then waits for the preview page.
void CaptureTest::load(const QString &path)
{
    QLineEdit *url = ui::url(frmMain);
    url->setFocus();
    url->selectAll();
    QTest::keyClicks(url, m_server.url(path).toString());
    QTest::keyClick(url, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), 30000);
}

// Compares colour only, with the alpha byte masked out, and stops at the first pixel that differs;
// an image without pixels passes. For a 720 x 432 picture and a border of 4, the edge is columns 0
// to 3 and 716 to 719 and rows 0 to 3 and 428 to 431.
bool CaptureTest::isFramed(const QImage &image, QRgb inside, QRgb border, int borderWidth)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool edge = x < borderWidth || y < borderWidth ||
                              x >= image.width() - borderWidth || y >= image.height() - borderWidth;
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
    QCOMPARE(image.size(), ui::WebBrowser1(frmMain)->size());
    QCOMPARE(image.size(), QSize(720, 432));
    QCOMPARE(ui::Image1(frmPreview)->size(), QSize(720, 432));
    // The four outermost rows and columns are the page's border, everything else its inside.
    QVERIFY(isFramed(image, qRgb(0x20, 0x50, 0xa0), qRgb(0xe0, 0x20, 0x20), 4));
    QVERIFY(!ui::Timer1(frmMain)->enabled());
    QVERIFY(ui::StatusBar(frmPreview)->currentMessage().isEmpty());

    // The preview shows it at natural size from its top-left corner.
    const QImage shown = ui::Image1(frmPreview)->grab().toImage();
    // Equality of images takes the format into account, so both sides are brought to the same one
    // first.
    QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
             image.convertToFormat(QImage::Format_RGB32));
}

void CaptureTest::secondLoadReplacesEveryPixel()
{
    load("/red-on-blue");
    frmPreview->btnPrevClick();
    load("/yellow-on-green");
    // Both colours differ from those of the first page, so a single pixel left from the first
    // picture would fail this.
    QVERIFY(isFramed(picture(), qRgb(0x20, 0xa0, 0x50), qRgb(0xf0, 0xe0, 0x20), 4));
}

void CaptureTest::windowOverTheBrowserIsInThePicture()
{
    load("/red-on-blue");
    frmPreview->btnPrevClick();

    QWidget cover(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    cover.setAutoFillBackground(true);
    cover.setPalette(QPalette(Qt::black));
    const QPoint browser = ui::WebBrowser1(frmMain)->mapToGlobal(QPoint(0, 0));
    // Covers columns 100 to 179 and rows 50 to 109 of the browser: (100, 50) and (179, 109) are
    // its first and last pixels, and (180, 110) is the page again.
    cover.setGeometry(QRect(browser + QPoint(100, 50), QSize(80, 60)));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));

    frmMain->WebBrowser1DocumentComplete();
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), 5000);
    const QImage image = picture();
    QCOMPARE(image.pixel(100, 50) & 0xffffff, 0u);
    QCOMPARE(image.pixel(179, 109) & 0xffffff, 0u);
    QCOMPARE(image.pixel(180, 110) & 0xffffff, qRgb(0x20, 0x50, 0xa0) & 0xffffff);
}

void CaptureTest::severalCompletionsGiveOneCaptureAfterTheFirst()
{
    load("/red-on-blue");
    frmPreview->btnPrevClick();
    QVERIFY(QTest::qWaitForWindowExposed(frmMain));

    int captures = 0;
    QElapsedTimer sinceFirst;
    QMetaObject::Connection counting =
        connect(ui::Timer1(frmMain), &Timer::timeout, this, [&] { ++captures; });
    frmMain->WebBrowser1DocumentComplete();
    sinceFirst.start();
    QTest::qWait(400);
    frmMain->WebBrowser1DocumentComplete();
    QTest::qWait(400);
    frmMain->WebBrowser1DocumentComplete();
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), 5000);
    // A restarted count would have come 1.8 seconds after the first notification.
    QVERIFY2(sinceFirst.elapsed() < 1500, qPrintable(QString::number(sinceFirst.elapsed())));
    QTest::qWait(1500);
    QCOMPARE(captures, 1);
    // The lambda writes to a local variable, while its context object, the test, lives on after
    // this function.
    disconnect(counting);
}

void CaptureTest::previewTakesAddressPagePosition()
{
    frmMain->move(31, 47); // the user dragged the address page
    QTRY_COMPARE(frmMain->pos(), QPoint(31, 47));
    frmMain->WebBrowser1DocumentComplete();
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), 5000);
    QVERIFY(!frmMain->isVisible());
    QTRY_COMPARE(frmPreview->pos(), QPoint(31, 47));
}

void CaptureTest::backEnablesContinueAndKeepsTheSite()
{
    load("/red-on-blue");
    const QString address = ui::url(frmMain)->text();
    const QUrl site = ui::WebBrowser1(frmMain)->url();
    // Disabled by hand so that the check below can only pass if going back enables it.
    ui::btnNext(frmMain)->setEnabled(false);

    // Moved away from where the address page was left, so that the last check shows the position
    // travels back as well.
    frmPreview->move(200, 100);
    frmPreview->btnPrevClick();
    QVERIFY(frmMain->isVisible());
    QVERIFY(!frmPreview->isVisible());
    QVERIFY(ui::btnNext(frmMain)->isEnabled());
    QCOMPARE(ui::url(frmMain)->text(), address);
    QCOMPARE(ui::WebBrowser1(frmMain)->url(), site);
    QTRY_COMPARE(frmMain->pos(), QPoint(200, 100));
}

void CaptureTest::partOffTheScreenIsWhite()
{
    load("/red-on-blue");
    frmPreview->btnPrevClick();
    frmMain->move(-200, 100); // the browser's left 193 columns lie off the screen
    QTRY_COMPARE(frmMain->pos(), QPoint(-200, 100));
    QTest::qWait(300);
    frmMain->WebBrowser1DocumentComplete();
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), 5000);
    const QImage image = picture();
    QCOMPARE(image.size(), QSize(720, 432));
    // The browser starts 7 pixels inside the window, so its column 0 is at -200 + 7 = -193 and
    // column 193 is the first on the screen. The left border, columns 0 to 3, is lost with the
    // rest; column 719 is still the right border.
    QCOMPARE(image.pixel(0, 200), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(192, 200), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(193, 200), qRgb(0x20, 0x50, 0xa0));
    QCOMPARE(image.pixel(719, 200), qRgb(0xe0, 0x20, 0x20));
    frmPreview->move(100, 100);
}

TORNIVO_TEST_MAIN(CaptureTest)
#include "tst_capture.moc"

// SPDX-License-Identifier: MIT
// The scene page: the spin-up schedule, entering and leaving the page, the turning of the
// card in real time, and the frames its view draws.
#include "tests/support/testmain.h"

#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/form_3d/form_3d.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "pages/theend/theend.h"
#include "platform/card/cardview.h"
#include "platform/screen/windowsystem.h"
#include "platform/screen/x11.h"
#include "shell/handoff.h"
#include "tools/driver/components.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>
#include <QtMath>

#include <array>
#include <memory>
#include <vector>

namespace {

CardView *view();

using Quadrants = std::array<QColor, 4>; // top left, top right, bottom left, bottom right

const Quadrants Primary = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
const Quadrants Secondary = {Qt::cyan, Qt::magenta, Qt::black, QColor(255, 128, 0)};

QPixmap quadrantPicture(const Quadrants &colours, QSize size = {720, 432})
{
    QPixmap picture(size);
    QPainter painter(&picture);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, colours[0]);
    painter.fillRect(w, 0, size.width() - w, h, colours[1]);
    painter.fillRect(0, h, w, size.height() - h, colours[2]);
    painter.fillRect(w, h, size.width() - w, size.height() - h, colours[3]);
    return picture;
}

// Draws into the preview's picture in place, as a capture does.
void capture(const Quadrants &colours)
{
    QPainter painter(&ui::Image1(frmPreview)->picture());
    painter.drawPixmap(0, 0, quadrantPicture(colours));
}

bool isWhite(QRgb pixel)
{
    return qRed(pixel) > 250 && qGreen(pixel) > 250 && qBlue(pixel) > 250;
}

QRect cardBounds(const QImage &frame)
{
    QRect bounds;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (!isWhite(frame.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Empty when each quarter of the card at rest (or turned half way) shows its colour.
QString quadrantMismatch(const QImage &frame, const Quadrants &colours)
{
    // From the view's centre, in a view of 720 x 432 at scale 1; the card is as large in
    // logical pixels in a view of any size.
    const std::array<QPoint, 4> centres = {QPoint(-95, -61), QPoint(95, -61), QPoint(-95, 61),
                                           QPoint(95, 61)};
    const qreal ratio = frame.width() / qreal(view()->width());
    for (size_t i = 0; i < centres.size(); ++i) {
        const QColor seen = frame.pixelColor(
            (QPointF(frame.width(), frame.height()) / 2 + QPointF(centres[i]) * ratio).toPoint());
        const QColor want = colours[i];
        if (qAbs(seen.red() - want.red()) > 8 || qAbs(seen.green() - want.green()) > 8 ||
            qAbs(seen.blue() - want.blue()) > 8)
            return QStringLiteral("at (%1, %2): %3 instead of %4")
                .arg(centres[i].x())
                .arg(centres[i].y())
                .arg(seen.name(), want.name());
    }
    return {};
}

int columnHeight(const QImage &frame, int x)
{
    int height = 0;
    for (int y = 0; y < frame.height(); ++y)
        height += isWhite(frame.pixel(x, y)) ? 0 : 1;
    return height;
}

// How far the card has turned from rest, in degrees from 0 to 360.
double cardAngle()
{
    const QVector3D d = frm3D->GLPlane1.direction;
    const double degrees = qRadiansToDegrees(std::atan2(double(d.x()), double(-d.z())));
    return degrees < 0 ? degrees + 360 : degrees;
}

void putCardAt(float degrees)
{
    for (ScenePlane *plane : {&frm3D->GLPlane1, &frm3D->GLPlane2}) {
        plane->up = {0, 1, 0};
        plane->direction = {0, 0, plane == &frm3D->GLPlane1 ? -1.0f : 1.0f};
        plane->turn(degrees);
    }
}

CardView *view()
{
    return ui::GLSceneViewer1(frm3D);
}

// Empty when a frame of the card at rest has the card where it is at scale 1 (379 x 247 in
// the middle of the view: x 171..549, y 93..339 of 720 x 432), scaled, to a pixel, and
// covering the same share of the view within 2 %.
QString restingCardMismatch(const QImage &frame, const CardView *cardView = view())
{
    const qreal ratio = cardView->devicePixelRatio();
    const QSize size = cardView->size();
    if (frame.size() != size * ratio)
        return QStringLiteral("a frame of %1 x %2").arg(frame.width()).arg(frame.height());
    const QRect card = cardBounds(frame);
    const QRectF expected(QPointF((size.width() - 379) / 2.0, (size.height() - 247) / 2.0) * ratio,
                          QSizeF(379, 247) * ratio);
    const qreal tolerance = 1 + ratio / 2;
    const qreal share = qreal(card.width()) * card.height() / (frame.width() * frame.height());
    const qreal expectedShare = 379.0 * 247 / (size.width() * size.height());
    if (qAbs(card.left() - expected.left()) > tolerance ||
        qAbs(card.right() + 1 - expected.right()) > tolerance ||
        qAbs(card.top() - expected.top()) > tolerance ||
        qAbs(card.bottom() + 1 - expected.bottom()) > tolerance ||
        qAbs(share / expectedShare - 1) > 0.02)
        return QStringLiteral("card at %1, %2, %3 x %4, %5 % of the view")
            .arg(card.x())
            .arg(card.y())
            .arg(card.width())
            .arg(card.height())
            .arg(share * 100);
    return {};
}

// Counts the events of one type an object receives.
class EventCounter : public QObject
{
public:
    explicit EventCounter(QEvent::Type type) : m_type(type) {}
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == m_type;
        return false;
    }

private:
    QEvent::Type m_type;
};

// The card's own native window in a page: what the screen shows there is the card's frame.
QWindow *cardWindow(const QWidget *page)
{
    for (QWindow *window : QGuiApplication::allWindows())
        if (window->parent() && window->parent() == page->windowHandle() &&
            window->surfaceType() == QSurface::OpenGLSurface)
            return window;
    return nullptr;
}

const QString Initial = QStringLiteral("Раскрутка инициализирована успешно");
const QString Fast = QStringLiteral("Сайт раскручен до очень большой скорости");
const QString Warning = QStringLiteral("Внимание! Сайт крутится достаточно быстро");

QString turns(int n)
{
    return QStringLiteral("Сайт раскручен до скорости %1 оборотов в секунду").arg(n);
}

} // namespace

class SceneTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        createForms();
        // Placed by the program, as the hand-offs place every page, not by the window manager.
        frmPreview->move(Application::centredOnDesktop(frmPreview->outerSize()));
        ui::Image1(frmPreview)->picture() = QPixmap(720, 432);
        capture(Primary);
        showPreview();
        // As a user sees it before any click: on the screen, framed by the window manager
        // where there is one.
        QVERIFY(QTest::qWaitForWindowExposed(frmPreview, DueMs));
        const bool framed = QTest::qWaitFor(
            [] { return frmPreview->frameGeometry() != frmPreview->geometry(); }, 3000);
        Q_UNUSED(framed); // no window manager, no frame
    }

    void cleanupTestCase() { destroyForms(); }

    void init() { showPreview(); }

    void firstEntryKeepsTheInitialLabel()
    {
        QCOMPARE(frm3D->spinSpeed, 0);
        QVERIFY(ui::btnNext(frm3D)->isEnabled());
        // Where the preview's client area stands on the screen, on X in device pixels: Qt may
        // learn the window manager's frame around it late, and until then take the frame's
        // corner for it.
        const bool onX = deviceClientOrigin(frmPreview).has_value();
        if (onX)
            QTRY_VERIFY_WITH_TIMEOUT(isViewable(frmPreview), DueMs);
        const std::optional<QPoint> client = deviceClientOrigin(frmPreview);
        // As the click leaves them: the view may take longer than the spin-up timer's first
        // second to come on a busy machine, and the first tick raises the speed.
        QTest::mouseClick(ui::btnNext(frmPreview), Qt::LeftButton);
        QCOMPARE(frm3D->spinSpeed, 30);
        QVERIFY(!ui::btnNext(frm3D)->isEnabled());
        QVERIFY(ui::Timer1(frm3D)->enabled());
        QCOMPARE(ui::Label1(frm3D)->text(), Initial);
        QTRY_VERIFY_WITH_TIMEOUT(view()->isExposed(), DueMs);
        QCOMPARE(ui::Label1(frm3D)->geometry(), QRect(48, 6, 649, 13));
        QCOMPARE(view()->mapTo(frm3D, QPoint(0, 0)), QPoint(7, 7));
        // The view fills what the window manager's frame leaves: 720 x 432 in the designed one.
        if (frm3D->size() == QSize(734, 525))
            QCOMPARE(view()->size(), QSize(720, 432));
        QVERIFY(frm3D->isVisible() && !frmPreview->isVisible());
        // Where the preview was. All pages wear one frame, so the client areas meet exactly
        // where the frames do.
        if (windowSystem() == WindowSystem::Wayland)
            QSKIP("Wayland: the compositor places every page");
        if (onX) {
            // Until the window manager has mapped the page, it may hold it in a new frame that
            // it has not placed yet, at the screen's corner.
            QTRY_VERIFY_WITH_TIMEOUT(isViewable(frm3D), DueMs);
            QTRY_COMPARE_WITH_TIMEOUT(deviceClientOrigin(frm3D).value_or(QPoint()),
                                      client.value_or(QPoint()), DueMs);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(frm3D->geometry().topLeft(), frmPreview->geometry().topLeft(),
                                      DueMs);
        }
    }

    // The first Promote of a run comes long after start-up has built the card's renderer: the
    // card's window is laid out only as its page is first shown. What the screen shows of it at
    // each of the first frames after Promote, and after Back and Promote again, is the card at
    // rest at its size; also beside busy processes, which stretch every step of the way.
    void firstFramesOnTheScreen_data()
    {
        QTest::addColumn<int>("busyProcesses");
        QTest::newRow("quiet") << 0;
        QTest::newRow("beside two busy processes") << 2;
    }

    void firstFramesOnTheScreen()
    {
        QFETCH(int, busyProcesses);
        if (!screenIsReadable())
            QSKIP("the screen cannot be read here");
        std::vector<std::unique_ptr<QProcess>> busy;
        for (int i = 0; i < busyProcesses; ++i) {
            busy.push_back(std::make_unique<QProcess>());
            endWithThisProcess(*busy.back(), SIGKILL);
            busy.back()->start(QStringLiteral("sh"), {"-c", "while :; do :; done"});
        }
        const auto stopBusy = qScopeGuard([&busy] {
            for (auto &process : busy) {
                process->kill();
                process->waitForFinished();
            }
        });

        // A scene page of the run's start; its card's renderer built as start-up builds it.
        Tfrm3D page;
        CardView *cardView = ui::GLSceneViewer1(&page);
        QVERIFY(!cardView->rendererName().isEmpty());
        // The card stays at rest whatever its speed.
        ui::GLCadencer1(&page)->setClock([] { return qint64(0); });
        constexpr int Frames = 3;
        QStringList shown;
        connect(cardView, &CardView::frameSwapped, &page, [&] {
            if (shown.size() >= Frames)
                return;
            QWindow *window = cardWindow(&page);
            const QImage screen =
                window ? window->screen()->grabWindow(window->winId()).toImage() : QImage();
            shown << restingCardMismatch(screen, cardView);
        });
        const QStringList atRest(Frames, QString());
        for (int entry = 1; entry <= 2; ++entry) {
            showPreview();
            QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), DueMs);
            shown.clear();
            page.sceneEntry(ui::Image1(frmPreview)->picture()); // as Promote does
            QTRY_VERIFY_WITH_TIMEOUT(shown.size() == Frames, DueMs);
            QVERIFY2(shown == atRest,
                     qPrintable(QStringLiteral("entry %1: %2").arg(entry).arg(shown.join("; "))));
            QTest::mouseClick(ui::btnPrev(&page), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!cardView->isExposed(), DueMs);
        }
    }

    // The first frame goes out as the page comes on the screen, without waiting for the page
    // to paint itself or for the frame driver's next turn.
    void firstFrameAheadOfThePagesPaint()
    {
        if (windowSystem() != WindowSystem::X11)
            QSKIP("the order of the page's paint and the first frame is checked on X");
        EventCounter paints(QEvent::Paint);
        frm3D->installEventFilter(&paints);
        for (int entry = 1; entry <= 2; ++entry) {
            showPreview();
            QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), DueMs);
            paints.count = 0;
            int paintsBefore = -1;
            QObject watch;
            connect(view(), &CardView::frameSwapped, &watch, [&] {
                if (paintsBefore < 0)
                    paintsBefore = paints.count;
            });
            QTest::mouseClick(ui::btnNext(frmPreview), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(paintsBefore >= 0, DueMs);
            QVERIFY2(paintsBefore == 0,
                     qPrintable(
                         QStringLiteral("entry %1: %2 paints first").arg(entry).arg(paintsBefore)));
        }
    }

    void schedule_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QString>("label"); // empty: unchanged
        QTest::addColumn<bool>("finish");
        QTest::newRow("1") << 1 << 40 << QString() << false;
        QTest::newRow("12") << 12 << 150 << QString() << false;
        QTest::newRow("13") << 13 << 160 << turns(2) << false;
        QTest::newRow("17") << 17 << 200 << turns(2) << false;
        QTest::newRow("18") << 18 << 210 << turns(2) << true;
        QTest::newRow("26") << 26 << 290 << turns(2) << true;
        QTest::newRow("27") << 27 << 300 << turns(3) << true;
        QTest::newRow("86") << 86 << 890 << turns(6) << true;
        QTest::newRow("87") << 87 << 900 << turns(7) << true;
        QTest::newRow("88") << 88 << 910 << Fast << true;
        QTest::newRow("166") << 166 << 1690 << Fast << true;
        QTest::newRow("167") << 167 << 1700 << QString() << true;
        QTest::newRow("168") << 168 << 1710 << Warning << true;
        QTest::newRow("386") << 386 << 3890 << Warning << true;
        QTest::newRow("387") << 387 << 3900 << QString() << true;
        QTest::newRow("397") << 397 << 4000 << QString() << true;
        QTest::newRow("398") << 398 << 4000 << QString() << true;
    }

    void schedule()
    {
        QFETCH(int, ticks);
        QFETCH(int, speed);
        QFETCH(QString, label);
        QFETCH(bool, finish);

        // From the entry's state. A marker put in the label just before the last tick shows
        // whether that tick left the label alone.
        const QString before = QStringLiteral("before");
        frm3D->spinSpeed = 30;
        ui::btnNext(frm3D)->setEnabled(false);
        for (int tick = 1; tick <= ticks; ++tick) {
            if (tick == ticks)
                ui::Label1(frm3D)->setText(before);
            frm3D->Timer1Timer();
        }
        QCOMPARE(frm3D->spinSpeed, speed);
        QCOMPARE(ui::Label1(frm3D)->text(), label.isEmpty() ? before : label);
        QCOMPARE(ui::btnNext(frm3D)->isEnabled(), finish);
    }

    void backAndPromoteStartAfresh()
    {
        promote();
        for (int tick = 0; tick < 20; ++tick)
            frm3D->Timer1Timer();
        QCOMPARE(ui::Label1(frm3D)->text(), turns(2));
        // Leave with the spin-up timer well into its second, come back at once.
        QTest::qWait(600);
        const qint32 reached = frm3D->spinSpeed;
        QTest::mouseClick(ui::btnPrev(frm3D), Qt::LeftButton);
        QVERIFY(!ui::Timer1(frm3D)->enabled());
        QCOMPARE(frm3D->spinSpeed, reached);
        QVERIFY(frmPreview->isVisible() && !frm3D->isVisible());

        QElapsedTimer sinceEntry;
        qint64 firstTick = -1;
        QObject watcher;
        connect(ui::Timer1(frm3D), &Timer::timeout, &watcher, [&] {
            if (firstTick < 0)
                firstTick = sinceEntry.elapsed();
        });
        sinceEntry.start();
        QTest::mouseClick(ui::btnNext(frmPreview), Qt::LeftButton);
        QCOMPARE(frm3D->spinSpeed, 30);
        QVERIFY(!ui::btnNext(frm3D)->isEnabled());
        QCOMPARE(ui::Label1(frm3D)->text(), turns(2));
        QTRY_VERIFY_WITH_TIMEOUT(firstTick >= 0, DueMs);
        QVERIFY2(firstTick >= 995, qPrintable(QString::number(firstTick)));
        QCOMPARE(frm3D->spinSpeed, 40);
    }

    void hiddenCardTurnsAtTheSpeedItLeftWith()
    {
        promote();
        frm3D->spinSpeed = 100;
        QTest::mouseClick(ui::btnPrev(frm3D), Qt::LeftButton);
        // Stepping here and at the end brings the card up to those moments, whenever the
        // last frame was. Each step's moment is known only to lie between the clock's readings
        // around it: beside busy processes a step can be held up for a good part of a second.
        QElapsedTimer clock;
        clock.start();
        ui::GLCadencer1(frm3D)->step();
        const double started = clock.nsecsElapsed() / 1e9;
        const double before = cardAngle();
        QTest::qWait(1500);

        // The speed becomes 30 somewhere inside Promote.
        QSignalSpy frames(view(), &CardView::frameSwapped);
        const double promoteStart = clock.nsecsElapsed() / 1e9;
        QTest::mouseClick(ui::btnNext(frmPreview), Qt::LeftButton);
        const double promoteEnd = clock.nsecsElapsed() / 1e9;
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), DueMs);
        const double ending = clock.nsecsElapsed() / 1e9;
        ui::GLCadencer1(frm3D)->step();
        const double end = clock.nsecsElapsed() / 1e9;

        const double turned = std::fmod(cardAngle() - before + 360, 360);
        const double least = 100 * (promoteStart - started) + 30 * (ending - promoteStart);
        const double most = 100 * promoteEnd + 30 * (end - promoteEnd);
        QVERIFY2(
            turned > least - 2 && turned < most + 2,
            qPrintable(
                QStringLiteral("turned %1, expected %2 to %3").arg(turned).arg(least).arg(most)));
    }

    void finishStopsTheCard()
    {
        promote();
        for (int tick = 0; tick < 40; ++tick)
            frm3D->Timer1Timer();
        QTest::mouseClick(ui::btnNext(frm3D), Qt::LeftButton);
        QVERIFY(!ui::Timer1(frm3D)->enabled());
        QCOMPARE(frm3D->spinSpeed, 0);
        QVERIFY(frmTheEnd->isVisible() && !frm3D->isVisible());
        if (windowSystem() != WindowSystem::Wayland) // the compositor places it
            QTRY_COMPARE_WITH_TIMEOUT(frmTheEnd->geometry().topLeft(), frm3D->geometry().topLeft(),
                                      DueMs);
        const QVector3D standing = frm3D->GLPlane1.direction;
        QTest::qWait(300);
        QCOMPARE(frm3D->GLPlane1.direction, standing);
    }

    void frame_data()
    {
        QTest::addColumn<float>("degrees");
        QTest::addColumn<bool>("edgeOn");
        QTest::newRow("at rest") << 0.0f << false;
        QTest::newRow("half turn") << 180.0f << false;
        QTest::newRow("full turn") << 360.0f << false;
        QTest::newRow("edge-on at 90") << 90.0f << true;
        QTest::newRow("edge-on at 270") << 270.0f << true;
    }

    void frame()
    {
        QFETCH(float, degrees);
        QFETCH(bool, edgeOn);
        promote();
        ui::Timer1(frm3D)->setEnabled(false); // no tick may raise the speed meanwhile
        frm3D->spinSpeed = 0;
        putCardAt(degrees);
        const QImage frame = view()->grabFramebuffer();
        QCOMPARE(frame.size(), view()->size() * view()->devicePixelRatio());
        const QRect card = cardBounds(frame);
        if (edgeOn) {
            QVERIFY2(card.isEmpty(), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                    .arg(card.x())
                                                    .arg(card.y())
                                                    .arg(card.width())
                                                    .arg(card.height())));
            return;
        }
        const QString misplaced = restingCardMismatch(frame);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
        const QString mismatch = quadrantMismatch(frame, Primary);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        // At speed 0 the driver's frames do not move the card.
        QTest::qWait(50);
        QCOMPARE(view()->grabFramebuffer(), frame);
    }

    void pictureOfAnySizeFillsTheFace_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("rows not a multiple of four bytes") << QSize(721, 433);
        QTest::newRow("other proportions") << QSize(300, 500);
    }

    void pictureOfAnySizeFillsTheFace()
    {
        QFETCH(QSize, size);
        promote();
        frm3D->spinSpeed = 0;
        putCardAt(0);
        for (ScenePlane *plane : {&frm3D->GLPlane1, &frm3D->GLPlane2})
            plane->setPicture(quadrantPicture(Secondary, size));
        const QImage frame = view()->grabFramebuffer();
        const QString misplaced = restingCardMismatch(frame);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
        const QString mismatch = quadrantMismatch(frame, Secondary);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void positiveSpeedTurnsTheFaceToTheViewersLeft()
    {
        promote();
        frm3D->spinSpeed = 60;
        putCardAt(0);
        frm3D->GLCadencer1Progress(0.5, 0);
        frm3D->spinSpeed = 0;
        const QImage frame = view()->grabFramebuffer();
        const QRect card = cardBounds(frame);
        // The right edge, as the viewer sees it, has come nearer and so looks taller.
        QVERIFY(columnHeight(frame, card.right() - 2) > columnHeight(frame, card.left() + 2));
    }

    void stallTurnsTheWholeTimeInOneStep()
    {
        promote();
        qint64 now = 0;
        ui::GLCadencer1(frm3D)->setClock([&now] { return now; });
        putCardAt(0);
        frm3D->spinSpeed = 300;
        QSignalSpy steps(ui::GLCadencer1(frm3D), &FrameDriver::progress);
        now += 2'000'000'000;
        ui::GLCadencer1(frm3D)->step();
        frm3D->spinSpeed = 0;
        QElapsedTimer real;
        real.start();
        ui::GLCadencer1(frm3D)->setClock([real] { return real.nsecsElapsed(); });

        QCOMPARE(steps.count(), 1);
        QCOMPARE(steps.first().first().toDouble(), 2.0);
        QVERIFY(qAbs(cardAngle() - 240) < 1e-3); // 600 degrees
        QCOMPARE(frm3D->GLPlane2.direction, -frm3D->GLPlane1.direction);
    }

    // The card's texture is built as the preview gets its picture; what Promote brings is
    // what the picture holds then, also when it was drawn over since.
    void promoteBringsThePictureAsItIsThen()
    {
        capture(Secondary);
        ui::Image1(frmPreview)->pictureChanged(); // as a capture leaves it
        QCoreApplication::processEvents();
        capture(Primary);
        promote();
        frm3D->spinSpeed = 0;
        putCardAt(0);
        QString mismatch = quadrantMismatch(view()->grabFramebuffer(), Primary);
        QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("drawn over: ") + mismatch));

        QTest::mouseClick(ui::btnPrev(frm3D), Qt::LeftButton);
        capture(Secondary);
        ui::Image1(frmPreview)->pictureChanged();
        QCoreApplication::processEvents();
        promote();
        frm3D->spinSpeed = 0;
        putCardAt(0);
        mismatch = quadrantMismatch(view()->grabFramebuffer(), Secondary);
        QVERIFY2(mismatch.isEmpty(), qPrintable(QStringLiteral("as prepared: ") + mismatch));
        QTest::mouseClick(ui::btnPrev(frm3D), Qt::LeftButton);
        capture(Primary);
    }

    void newPictureShowsOnBothFacesAtTheNextFrame()
    {
        promote();
        frm3D->spinSpeed = 0;
        putCardAt(0);
        QVERIFY(quadrantMismatch(view()->grabFramebuffer(), Primary).isEmpty());

        capture(Secondary);
        QVERIFY2(quadrantMismatch(view()->grabFramebuffer(), Primary).isEmpty(),
                 "a capture reaches the card only through Promote");
        QTest::mouseClick(ui::btnPrev(frm3D), Qt::LeftButton);
        promote();
        frm3D->spinSpeed = 0;
        putCardAt(0);
        QString mismatch = quadrantMismatch(view()->grabFramebuffer(), Secondary);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        putCardAt(180);
        mismatch = quadrantMismatch(view()->grabFramebuffer(), Secondary);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

        // The card keeps its own copies when the preview's picture is drawn over again.
        capture(Primary);
        mismatch = quadrantMismatch(view()->grabFramebuffer(), Secondary);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

private:
    static void showPreview()
    {
        for (QWidget *page : {static_cast<QWidget *>(frmMain), static_cast<QWidget *>(frm3D),
                              static_cast<QWidget *>(frmTheEnd)})
            page->hide();
        frmPreview->show();
    }

    // Promote on the preview page, then wait until the card's view is on the screen.
    static void promote()
    {
        if (!frmPreview->isVisible())
            showPreview();
        QTest::mouseClick(ui::btnNext(frmPreview), Qt::LeftButton);
        // Slow to come on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(view()->isExposed(), DueMs);
    }
};

TORNIVO_TEST_MAIN(SceneTest)
#include "tst_scene.moc"

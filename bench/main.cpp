// Prints the scene page's figures as one table: figure | value | reference | ratio or
// target | meets?. Each row is one measurement of its own; add rows to the list in main().
#include "platform/application.h"
#include "pages/forms.h"
#include "platform/handoff.h"
#include "app/startup.h"
#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/form_3d/form_3d.h"
#include "pages/preview/preview.h"
#include "pages/theend/theend.h"
#include "platform/cardrenderer.h"
#include "platform/cardview.h"
#include "platform/screencopy.h"
#include "processes.h"
#include "recovery.h"
#include "testserver.h"

#include "components.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct Row
{
    QString figure;
    QString value;
    QString reference;
    QString target; // the ratio to the reference, or the target alone
    bool meets = false;
};

constexpr int FrameRateRounds = 5; // of one second each
constexpr int SpinSpeed = 300;
constexpr int StartupRounds = 9; // of each program, alternately

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until done() holds or the time is up.
bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

QPixmap testPicture(QColor colour)
{
    QPixmap picture(720, 432);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 360, 216, colour);
    painter.fillRect(360, 216, 360, 216, Qt::darkGreen);
    for (int x = 0; x < 720; x += 24)
        painter.drawLine(x, 0, 719 - x, 431);
    return picture;
}

void capture(QColor colour)
{
    QPainter painter(&ui::Image1(frmPreview)->picture());
    painter.drawPixmap(0, 0, testPicture(colour));
}

CardView *cardView()
{
    return ui::GLSceneViewer1(frm3D);
}

void promote()
{
    frmPreview->btnNextClick();
    waitFor([] { return cardView()->isExposed(); });
}

void back()
{
    frm3D->btnPrevClick();
    waitFor([] { return !cardView()->isExposed(); });
}

// The card's frame drawn by nothing but a window, a context and the renderer, in a loop that
// handles no events: what the hardware and the drawing allow.
class BareLoop
{
public:
    BareLoop()
    {
        m_window.setSurfaceType(QSurface::OpenGLSurface);
        // Below the page, so that neither covers the other.
        m_window.setGeometry(0, 580, 720, 432);
        m_window.show();
        waitFor([this] { return m_window.isExposed(); });
        m_context.create();
        m_context.makeCurrent(&m_window);
        m_renderer = std::make_unique<CardRenderer>();
        for (ScenePlane *plane : {&m_front, &m_back})
            plane->setPicture(testPicture(Qt::red));
    }

    ~BareLoop()
    {
        m_context.makeCurrent(&m_window);
        m_renderer.reset();
        m_context.doneCurrent();
    }

    double framesPerSecond(int seconds)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        int frames = 0;
        while (clock.elapsed() < seconds * 1000) {
            const qint64 now = clock.nsecsElapsed();
            const float angle = float(SpinSpeed * double(now - last) / 1e9);
            last = now;
            m_front.turn(angle);
            m_back.turn(angle);
            m_context.makeCurrent(&m_window);
            draw();
            m_context.swapBuffers(&m_window);
            ++frames;
        }
        return frames / (clock.nsecsElapsed() / 1e9);
    }

    // Milliseconds to draw one frame with the card turned so far from rest, to the end.
    double drawMilliseconds(float degrees, int frames)
    {
        m_front = ScenePlane(QVector3D(0, 0, -1));
        m_back = ScenePlane(QVector3D(0, 0, 1));
        for (ScenePlane *plane : {&m_front, &m_back}) {
            plane->setPicture(testPicture(Qt::red));
            plane->turn(degrees);
        }
        m_context.makeCurrent(&m_window);
        draw(); // builds the textures
        m_context.functions()->glFinish();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < frames; ++i) {
            draw();
            m_context.functions()->glFinish();
        }
        return clock.nsecsElapsed() / 1e6 / frames;
    }

    QByteArray rendererName() const { return m_renderer->rendererName(); }
    float anisotropy() const { return m_renderer->maximumAnisotropy(); }

private:
    void draw()
    {
        m_renderer->render(m_window.size(), m_window.size(), {&m_front, &m_back}, m_camera);
    }

    QWindow m_window;
    QOpenGLContext m_context;
    std::unique_ptr<CardRenderer> m_renderer;
    ScenePlane m_front{QVector3D(0, 0, -1)};
    ScenePlane m_back{QVector3D(0, 0, 1)};
    SceneCamera m_camera;
};

Row cardFrameRate()
{
    // Alternating short rounds, so that whatever else the machine does weighs on both alike.
    // The bare loop handles no events, so the page's driver rests while it runs.
    promote();
    frm3D->spinSpeed = SpinSpeed;
    BareLoop bare;
    int cardFrames = 0;
    QObject counter;
    QObject::connect(cardView(), &CardView::frameSwapped, &counter,
                     [&cardFrames] { ++cardFrames; });
    double bareRates = 0, cardSeconds = 0;
    for (int round = 0; round < FrameRateRounds; ++round) {
        bareRates += bare.framesPerSecond(1);
        QElapsedTimer clock;
        clock.start();
        runEventLoop(1000);
        cardSeconds += clock.nsecsElapsed() / 1e9;
    }
    back();
    const double card = cardFrames / cardSeconds;
    const double reference = bareRates / FrameRateRounds;
    const double ratio = card / reference;
    return {QStringLiteral("card frames/s, 720x432, spinning"), QString::number(card, 'f', 0),
            QStringLiteral("%1 (bare loop)").arg(reference, 0, 'f', 0),
            QStringLiteral("%1 (>= 0.90)").arg(ratio, 0, 'f', 2), ratio >= 0.9};
}

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Row hiddenProcessorTime()
{
    promote();
    frm3D->spinSpeed = 1000;
    back();
    runEventLoop(500);
    const QVector3D before = frm3D->GLPlane1.direction;
    const double start = processorSeconds();
    QElapsedTimer clock;
    clock.start();
    runEventLoop(5000);
    const double share = (processorSeconds() - start) / (clock.nsecsElapsed() / 1e9) * 100;
    const bool turned = frm3D->GLPlane1.direction != before;
    return {QStringLiteral("processor while hidden, card turning, 5 s"),
            QStringLiteral("%1 % of a core").arg(share, 0, 'f', 2),
            turned ? QStringLiteral("card turned") : QStringLiteral("card did NOT turn"),
            QStringLiteral("< 2 %"), share < 2 && turned};
}

Row promoteToFirstFrame()
{
    std::vector<double> times;
    const QColor colours[] = {Qt::blue, Qt::magenta, Qt::cyan, Qt::yellow, Qt::black};
    for (const QColor &colour : colours) {
        capture(colour);
        QElapsedTimer clock;
        double shown = -1;
        QObject watcher;
        QObject::connect(cardView(), &CardView::frameSwapped, &watcher, [&] {
            if (shown < 0)
                shown = clock.nsecsElapsed() / 1e6;
        });
        clock.start();
        frmPreview->btnNextClick();
        waitFor([&] { return shown >= 0; });
        times.push_back(shown < 0 ? 1e9 : shown);
        back();
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    return {QStringLiteral("Promote to the first frame of the new picture"),
            QStringLiteral("%1 ms (median of %2)").arg(median, 0, 'f', 1).arg(times.size()),
            QStringLiteral("-"), QStringLiteral("< 50 ms"), median < 50};
}

Row edgeOnDrawTime()
{
    BareLoop loop;
    constexpr int Frames = 40;
    const double ordinary = loop.drawMilliseconds(30.0f, Frames);
    const double edgeOn = loop.drawMilliseconds(90.23f, Frames);
    const double ratio = edgeOn / ordinary;
    return {QStringLiteral("draw time edge-on at 90.23 degrees"),
            QStringLiteral("%1 ms").arg(edgeOn, 0, 'f', 3),
            QStringLiteral("%1 ms (at 30 degrees)").arg(ordinary, 0, 'f', 3),
            QStringLiteral("%1 (<= 1)").arg(ratio, 0, 'f', 2), ratio <= 1.0};
}

// The address page's own figures, and the whole program's, measured on tornivo as a process
// driven from outside like a user would, against a bare program that only shows a browser.
const QString MainCaption = QStringLiteral("Раскрутка сайта tornivo v1.04");
const QString PageCaption = QStringLiteral("Раскрутка сайта");
const QString FarewellCaption = QStringLiteral("Раскрутка завершена успешно");
const QPoint ForwardButton(616 + 55, 446 + 29 + 12);
const QPoint BackButton(7 + 53, 446 + 29 + 12);

void click(const QString &window, QPoint at)
{
    processes::run("xdotool", {"mousemove", "--window", window, QString::number(at.x()),
                               QString::number(at.y()), "click", "1"});
}

void typeAddress(const QString &window, const QUrl &address)
{
    processes::run("xdotool", {"windowfocus", "--sync", window});
    processes::run("xdotool", {"key", "--window", window, "ctrl+a"});
    processes::run("xdotool", {"type", "--window", window, "--delay", "2", address.toString()});
    processes::run("xdotool", {"key", "--window", window, "Return"});
}

struct WholeRun
{
    double ownShare = -1;     // % of a core, address page showing the loaded site
    double helpersShare = -1; // the same, of the browser engine's own processes
    qint64 peakKiB = -1;      // after the whole run
};

WholeRun wholeRun(const QUrl &site)
{
    WholeRun result;
    QProcess tornivo;
    tornivo.setStandardOutputFile(QProcess::nullDevice());
    tornivo.setStandardErrorFile(QProcess::nullDevice());
    tornivo.start(QStringLiteral(TORNIVO_PROGRAM), {});
    const qint64 pid = tornivo.processId();
    const QString main = processes::waitForWindow(MainCaption);
    typeAddress(main, site);
    QString preview = processes::waitForWindow(PageCaption);
    if (main.isEmpty() || preview.isEmpty()) {
        processes::end(tornivo);
        return result;
    }
    click(preview, BackButton); // the address page again, with the loaded site
    waitFor([] { return processes::isWindowVisible(MainCaption); }, 10000);
    runEventLoop(2000);
    const double ownBefore = processes::cpuSeconds(pid);
    const double helpersBefore = processes::descendantsCpuSeconds(pid);
    QElapsedTimer clock;
    clock.start();
    runEventLoop(5000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    result.ownShare = (processes::cpuSeconds(pid) - ownBefore) / seconds * 100;
    result.helpersShare = (processes::descendantsCpuSeconds(pid) - helpersBefore) / seconds * 100;

    // On through the capture, the spinning card and the farewell page.
    typeAddress(main, site);
    preview = processes::waitForWindow(PageCaption);
    click(preview, ForwardButton);
    runEventLoop(19000); // Finish is available from 18 seconds on
    QString farewell;
    waitFor(
        [&] {
            const QString scene = processes::waitForWindow(PageCaption, 1000);
            if (!scene.isEmpty())
                click(scene, ForwardButton);
            farewell = processes::waitForWindow(FarewellCaption, 500);
            return !farewell.isEmpty();
        },
        20000);
    result.peakKiB = farewell.isEmpty() ? -1 : processes::peakMemoryKiB(pid);
    if (!farewell.isEmpty())
        click(farewell, ForwardButton); // Exit
    tornivo.waitForFinished(10000);
    processes::end(tornivo);
    return result;
}

qint64 barePeakMemoryKiB(const QUrl &site)
{
    QProcess bare;
    bare.setStandardOutputFile(QProcess::nullDevice());
    bare.setStandardErrorFile(QProcess::nullDevice());
    bare.start(QStringLiteral(BARE_BROWSER_PROGRAM), {site.toString()});
    runEventLoop(8000); // started, shown and the site loaded
    const qint64 peak = processes::peakMemoryKiB(bare.processId());
    processes::end(bare);
    return peak;
}

std::vector<Row> programRows()
{
    TestServer server;
    server.serve(QStringLiteral("/"), TestServer::framedPage("#2050a0", "#e02020"));
    const QUrl site = server.url(QStringLiteral("/"));

    const WholeRun run = wholeRun(site);
    const qint64 barePeak = barePeakMemoryKiB(site);

    std::vector<double> own, bare;
    for (int round = 0; round < StartupRounds; ++round) { // alternately, so drift weighs on both
        own.push_back(processes::startupMs(QStringLiteral(TORNIVO_PROGRAM), {}));
        bare.push_back(processes::startupMs(QStringLiteral(BARE_BROWSER_PROGRAM), {}));
    }
    std::sort(own.begin(), own.end());
    std::sort(bare.begin(), bare.end());
    const double startup = own[own.size() / 2], bareStartup = bare[bare.size() / 2];

    const double memoryRatio = double(run.peakKiB) / double(barePeak);
    return {
        {QStringLiteral("processor, address page showing a loaded page, 5 s"),
         QStringLiteral("%1 % of a core").arg(run.ownShare, 0, 'f', 2),
         QStringLiteral("browser's processes %1 % of a core").arg(run.helpersShare, 0, 'f', 2),
         QStringLiteral("< 2 %"), run.ownShare >= 0 && run.ownShare < 2},
        {QStringLiteral("start-up to the address page shown"),
         QStringLiteral("%1 ms (median of %2)").arg(startup, 0, 'f', 0).arg(StartupRounds),
         QStringLiteral("%1 ms (bare browser)").arg(bareStartup, 0, 'f', 0),
         QStringLiteral("%1 (<= 1.2)").arg(startup / bareStartup, 0, 'f', 2),
         startup > 0 && startup / bareStartup <= 1.2},
        {QStringLiteral("peak memory after a whole run"),
         QStringLiteral("%1 MiB").arg(run.peakKiB / 1024.0, 0, 'f', 1),
         QStringLiteral("%1 MiB (bare browser)").arg(barePeak / 1024.0, 0, 'f', 1),
         QStringLiteral("%1 (<= 1.3)").arg(memoryRatio, 0, 'f', 2),
         run.peakKiB > 0 && memoryRatio <= 1.3},
    };
}

Row captureTime()
{
    // The capture's copy of the browser's area against a bare read of the same rectangle.
    const QRect area(ui::Image1(frmPreview)->mapToGlobal(QPoint(0, 0)), QSize(720, 432));
    QScreen *screen = QGuiApplication::primaryScreen();
    QPixmap picture;
    std::vector<double> capture, bare;
    for (int round = 0; round < 40; ++round) {
        QElapsedTimer clock;
        clock.start();
        copyScreen(area, picture, nullptr);
        capture.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        const QPixmap pixels = screen->grabWindow(0, area.x(), area.y(), 720, 432);
        bare.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(capture.begin(), capture.end());
    std::sort(bare.begin(), bare.end());
    const double ms = capture[capture.size() / 2], bareMs = bare[bare.size() / 2];
    return {QStringLiteral("capture of 720x432 into the picture"),
            QStringLiteral("%1 ms (median of 40)").arg(ms, 0, 'f', 2),
            QStringLiteral("%1 ms (bare grabWindow)").arg(bareMs, 0, 'f', 2),
            QStringLiteral("%1 (<= 1.5)").arg(ms / bareMs, 0, 'f', 2), ms / bareMs <= 1.5};
}

Row addressRuleTime()
{
    // The rule as the address box applies it to a pasted megabyte: urlChange reads the box,
    // applies the rule and sets Continue.
    const QString megabyte = QStringLiteral("http://") + QString(1 << 20, QLatin1Char('a'));
    ui::url(frmMain)->setText(megabyte);
    std::vector<double> times;
    for (int run = 0; run < 101; ++run) {
        QElapsedTimer clock;
        clock.start();
        frmMain->urlChange();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    const bool enabled = ui::btnNext(frmMain)->isEnabled();
    ui::url(frmMain)->setText(TfrmMain::DefaultAddress);
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    return {QStringLiteral("address rule on a pasted megabyte"),
            QStringLiteral("%1 ms (median of %2)").arg(median, 0, 'f', 4).arg(times.size()),
            enabled ? QStringLiteral("Continue enabled") : QStringLiteral("Continue NOT enabled"),
            QStringLiteral("< 1 ms"), enabled && median < 1};
}

void print(const std::vector<Row> &rows)
{
    const QStringList header = {QStringLiteral("figure"), QStringLiteral("value"),
                                QStringLiteral("reference"), QStringLiteral("ratio or target"),
                                QStringLiteral("meets?")};
    std::vector<QStringList> lines = {header};
    for (const Row &row : rows)
        lines.push_back({row.figure, row.value, row.reference, row.target,
                         row.meets ? QStringLiteral("yes") : QStringLiteral("no")});
    std::vector<qsizetype> widths(header.size(), 0);
    for (const QStringList &line : lines)
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[size_t(i)] = std::max(widths[size_t(i)], line[i].size());
    for (const QStringList &line : lines) {
        QStringList cells;
        for (qsizetype i = 0; i < line.size(); ++i)
            cells << line[i].leftJustified(widths[size_t(i)]);
        std::printf("| %s |\n", qPrintable(cells.join(QStringLiteral(" | "))));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    Program tornivo(argc, argv);
    createForms();
    ui::Image1(frmPreview)->picture() = testPicture(Qt::red);
    pageHandOff(frmMain, frmPreview);

    std::printf("renderer: %s, anisotropy %s\n", cardView()->rendererName().constData(),
                cardView()->maximumAnisotropy() > 0 ? "2" : "off");
    // The whole program's rows first, while this process only idles.
    const std::vector<Row> program = programRows();
    std::vector<Row> rows = {cardFrameRate(),  hiddenProcessorTime(),
                             program[0],       promoteToFirstFrame(),
                             captureTime(),    program[1],
                             program[2],       edgeOnDrawTime(),
                             addressRuleTime()};
    for (const RecoveryRow &row : recoveryRows())
        rows.push_back({row.figure, row.value, row.reference, row.target, row.meets});
    print(rows);
    destroyForms();
    return 0;
}

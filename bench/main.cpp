// SPDX-License-Identifier: MIT
// Prints the program's figures as one table: figure | value | reference | ratio or target |
// meets?. Each row is one measurement of its own; add rows in main().
#include "app/startup.h"
#include "bench/processes.h"
#include "bench/recovery.h"
#include "bench/row.h"
#include "bench/testpicture.h"
#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/form_3d/form_3d.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "pages/theend/theend.h"
#include "platform/card/cardrenderer.h"
#include "platform/card/cardview.h"
#include "platform/screen/screencopy.h"
#include "shell/application.h"
#include "shell/handoff.h"
#include "tools/desktop/desktop.h"
#include "tools/desktop/usersteps.h"
#include "tools/driver/components.h"
#include "tools/driver/testserver.h"
#include "tools/driver/wait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int FrameRateRounds = 9; // of one second each, of the card and its reference
constexpr int SpinSpeed = 300;
constexpr int StartupRounds = 9; // of each program, alternately
constexpr int PromoteRuns = 9;
constexpr int SiteRounds = 3; // of each program, alternately

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// "median unit (min .., max .., n ..)"
QString runs(const std::vector<double> &values, int precision, const QString &unit)
{
    if (values.empty())
        return QStringLiteral("not measured");
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1%2 (min %3, max %4, n %5)")
        .arg(median(values), 0, 'f', precision)
        .arg(unit)
        .arg(*low, 0, 'f', precision)
        .arg(*high, 0, 'f', precision)
        .arg(values.size());
}

void capture(QColor colour)
{
    QPainter painter(&ui::Image1(frmPreview)->picture());
    painter.drawPixmap(0, 0, testPicture(colour));
    painter.end();
    ui::Image1(frmPreview)->pictureChanged();
}

CardView *cardView()
{
    return ui::GLSceneViewer1(frm3D);
}

void promote()
{
    ui::press(ui::btnNext(frmPreview));
    waitFor([] { return cardView()->isExposed(); }, 5000);
}

void back()
{
    ui::press(ui::btnPrev(frm3D));
    waitFor([] { return !cardView()->isExposed(); }, 5000);
}

// The card's frame drawn by nothing but a window, a context and the program's renderer.
class BareLoop
{
public:
    BareLoop()
    {
        m_window.setSurfaceType(QSurface::OpenGLSurface);
        // Below the page, so that neither covers the other.
        m_window.setGeometry(0, 580, 720, 432);
        m_window.show();
        waitFor([this] { return m_window.isExposed(); }, 5000);
        m_context.create();
        m_context.makeCurrent(&m_window);
        m_renderer = std::make_unique<CardRenderer>();
    }

    ~BareLoop()
    {
        m_context.makeCurrent(&m_window);
        m_renderer.reset();
        m_context.doneCurrent();
    }

    // Milliseconds to draw each of `frames` frames with the card turned so far from rest.
    std::vector<double> drawMilliseconds(float degrees, int frames)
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
        std::vector<double> times;
        for (int i = 0; i < frames; ++i) {
            QElapsedTimer clock;
            clock.start();
            draw();
            m_context.functions()->glFinish();
            times.push_back(clock.nsecsElapsed() / 1e6);
        }
        return times;
    }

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

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QString referenceRenderer;

// Frames a second and processor milliseconds a frame (all threads, the display server's
// share not counted), round by round.
struct Rounds
{
    std::vector<double> perSecond, msPerFrame;
};

struct FrameRates
{
    Rounds card, reference, bareQt;
};

// A drawing program of its own process that draws for the milliseconds given on each line of
// its input and answers "frames seconds", after a first line that names its renderer.
class ExternalLoop
{
public:
    ExternalLoop(const QString &program, const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, arguments);
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(30000))
            m_renderer = QString::fromUtf8(m_process.readLine().trimmed());
    }

    ~ExternalLoop()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

    QString renderer() const { return m_renderer; }

    void round(int ms, Rounds *into)
    {
        if (m_renderer.isEmpty())
            return;
        const double before = processes::cpuSeconds(m_process.processId());
        m_process.write(QByteArray::number(ms) + '\n');
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        const QList<QByteArray> fields = m_process.readLine().trimmed().split(' ');
        const double used = processes::cpuSeconds(m_process.processId()) - before;
        if (into && fields.size() == 2 && fields[0].toDouble() > 0) {
            into->perSecond.push_back(fields[0].toDouble() / fields[1].toDouble());
            into->msPerFrame.push_back(used * 1000 / fields[0].toDouble());
        }
    }

private:
    QProcess m_process;
    QString m_renderer;
};

FrameRates frameRates()
{
    // The independent limit: its own process, plain Xlib, GLX and fixed-function OpenGL, in a
    // window below the page; beside it the card's renderer in a bare Qt window of its own
    // process, to its right. Rounds of one second alternate, so that whatever else the machine
    // does weighs on all alike; while one draws, the others wait without drawing (the
    // programs for their next line, the page for its event loop). No window covers another:
    // the display server copies less into a window that is partly covered.
    promote();
    frm3D->spinSpeed = SpinSpeed;
    ExternalLoop reference(QStringLiteral(CARD_REFERENCE_PROGRAM), {"0", "580"});
    ExternalLoop bareQt(QStringLiteral(CARD_BARE_QT_PROGRAM), {"740", "580"});
    referenceRenderer = reference.renderer();
    FrameRates rates;
    int cardFrames = 0;
    QObject counter;
    QObject::connect(cardView(), &CardView::frameSwapped, &counter,
                     [&cardFrames] { ++cardFrames; });
    const auto roundOfCard = [&cardFrames](int ms, Rounds *into) {
        cardFrames = 0;
        const double before = processorSeconds();
        QElapsedTimer clock;
        clock.start();
        runEventLoop(ms);
        if (into && cardFrames > 0) {
            into->perSecond.push_back(cardFrames / (clock.nsecsElapsed() / 1e9));
            into->msPerFrame.push_back((processorSeconds() - before) * 1000 / cardFrames);
        }
    };
    // All have their textures and code built before counting.
    reference.round(300, nullptr);
    bareQt.round(300, nullptr);
    roundOfCard(300, nullptr);
    for (int round = 0; round < FrameRateRounds; ++round) {
        reference.round(1000, &rates.reference);
        bareQt.round(1000, &rates.bareQt);
        roundOfCard(1000, &rates.card);
    }
    back();
    return rates;
}

QString ratioText(double value, double reference, const char *target)
{
    if (value <= 0 || reference <= 0)
        return QStringLiteral("n/a (%1)").arg(QLatin1String(target));
    return QStringLiteral("%1 (%2)").arg(value / reference, 0, 'f', 2).arg(QLatin1String(target));
}

Row frameRateRow(const QString &figure, const Rounds &rounds, const Rounds &reference)
{
    const double ratio = median(rounds.perSecond) / median(reference.perSecond);
    return {figure, runs(rounds.perSecond, 0, {}),
            runs(reference.perSecond, 0, QStringLiteral(" Xlib+GLX")),
            ratioText(median(rounds.perSecond), median(reference.perSecond), ">= 0.95"),
            !rounds.perSecond.empty() && ratio >= 0.95};
}

Row frameCostRow(const QString &figure, const Rounds &rounds, const Rounds &reference)
{
    const double cost = median(rounds.msPerFrame) / median(reference.msPerFrame);
    return {figure, runs(rounds.msPerFrame, 3, QStringLiteral(" ms")),
            runs(reference.msPerFrame, 3, QStringLiteral(" ms Xlib+GLX")),
            ratioText(median(rounds.msPerFrame), median(reference.msPerFrame), "<= 1.05"),
            !rounds.msPerFrame.empty() && cost <= 1.05};
}

std::vector<Row> cardRows()
{
    const FrameRates rates = frameRates();
    return {
        frameRateRow(QStringLiteral("card frames/s, 720x432, spinning"), rates.card,
                     rates.reference),
        frameCostRow(QStringLiteral("the same, processor ms a frame"), rates.card, rates.reference),
        frameRateRow(QStringLiteral("the card's renderer in a bare Qt window, frames/s"),
                     rates.bareQt, rates.reference),
        frameCostRow(QStringLiteral("the same, processor ms a frame"), rates.bareQt,
                     rates.reference)};
}

Row hiddenProcessorTime()
{
    promote();
    frm3D->spinSpeed = 1000;
    back();
    runEventLoop(500);
    const QVector3D before = frm3D->GLPlane1.direction;
    std::vector<double> shares;
    for (int second = 0; second < 5; ++second) {
        const double start = processorSeconds();
        QElapsedTimer clock;
        clock.start();
        runEventLoop(1000);
        shares.push_back((processorSeconds() - start) / (clock.nsecsElapsed() / 1e9) * 100);
    }
    const bool turned = frm3D->GLPlane1.direction != before;
    return {QStringLiteral("processor while hidden, card turning, per second"),
            runs(shares, 2, QStringLiteral(" % of a core")),
            turned ? QStringLiteral("card turned") : QStringLiteral("card did NOT turn"),
            QStringLiteral("< 2 %"), median(shares) < 2 && turned};
}

// What the screen shows where the card's view is, after Promote.
enum class Shown { Card, PreviousPage, Black, Other };

Shown classify(const QImage &view, QColor colour)
{
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 48 && std::abs(a.green() - b.green()) < 48 &&
               std::abs(a.blue() - b.blue()) < 48;
    };
    // The preview shows the picture over the whole view, its top-left corner in the capture's
    // colour; the card never reaches the view's corners, which stay white.
    const QColor corner = view.pixelColor(8, 8);
    if (near(corner, colour))
        return Shown::PreviousPage;
    bool black = true, card = false;
    for (int y = 4; y < view.height(); y += 8)
        for (int x = 4; x < view.width(); x += 8) {
            const QColor pixel = view.pixelColor(x, y);
            black &= pixel.value() < 16;
            card |= near(pixel, colour) || near(pixel, Qt::darkGreen);
        }
    if (black)
        return Shown::Black;
    return near(corner, Qt::white) && card ? Shown::Card : Shown::Other;
}

struct PromoteFigures
{
    std::vector<double> firstFrameMs;
    int stale = 0; // runs whose screen did not show the card by the target time
};

// Promote, then the screen read where the card's view is until it shows the card: right after
// each frame the view swaps, the only moment the card can first appear, and after each turn
// of the event loop. Read only between turns, the screen was read after whatever else the
// turn handled (the page's paint) and the card seen later than it was shown.
PromoteFigures promoteToScreen(double targetMs)
{
    PromoteFigures figures;
    // Bright colours only, none near black, white or the picture's dark green.
    const QColor colours[] = {Qt::blue,
                              Qt::magenta,
                              Qt::cyan,
                              Qt::yellow,
                              Qt::red,
                              QColor(255, 128, 0),
                              Qt::darkBlue,
                              QColor(0, 160, 255),
                              QColor(255, 0, 128)};
    QScreen *screen = QGuiApplication::primaryScreen();
    for (const QColor &colour : colours) {
        capture(colour);
        runEventLoop(300); // the preview shows the new picture
        // The card's view stands where the preview's picture does, the same size; the view
        // has its size only once its page was first shown.
        const QRect view(ui::Image1(frmPreview)->mapToGlobal(QPoint(0, 0)),
                         ui::Image1(frmPreview)->size());
        QElapsedTimer clock;
        double first = -1;
        bool checked = false;
        const auto look = [&] {
            const QImage shown =
                screen->grabWindow(0, view.x(), view.y(), view.width(), view.height()).toImage();
            const double ms = clock.nsecsElapsed() / 1e6;
            const Shown what = classify(shown, colour);
            if (first < 0 && what == Shown::Card)
                first = ms;
            if (!checked && ms >= targetMs) {
                checked = true;
                figures.stale += what != Shown::Card || first < 0 || first > targetMs;
            }
        };
        QObject watch;
        QObject::connect(cardView(), &CardView::frameSwapped, &watch, [&] {
            if (first < 0)
                look();
        });
        clock.start();
        ui::press(ui::btnNext(frmPreview));
        while (clock.elapsed() < 5000 && (first < 0 || !checked)) {
            QCoreApplication::processEvents();
            look();
        }
        figures.firstFrameMs.push_back(first < 0 ? 5000 : first);
        back();
    }
    return figures;
}

std::vector<Row> promoteRows()
{
    // One frame of a 60 Hz screen when the machine is quiet, two beside busy processes.
    constexpr double QuietTargetMs = 17, BusyTargetMs = 34;
    const PromoteFigures quiet = promoteToScreen(QuietTargetMs);
    // Two processes that only spin, bounded in time should the benchmark die.
    std::vector<std::unique_ptr<QProcess>> busy;
    for (int i = 0; i < 2; ++i) {
        busy.push_back(std::make_unique<QProcess>());
        busy.back()->start(QStringLiteral("timeout"), {"120", "sh", "-c", "while :; do :; done"});
    }
    const PromoteFigures loaded = promoteToScreen(BusyTargetMs);
    for (auto &process : busy) {
        process->terminate();
        process->waitForFinished(5000);
    }
    const auto row = [](const QString &figure, const PromoteFigures &figures, double target) {
        const double ms = median(figures.firstFrameMs);
        return Row{figure, runs(figures.firstFrameMs, 1, QStringLiteral(" ms")),
                   QStringLiteral("%1 of %2 not the card %3 ms after")
                       .arg(figures.stale)
                       .arg(figures.firstFrameMs.size())
                       .arg(target),
                   QStringLiteral("<= %1 ms, none stale").arg(target),
                   ms <= target && figures.stale == 0};
    };
    return {row(QStringLiteral("Promote to the card on the screen"), quiet, QuietTargetMs),
            row(QStringLiteral("the same, two busy processes"), loaded, BusyTargetMs)};
}

Row edgeOnDrawTime()
{
    BareLoop loop;
    constexpr int Frames = 40;
    const std::vector<double> ordinary = loop.drawMilliseconds(30.0f, Frames);
    const std::vector<double> edgeOn = loop.drawMilliseconds(90.23f, Frames);
    const double ratio = median(edgeOn) / median(ordinary);
    return {QStringLiteral("draw time edge-on at 90.23 degrees"),
            runs(edgeOn, 3, QStringLiteral(" ms")),
            runs(ordinary, 3, QStringLiteral(" ms at 30 degrees")),
            QStringLiteral("%1 (<= 1)").arg(ratio, 0, 'f', 2), ratio <= 1.0};
}

// The whole program's figures, measured on tornivo as a process on a desktop of its own
// driven from outside like a user would, against a bare program that only shows a browser.
const QString SiteTitle = QStringLiteral("moving");

// A site that never stops moving: a CSS animation that runs forever.
QByteArray movingSite()
{
    return QByteArrayLiteral(
        "<!DOCTYPE html><html><head><title>moving</title><style>"
        "html,body{margin:0;height:100%;background:#2050a0;overflow:hidden}"
        "@keyframes spin{from{transform:rotate(0deg)}to{transform:rotate(360deg)}}"
        "div{position:absolute;left:260px;top:120px;width:200px;height:200px;"
        "background:#e02020;animation:spin 2s linear infinite}"
        "</style></head><body><div></div></body></html>");
}

// Processor seconds of a run's main process and of the browser engine's processes.
double runSeconds(const TornivoProcess &run, qint64 pid)
{
    double seconds = processes::cpuSeconds(pid);
    for (qint64 helper : run.browserProcesses())
        seconds += processes::cpuSeconds(helper);
    return seconds;
}

// % of a core over a few seconds, the window showing the moving site.
double movingShare(const TornivoProcess &run, qint64 pid)
{
    runEventLoop(2000); // loaded and settled
    const double before = runSeconds(run, pid);
    QElapsedTimer clock;
    clock.start();
    runEventLoop(5000);
    return (runSeconds(run, pid) - before) / (clock.nsecsElapsed() / 1e9) * 100;
}

struct WholeRun
{
    double share = -1;   // % of a core, main process and helpers, address page moving
    qint64 peakKiB = -1; // after the whole run
};

// The address page showing the moving site, then on through the capture, the spinning card
// and the farewell page to the end; by the program given, in the environment given.
WholeRun wholeRun(const VirtualDesktop &desktop, const QUrl &site, bool toTheEnd,
                  const QString &program = QString(),
                  const QProcessEnvironment &environment = QProcessEnvironment())
{
    WholeRun result;
    TornivoProcess tornivo(desktop, environment, program);
    const qint64 pid = tornivo.process().processId();
    const QString main = desktop.waitForWindow(pages::caption(Page::Address));
    if (main.isEmpty())
        return result;
    QString preview = usersteps::load(desktop, main, site);
    if (preview.isEmpty())
        return result;
    // The address page again, showing the site.
    desktop.clickBack(preview, Page::Preview);
    if (!waitFor([&] { return desktop.isWindowVisible(pages::caption(Page::Address)); }, 10000))
        return result;
    result.share = movingShare(tornivo, pid);
    if (!toTheEnd)
        return result;

    preview = usersteps::load(desktop, main, site);
    const QString scene = preview.isEmpty() ? QString() : usersteps::promote(desktop, preview);
    const QString farewell = scene.isEmpty() ? QString() : usersteps::finish(desktop, scene);
    if (farewell.isEmpty())
        return result;
    result.peakKiB = processes::peakMemoryKiB(pid);
    desktop.clickForward(farewell, Page::Farewell); // Exit
    tornivo.finished(10000);
    return result;
}

// % of a core, the program and its helpers, while the card spins with the site behind it.
double spinningShare(const VirtualDesktop &desktop, const QUrl &site)
{
    TornivoProcess tornivo(desktop);
    const qint64 pid = tornivo.process().processId();
    const QString main = desktop.waitForWindow(pages::caption(Page::Address));
    const QString preview = main.isEmpty() ? QString() : usersteps::load(desktop, main, site);
    if (preview.isEmpty() || usersteps::promote(desktop, preview).isEmpty())
        return -1;
    runEventLoop(2000); // the site settled behind, the card spinning
    const double before = runSeconds(tornivo, pid);
    QElapsedTimer clock;
    clock.start();
    runEventLoop(5000);
    return (runSeconds(tornivo, pid) - before) / (clock.nsecsElapsed() / 1e9) * 100;
}

std::vector<Row> spinningRows(const VirtualDesktop &desktop, const QUrl &moving, const QUrl &blank)
{
    std::vector<double> behindMoving, behindBlank;
    for (int round = 0; round < SiteRounds; ++round) { // alternately
        const double share = spinningShare(desktop, moving);
        if (share >= 0)
            behindMoving.push_back(share);
        const double reference = spinningShare(desktop, blank);
        if (reference >= 0)
            behindBlank.push_back(reference);
    }
    const double ratio = median(behindMoving) / median(behindBlank);
    return {{QStringLiteral("processor, card spinning, moving site behind, with helpers"),
             runs(behindMoving, 1, QStringLiteral(" % of a core")),
             runs(behindBlank, 1, QStringLiteral(" % (blank page behind)")),
             ratioText(median(behindMoving), median(behindBlank), "<= 1.05"),
             !behindMoving.empty() && ratio > 0 && ratio <= 1.05}};
}

// What each part adds to the program's peak: the whole run again with the part switched off,
// by the benchmark's own build of the program (bench/tornivo_parts.cpp), or by an engine flag
// the program passes on.
std::vector<Row> memoryPartRows(const VirtualDesktop &desktop, const QUrl &site, double wholePeak,
                                double barePeak)
{
    struct Part
    {
        const char *name;
        QProcessEnvironment environment;
    };
    const auto environment = [](const char *name, const char *value) {
        QProcessEnvironment result;
        result.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        return result;
    };
    const Part parts[] = {
        {"nothing (the benchmark's build)", {}},
        {"the pages' hidden OpenGL children", environment("TORNIVO_BENCH_WITHOUT", "page-opengl")},
        {"the registered page font", environment("TORNIVO_BENCH_WITHOUT", "page-font")},
        {"the card's context", environment("TORNIVO_BENCH_WITHOUT", "card")},
        {"the site's accessibility",
         environment("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-renderer-accessibility")},
        {"nothing, but malloc trimmed as each page is left",
         environment("TORNIVO_BENCH_TRIM", "1")},
    };
    std::vector<Row> rows;
    for (const Part &part : parts) {
        const WholeRun run =
            wholeRun(desktop, site, true, QStringLiteral(TORNIVO_PARTS_PROGRAM), part.environment);
        const double peak = run.peakKiB > 0 ? run.peakKiB / 1024.0 : -1;
        rows.push_back({QStringLiteral("  peak, switched off: %1").arg(QLatin1String(part.name)),
                        peak > 0 ? QStringLiteral("%1 MiB").arg(peak, 0, 'f', 1)
                                 : QStringLiteral("not measured"),
                        QStringLiteral("the part: %1 MiB, above the bare browser %2 MiB")
                            .arg(wholePeak - peak, 0, 'f', 1)
                            .arg(peak - barePeak, 0, 'f', 1),
                        QStringLiteral("one run"), false});
    }
    return rows;
}

struct BareRun
{
    double share = -1;
    qint64 peakKiB = -1;
};

BareRun bareRun(const VirtualDesktop &desktop, const QUrl &site)
{
    BareRun result;
    TornivoProcess bare(desktop, {}, QStringLiteral(BARE_BROWSER_PROGRAM), {site.toString()});
    if (!waitFor([&] { return desktop.isWindowVisible(SiteTitle); }, 30000))
        return result;
    result.share = movingShare(bare, bare.process().processId());
    result.peakKiB = processes::peakMemoryKiB(bare.process().processId());
    return result;
}

// Milliseconds from starting a program to its first window on the screen, and what it said
// on its way there.
double startupMs(const VirtualDesktop &desktop, const QString &program, QByteArray *output)
{
    processes::FirstMapWatcher watcher(desktop.display());
    QProcessEnvironment logging;
    logging.insert(QStringLiteral("QT_LOGGING_RULES"),
                   QStringLiteral("tornivo.startup.debug=true"));
    watcher.start();
    double ms = -1;
    {
        TornivoProcess run(desktop, logging, program);
        ms = watcher.waitMs(60000);
        runEventLoop(100); // the last phase's line
        if (output)
            *output = run.process().readAll();
    }
    runEventLoop(300); // this run's windows gone before the next is timed
    return ms;
}

// Milliseconds from starting a program with a site's address to that site's document
// complete: tornivo has Continue pressed as soon as its page is there, and captures a second
// after the document completes (Timer1), which is taken off; the bare browser loads the
// address at once and shows the site's title.
double firstSiteMs(const VirtualDesktop &desktop, const QString &program, const QUrl &site)
{
    QElapsedTimer clock;
    clock.start();
    TornivoProcess run(desktop, {}, program, {site.toString()});
    if (program == QStringLiteral(BARE_BROWSER_PROGRAM)) {
        if (!waitFor([&] { return desktop.isWindowVisible(SiteTitle); }, 60000))
            return -1;
        return double(clock.elapsed());
    }
    const QString main = desktop.waitForWindow(pages::caption(Page::Address), 60000);
    if (main.isEmpty())
        return -1;
    desktop.clickForward(main, Page::Address);
    if (!waitFor([&] { return !desktop.isWindowVisible(pages::caption(Page::Address)); }, 60000))
        return -1;
    return double(clock.elapsed()) - 1000;
}

// The phases' lines of every run: "phase NAME MS", medians in the order they came.
QString phaseBreakdown(const std::vector<QByteArray> &outputs)
{
    QStringList order;
    QHash<QString, std::vector<double>> phases;
    for (const QByteArray &output : outputs)
        for (const QByteArray &line : output.split('\n')) {
            const int at = line.indexOf("phase ");
            const int last = line.lastIndexOf(' ');
            if (at < 0 || last <= at + 6)
                continue;
            const QString name = QString::fromUtf8(line.mid(at + 6, last - at - 6));
            if (!phases.contains(name))
                order << name;
            phases[name].push_back(line.mid(last + 1).toDouble());
        }
    QStringList parts;
    for (const QString &name : order)
        parts << QStringLiteral("%1 %2").arg(name).arg(median(phases[name]), 0, 'f', 1);
    return parts.join(QStringLiteral(", "));
}

QString startupPhases;

std::vector<Row> programRows()
{
    VirtualDesktop desktop;
    if (!desktop.isReady())
        return {
            {QStringLiteral("whole program"), QStringLiteral("no virtual desktop"), {}, {}, false}};
    TestServer server;
    server.serve(QStringLiteral("/"), movingSite());
    server.serve(QStringLiteral("/blank"), "<!DOCTYPE html><html><body></body></html>");
    const QUrl site = server.url(QStringLiteral("/"));

    std::vector<double> own, bare, ownPeak, barePeak;
    for (int round = 0; round < SiteRounds; ++round) { // alternately, so drift weighs on both
        const WholeRun run = wholeRun(desktop, site, round == 0);
        if (run.share >= 0)
            own.push_back(run.share);
        if (run.peakKiB > 0)
            ownPeak.push_back(run.peakKiB / 1024.0);
        const BareRun reference = bareRun(desktop, site);
        if (reference.share >= 0)
            bare.push_back(reference.share);
        if (reference.peakKiB > 0)
            barePeak.push_back(reference.peakKiB / 1024.0);
    }

    std::vector<double> ownStart, bareStart;
    std::vector<QByteArray> outputs;
    for (int round = 0; round < StartupRounds; ++round) {
        QByteArray output;
        ownStart.push_back(startupMs(desktop, QStringLiteral(TORNIVO_PROGRAM), &output));
        outputs.push_back(output);
        bareStart.push_back(startupMs(desktop, QStringLiteral(BARE_BROWSER_PROGRAM), nullptr));
    }
    startupPhases = phaseBreakdown(outputs);
    std::vector<double> ownSite, bareSite;
    for (int round = 0; round < StartupRounds; ++round) {
        for (const auto &[program, times] :
             {std::pair{QStringLiteral(TORNIVO_PROGRAM), &ownSite},
              std::pair{QStringLiteral(BARE_BROWSER_PROGRAM), &bareSite}}) {
            if (const double ms = firstSiteMs(desktop, program, site); ms > 0)
                times->push_back(ms);
            runEventLoop(300); // this run's windows gone before the next is timed
        }
    }

    const double cpuRatio = median(own) / median(bare);
    const double startRatio = median(ownStart) / median(bareStart);
    const double memoryRatio = median(ownPeak) / median(barePeak);
    std::vector<Row> rows = {
        {QStringLiteral("processor, address page on a moving site, with helpers"),
         runs(own, 1, QStringLiteral(" % of a core")),
         runs(bare, 1, QStringLiteral(" % (bare browser)")),
         ratioText(median(own), median(bare), "<= 1.1"), !own.empty() && cpuRatio <= 1.1},
        {QStringLiteral("start-up to the first window shown"),
         runs(ownStart, 0, QStringLiteral(" ms")),
         runs(bareStart, 0, QStringLiteral(" ms (bare browser)")),
         ratioText(median(ownStart), median(bareStart), "<= 0.7"),
         startRatio > 0 && startRatio <= 0.7},
        {QStringLiteral("start-up to the first site loaded (address given, Continue at once)"),
         runs(ownSite, 0, QStringLiteral(" ms")),
         runs(bareSite, 0, QStringLiteral(" ms (bare browser)")),
         ratioText(median(ownSite), median(bareSite), "<= 1.25, as when first measured"),
         median(ownSite) > 0 && median(ownSite) / median(bareSite) <= 1.25},
        {QStringLiteral("peak memory after a whole run"), runs(ownPeak, 1, QStringLiteral(" MiB")),
         runs(barePeak, 1, QStringLiteral(" MiB (bare browser)")),
         ratioText(median(ownPeak), median(barePeak), "<= 1.05"),
         !ownPeak.empty() && memoryRatio <= 1.05},
    };
    for (const Row &row : memoryPartRows(desktop, site, median(ownPeak), median(barePeak)))
        rows.push_back(row);
    for (const Row &row : spinningRows(desktop, site, server.url(QStringLiteral("/blank"))))
        rows.push_back(row);
    return rows;
}

// The memory table alone: the program's peak and the bare browser's, one run each, and each
// part's.
std::vector<Row> memoryRows()
{
    VirtualDesktop desktop;
    if (!desktop.isReady())
        return {};
    TestServer server;
    server.serve(QStringLiteral("/"), movingSite());
    const QUrl site = server.url(QStringLiteral("/"));
    const WholeRun run = wholeRun(desktop, site, true);
    const BareRun reference = bareRun(desktop, site);
    return memoryPartRows(desktop, site, run.peakKiB / 1024.0, reference.peakKiB / 1024.0);
}

Row captureTime()
{
    // The capture's copy of the browser's area against a bare read of the same rectangle.
    const QRect area(ui::Image1(frmPreview)->mapToGlobal(QPoint(0, 0)),
                     ui::Image1(frmPreview)->size());
    QScreen *screen = QGuiApplication::primaryScreen();
    QPixmap picture;
    std::vector<double> capture, bare;
    for (int round = 0; round < 40; ++round) {
        QElapsedTimer clock;
        clock.start();
        copyScreen(area, picture, nullptr);
        capture.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        const QPixmap pixels =
            screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        bare.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double ratio = median(capture) / median(bare);
    return {
        QStringLiteral("capture of %1x%2 into the picture").arg(area.width()).arg(area.height()),
        runs(capture, 2, QStringLiteral(" ms")),
        runs(bare, 2, QStringLiteral(" ms (bare grabWindow)")),
        QStringLiteral("%1 (<= 1.5)").arg(ratio, 0, 'f', 2), ratio <= 1.5};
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
    return {QStringLiteral("address rule on a pasted megabyte"),
            runs(times, 4, QStringLiteral(" ms")),
            enabled ? QStringLiteral("Continue enabled") : QStringLiteral("Continue NOT enabled"),
            QStringLiteral("< 1 ms"), enabled && median(times) < 1};
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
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

    // Names given on the command line choose groups of rows: card, hidden, program, promote,
    // capture, draw, address; none runs them all. "memory" runs the memory table alone.
    QStringList chosen = tornivo.application().arguments().mid(1);
    const auto wanted = [&chosen](const char *group) {
        return chosen.isEmpty() || chosen.contains(QLatin1String(group));
    };
    // The card's view builds its renderer a second after start-up, as it would long before
    // a user reaches Promote.
    runEventLoop(2000);
    const QString loadBefore = loadAverage();
    std::vector<Row> rows;
    // The whole program's rows first, while this process only idles.
    if (wanted("program"))
        for (const Row &row : programRows())
            rows.push_back(row);
    if (chosen.contains(QLatin1String("memory"))) // part of "program" otherwise
        for (const Row &row : memoryRows())
            rows.push_back(row);
    if (wanted("card"))
        for (const Row &row : cardRows())
            rows.push_back(row);
    if (wanted("hidden"))
        rows.push_back(hiddenProcessorTime());
    if (wanted("promote"))
        for (const Row &row : promoteRows())
            rows.push_back(row);
    if (wanted("capture"))
        rows.push_back(captureTime());
    if (wanted("draw"))
        rows.push_back(edgeOnDrawTime());
    if (wanted("address"))
        rows.push_back(addressRuleTime());
    if (wanted("recovery"))
        for (const Row &row : recoveryRows())
            rows.push_back(row);

    std::printf("renderer: %s (the reference's: %s), anisotropy %s; %d cores; load average "
                "%s before, %s after\n",
                cardView()->rendererName().constData(),
                referenceRenderer.isEmpty() ? "not run" : qPrintable(referenceRenderer),
                cardView()->maximumAnisotropy() > 0 ? "2" : "off", QThread::idealThreadCount(),
                qPrintable(loadBefore), qPrintable(loadAverage()));
    print(rows);
    if (!startupPhases.isEmpty())
        std::printf("start-up phases, median ms: %s\n", qPrintable(startupPhases));
    destroyForms();
    return 0;
}

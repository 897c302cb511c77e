// SPDX-License-Identifier: MIT
// The card's figures in this process: its frame rate and cost against two reference loops, the
// processor while it turns hidden, and its draw time edge-on.
#include "bench/card.h"

#include "bench/processes.h"
#include "bench/statistics.h"
#include "bench/testpicture.h"
#include "pages/form_3d/form_3d.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "platform/card/cardrenderer.h"
#include "platform/card/cardview.h"
#include "tools/driver/components.h"
#include "tools/driver/wait.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QWindow>

#include <sys/resource.h>

#include <memory>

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

namespace {

constexpr int FrameRateRounds = 9; // of one second each, of the card and its reference
constexpr int SpinSpeed = 300;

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

QString referenceRendererName;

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
    referenceRendererName = reference.renderer();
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

} // namespace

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

QString referenceRenderer()
{
    return referenceRendererName;
}

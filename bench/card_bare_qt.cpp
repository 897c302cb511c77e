// SPDX-License-Identifier: MIT
// The card's renderer in a bare Qt window of its own process: a plain QWindow inside a widget,
// a context, a 0 ms timer. It speaks the independent reference's protocol
//
//   card_bare_qt X Y
//
// (a first line that names the renderer, then for each line of milliseconds on its standard input
// "frames seconds" of spinning at 300 degrees a second), so the benchmark can set it beside the
// card view and the reference and tell which part of a gap lies in Qt and which in the view.
#include "app/startup.h"
#include "bench/testpicture.h"
#include "platform/card/cardrenderer.h"
#include "platform/card/cardscene.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    prepareProcess(); // the program's surface format and settings
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: card_bare_qt X Y\n");
        return 2;
    }

    QWidget page;
    auto *surface = new QWindow;
    surface->setSurfaceType(QSurface::OpenGLSurface);
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget *container = QWidget::createWindowContainer(surface, &page);
    container->setFixedSize(720, 432);
    layout->addWidget(container);
    page.move(arguments[1].toInt(), arguments[2].toInt());
    page.show();
    while (!surface->isExposed())
        application.processEvents(QEventLoop::WaitForMoreEvents);

    QOpenGLContext context;
    context.create();
    context.makeCurrent(surface);
    CardRenderer renderer;
    const QPixmap picture = testPicture(Qt::red);
    ScenePlane front(QVector3D(0, 0, -1)), back(QVector3D(0, 0, 1));
    front.setPicture(picture);
    back.setPicture(picture);
    const SceneCamera camera;

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    long frames = 0;
    QTimer frameTimer;
    frameTimer.setInterval(0);
    QObject::connect(&frameTimer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const float degrees = float(now - last) / 1e9f * 300;
        last = now;
        front.turn(degrees);
        back.turn(degrees);
        context.makeCurrent(surface);
        renderer.render(surface->size(), surface->size(), {&front, &back}, camera);
        context.swapBuffers(surface);
        ++frames;
    });
    std::printf("%s\n", renderer.rendererName().constData());
    std::fflush(stdout);

    // A round: draw for the given time, then wait for the next line without drawing.
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        frames = 0;
        QElapsedTimer round;
        round.start();
        last = clock.nsecsElapsed();
        frameTimer.start();
        QTimer::singleShot(std::atoi(line), &application, [&application] { application.exit(); });
        application.exec();
        frameTimer.stop();
        std::printf("%ld %.6f\n", frames, round.nsecsElapsed() / 1e9);
        std::fflush(stdout);
    }
    return 0;
}

#include "app/startup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QSurfaceFormat>

Q_LOGGING_CATEGORY(startupLog, "tornivo.startup", QtWarningMsg)

namespace {
QElapsedTimer phaseClock;
}

void noteStartupPhase(const char *phase)
{
    if (phaseClock.isValid())
        qCDebug(startupLog, "phase %s %.2f", phase, double(phaseClock.nsecsElapsed()) / 1e6);
    phaseClock.start();
}

void prepareProcess()
{
    phaseClock.start();
    // The program keeps no files: no shader caches, neither Qt's nor Mesa's.
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setSamples(0);
    format.setSwapInterval(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);
}

void registerPageFont()
{
    for (const char *path :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        if (QFile::exists(QString::fromLatin1(path)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(path));
}

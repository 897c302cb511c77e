#include "app/startup.h"

#include "pages/forms.h"

#include <QCoreApplication>
#include <QSurfaceFormat>

void prepareProcess()
{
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

Program::Program(int &argc, char **argv) : m_application(argc, argv)
{
    m_application.setTitle(Application::ProductTitle);
}

int Program::run()
{
    createForms();
    m_application.run();
    destroyForms();
    return 0;
}

// SPDX-License-Identifier: MIT
#include "app/startup.h"

#include "platform/startupphases.h"

#include "pages/forms.h"

#include <QCoreApplication>
#include <QSurfaceFormat>
#include <QTimer>

// A normal start prints nothing. Qt WebEngine reports its set-up in a block of lines, says so
// when the sandbox is off (as root), and Chromium logs its own errors; all of that is for
// developers, who get it back with TORNIVO_DEBUG=1. QT_LOGGING_RULES and Chromium flags that
// the user sets still win: they come after ours.
static void quietenConsole()
{
    const QByteArray debug = qgetenv("TORNIVO_DEBUG");
    if (!debug.isEmpty() && debug != "0")
        return;
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\n"
                                                    "default.info=false"));
    QByteArray chromiumFlags = "--log-level=3 --disable-logging";
    const QByteArray userFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!userFlags.isEmpty())
        chromiumFlags += ' ' + userFlags;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", chromiumFlags);
}

void prepareProcess()
{
    noteStartupPhase(nullptr); // starts the clock
    quietenConsole();

    // The loaded site is readable by assistive tools: Qt WebEngine builds the site's
    // accessibility tree only while one is active, and on Linux only when asked to.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");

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
    createMainForm();
    // The window system maps the address page while the hidden pages are built: the first
    // turn of the event loop, just after the page is shown, builds them.
    QTimer::singleShot(0, &createHiddenForms);
    m_application.run();
    destroyForms();
    return 0;
}

// SPDX-License-Identifier: MIT
#include "app/startup.h"

#include "platform/screen/windowsystem.h"
#include "shell/product.h"
#include "shell/startupphases.h"

#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/forms.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSurfaceFormat>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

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

// A run leaves no process and no file behind. With no session bus named, D-Bus would start
// one (autolaunch) that outlives the program and notes its address under ~/.dbus; the user's
// own bus in the runtime folder is found without a name, and otherwise the program does
// without one. With no runtime folder, or one named that is missing, Qt would make one (in the
// temporary folder, or where named) and leave it there. The program takes a folder of its
// own instead, one for each user: it is removed when the run ends, and one left by a run that
// was killed is taken again by the next, so that none pile up. Nothing is kept in it.
static QString userRuntimeFolder()
{
    const QString path = QDir::tempPath() + QStringLiteral("/tornivo-runtime-%1").arg(::getuid());
    QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The temporary folder is everyone's: a folder of that name is taken only when it is the
    // user's own and no one else's to read, never through a link.
    const QFileInfo folder(path);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if (folder.isSymLink() || !folder.isDir() || folder.ownerId() != ::getuid() ||
        (folder.permissions() & others))
        return {};
    return path;
}

static void keepSessionClean()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && !QFileInfo(runtime).isDir())
        runtime.clear();
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus"))))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    if (!runtime.isEmpty())
        return;
    static const QString folder = userRuntimeFolder();
    if (folder.isEmpty()) {
        // Qt then takes a folder of its own, of one name for each user too, and says so.
        qunsetenv("XDG_RUNTIME_DIR");
        return;
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    // At exit, also when Qt calls it as the display goes away; the folder stays while another
    // run still has something in it.
    std::atexit([] { QDir().rmdir(folder); });
}

void chooseWindowSystem(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0 ||
            qstrncmp(argv[i], "-platform=", 10) == 0 || qstrncmp(argv[i], "--platform=", 11) == 0)
            return;
    // X wherever there is an X server, also the one a Wayland session runs for X programs
    // (Xwayland): there the window manager puts each page where the one it replaces stood,
    // so that the four pages look like one window, while a Wayland compositor places every
    // window it is given itself. Wayland where there is nothing else.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    else if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "wayland");
}

void prepareProcess()
{
    noteStartupPhase(nullptr); // starts the clock
    quietenConsole();
    keepSessionClean();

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

CommandLine CommandLine::read(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    // As Qt's own options are written: -display, -platform.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral(
        "Spins a web site up on a 3D card: loads the site in an embedded browser, takes its "
        "picture and puts the picture on a card that spins faster every second."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and ends."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and ends."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(
        QStringLiteral("address"),
        QStringLiteral("The address to show in the address box instead of the default one. "
                       "Nothing is loaded until Continue is pressed."),
        QStringLiteral("[address]"));
    // Qt's own options, which the application object takes out later: known here, so that
    // they are no error and their values are no address.
    for (const char *name :
         {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
          "geometry", "qwindowtitle", "title", "qwindowicon", "icon", "session", "display", "name",
          "visual", "style", "stylesheet", "qmljsdebugger"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    CommandLine commandLine;
    const auto fail = [&commandLine](const QString &message) {
        std::fprintf(stderr, "tornivo: %s\nTry 'tornivo --help' for more information.\n",
                     qPrintable(message));
        commandLine.exitStatus = 2;
        return commandLine;
    };
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (parser.isSet(help)) {
        // Qt names the program in the usage line only once an application object exists.
        std::fputs(qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                        QStringLiteral("tornivo"))),
                   stdout);
        commandLine.exitStatus = 0;
        return commandLine;
    }
    if (parser.isSet(version)) {
        std::puts("tornivo " TORNIVO_VERSION);
        commandLine.exitStatus = 0;
        return commandLine;
    }
    const QStringList addresses = parser.positionalArguments();
    if (addresses.size() > 1)
        return fail(QStringLiteral("only one address can be given."));
    if (!addresses.isEmpty())
        commandLine.address = addresses.first();
    commandLine.platform = parser.value(QStringLiteral("platform"));
    commandLine.display = parser.value(QStringLiteral("display"));
    return commandLine;
}

bool CommandLine::displayOpens() const
{
    const QString problem = unreachableDisplay(platform, display);
    if (problem.isEmpty())
        return true;
    std::fprintf(stderr, "tornivo: %s\n", qPrintable(problem));
    return false;
}

Program::Program(int &argc, char **argv) : m_settings(argc, argv), m_application(argc, argv)
{
    m_application.setTitle(ProductTitle);
}

int Program::run(const QString &startAddress)
{
    createMainForm();
    if (!startAddress.isNull())
        frmMain->setStartAddress(startAddress);
    // The window system maps the address page while the hidden pages are built: the first
    // turn of the event loop, just after the page is shown, builds them.
    QTimer::singleShot(0, &createHiddenForms);
    m_application.run();
    destroyForms();
    return 0;
}

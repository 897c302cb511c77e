// SPDX-License-Identifier: MIT
#include "shell/application.h"

#include "platform/accessibility/accessible.h"
#include "platform/screen/windowsystem.h"
#include "shell/focusstyle.h"
#include "shell/pagewindow.h"
#include "shell/startupphases.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTranslator>

#include <cerrno>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal's handler may do next to nothing: it writes a byte here, which the event loop reads.
int endSignals[2] = {-1, -1};

void noteEndSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(endSignals[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void Application::endOnSignals()
{
    // Neither end blocks: a full pipe already holds the request.
    if (::pipe2(endSignals, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = noteEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    noteStartupPhase("application object");
    setQuitOnLastWindowClosed(false);
    // The name is also the class of WM_CLASS, which task bars match with the desktop entry
    // (StartupWMClass). No display name: on X11 Qt would append it to every window caption.
    setApplicationName(QStringLiteral("tornivo"));
    setApplicationVersion(QStringLiteral(TORNIVO_VERSION));
    setDesktopFileName(QStringLiteral("tornivo"));
    // The resources live in a static library: nothing else would pull them into the program.
    Q_INIT_RESOURCE(tornivo);
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/tornivo-16.png"));
    icon.addFile(QStringLiteral(":/icons/tornivo-32.png"));
    setWindowIcon(icon);
    noteStartupPhase("icon");
    // Whichever style Qt chose (or the user asked for), with the focus in sight on every button.
    setStyle(new FocusStyle(QStyleFactory::create(style()->name())));
    installAccessibleInterfaces(&PageWindow::staticMetaObject);
    PageWindow::registerPageFont();
    noteStartupPhase("fonts");

    // Qt's own texts (context menus, message-box buttons) in Russian.
    const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : {"qtbase_ru", "qtwebengine_ru"}) {
        auto *translator = new QTranslator(this);
        if (translator->load(QString::fromLatin1(catalogue), translations))
            installTranslator(translator);
        else
            delete translator;
    }
    noteStartupPhase("catalogues");
}

PageWindow *Application::mainWindow() const
{
    return m_mainWindow;
}

void Application::setMainWindow(PageWindow *window)
{
    if (m_mainWindow)
        disconnect(m_mainWindow, &PageWindow::closing, this, &Application::terminate);
    m_mainWindow = window;
    // The main window has no close handler of its own: closing it is the request to end.
    if (window)
        connect(window, &PageWindow::closing, this, &Application::terminate);
}

QString Application::errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QPoint Application::desktopCentre(QSize virtualDesktop, QSize outerSize)
{
    // C++ integer division truncates towards zero, as the placement rule wants.
    const int x = (virtualDesktop.width() - outerSize.width()) / 2;
    const int y = (virtualDesktop.height() - outerSize.height()) / 2;
    return {std::max(x, 0), std::max(y, 0)};
}

QPoint Application::centredOnDesktop(QSize outerSize)
{
    const QRect desktop = deviceDesktop();
    const QScreen *target = primaryScreen();
    for (const QScreen *screen : screens())
        if (deviceGeometry(screen).contains(desktop.center()))
            target = screen;
    if (!target)
        return {};
    // Centred in the target screen's logical pixels, then carried to its device pixels and
    // back into Qt's layout; on a desktop of one scale this is the plain centre.
    const qreal ratio = target->devicePixelRatio();
    const QPoint centre = desktopCentre((QSizeF(desktop.size()) / ratio).toSize(), outerSize);
    const QPoint origin = target->geometry().topLeft();
    // A page across the border of two monitors is cut in two (and on monitors of different
    // scales would be of two scales at once): it goes wholly onto the monitor that holds the
    // desktop's centre, as near the centre as it fits. On a single monitor that is the centre.
    const QRect screen = deviceGeometry(target);
    const QSize outer = (QSizeF(outerSize) * ratio).toSize();
    QPoint device = centre * ratio;
    if (outer.width() <= screen.width())
        device.setX(qBound(screen.left(), device.x(), screen.right() + 1 - outer.width()));
    if (outer.height() <= screen.height())
        device.setY(qBound(screen.top(), device.y(), screen.bottom() + 1 - outer.height()));
    return origin + (QPointF(device - origin) / ratio).toPoint();
}

int Application::run()
{
    if (m_mainWindow) {
        m_mainWindow->move(centredOnDesktop(m_mainWindow->outerSize()));
        m_mainWindow->show();
        // A window manager would activate the first window; without one nothing does, and
        // typed text would go nowhere. Qt forgets a request made before the window is mapped,
        // and replaces the native window once the browser's surface is set up, so the page
        // asks when it is painted, until it is active, and again for a replaced window.
        m_activating = m_mainWindow;
        m_activating->installEventFilter(this);
        m_activationPending = true;
        m_activating->activateWindow();
        noteStartupPhase("first page shown");
    }
    // Read from here: only the event loop about to run can be asked to end.
    if (endSignals[0] >= 0) {
        auto *signalled = new QSocketNotifier(endSignals[0], QSocketNotifier::Read, this);
        connect(signalled, &QSocketNotifier::activated, this, [this] {
            char bytes[64];
            while (::read(endSignals[0], bytes, sizeof bytes) > 0) {
            }
            terminate();
        });
    }
    return exec();
}

bool Application::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_activating) {
        switch (event->type()) {
        case QEvent::Paint:
            if (m_activationPending && !m_activating->isActiveWindow())
                m_activating->activateWindow();
            break;
        case QEvent::WindowActivate:
            m_activationPending = false;
            break;
        case QEvent::WinIdChange:
            m_activationPending = true;
            break;
        case QEvent::Hide: // the first hand-off: from here on the user has the say
            m_activating->removeEventFilter(this);
            m_activating = nullptr;
            break;
        default:
            break;
        }
    }
    return QApplication::eventFilter(watched, event);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showError(QString::fromUtf8(error.what()));
    } catch (...) {
        showError(QStringLiteral("Unknown error"));
    }
    return false;
}

void Application::showError(const QString &message)
{
    QMessageBox::critical(nullptr, m_title, errorBoxText(message));
}

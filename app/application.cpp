/*
 * Sets up the Qt application object, shows the main window centred on the virtual desktop and runs
 * the event loop. An exception thrown while an event is handled ends in notify(), which shows it
 * in a message box and lets the loop go on. The main window must be set before run(), which
 * otherwise only runs the loop.
 */
#include "app/application.h"

#include "app/pagewindow.h"
#include "app/startup.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTranslator>
#include <exception>

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    noteStartupPhase("application object");
    // Closing the last window does not end exec(); the loop runs until quit or exit is called.
    setQuitOnLastWindowClosed(false);
    setDesktopFileName(QStringLiteral("tornivo"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/tornivo-16.png"));
    icon.addFile(QStringLiteral(":/icons/tornivo-32.png"));
    setWindowIcon(icon);
    noteStartupPhase("icon");
    registerPageFont();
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

QString Application::errorBoxText(const QString &message)
{
    // Letters and digits sort above the full stop, so "Failed" becomes "Failed."; a text ending in
    // "." or "!" stays as it is.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QPoint Application::desktopCentre(QSize virtualDesktop, QSize outerSize)
{
    // C++ integer division truncates towards zero, as the placement rule wants.
    const int x = (virtualDesktop.width() - outerSize.width()) / 2;
    const int y = (virtualDesktop.height() - outerSize.height()) / 2;
    // A window larger than the desktop starts at 0: 800 wide on 640 gives -80, raised to 0.
    return {std::max(x, 0), std::max(y, 0)};
}

int Application::run()
{
    if (m_mainWindow) {
        const QScreen *screen = primaryScreen();
        if (screen)
            m_mainWindow->move(
                desktopCentre(screen->virtualGeometry().size(), m_mainWindow->outerSize()));
        m_mainWindow->show();
        noteStartupPhase("first page shown");
    }
    return exec();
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

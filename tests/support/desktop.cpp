#include "desktop.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#ifndef TORNIVO_EXECUTABLE_PATH
#define TORNIVO_EXECUTABLE_PATH ""
#endif

VirtualDesktop::VirtualDesktop() : m_environment(QProcessEnvironment::systemEnvironment())
{
    int number = 150;
    while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) ||
           QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
        ++number;
    m_display = QStringLiteral(":%1").arg(number);
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server->setStandardOutputFile(QProcess::nullDevice());
    m_server->start(QStringLiteral("Xvfb"),
                    {m_display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
           clock.elapsed() < 10000)
        QThread::msleep(50);

    m_environment.insert(QStringLiteral("DISPLAY"), m_display);
    m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessEnvironment(m_environment);
    m_windowManager->setStandardOutputFile(QProcess::nullDevice());
    m_windowManager->setStandardErrorFile(QProcess::nullDevice());
    m_windowManager->start(QStringLiteral("openbox"), {"--sm-disable"});
    // The window manager is ready once it has claimed the screen.
    while (clock.elapsed() < 15000) {
        if (run(QStringLiteral("wmctrl"), {"-m"}, 2000).contains(QStringLiteral("Openbox"))) {
            m_ready = true;
            break;
        }
        QThread::msleep(100);
    }
}

VirtualDesktop::~VirtualDesktop()
{
    for (auto *process : {m_windowManager.get(), m_server.get()}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(2000);
        }
    }
}

QString VirtualDesktop::run(const QString &program, const QStringList &arguments,
                            int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString VirtualDesktop::waitForWindow(const QString &title, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QString ids = run(QStringLiteral("xdotool"),
                                {"search", "--onlyvisible", "--name",
                                 QStringLiteral("^%1$").arg(QRegularExpression::escape(title))},
                                3000);
        // Only a window the window manager has taken on (framed it) answers to it.
        const QString id = ids.split(QLatin1Char('\n')).first();
        if (!id.isEmpty() &&
            run(QStringLiteral("xprop"), {"-id", id, "_NET_FRAME_EXTENTS"}).contains('='))
            return id;
        QThread::msleep(100);
    }
    return {};
}

bool VirtualDesktop::isWindowVisible(const QString &title) const
{
    return !run(QStringLiteral("xdotool"),
                {"search", "--onlyvisible", "--name",
                 QStringLiteral("^%1$").arg(QRegularExpression::escape(title))},
                3000)
                .isEmpty();
}

void VirtualDesktop::closeWindow(const QString &title) const
{
    const QString id = waitForWindow(title, 5000);
    if (!id.isEmpty())
        run(QStringLiteral("wmctrl"), {"-i", "-c", id});
}

QRect VirtualDesktop::clientGeometry(const QString &id) const
{
    const QString info = run(QStringLiteral("xwininfo"), {"-id", id});
    const auto field = [&info](const char *name) {
        const QRegularExpression pattern(
            QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        return pattern.match(info).captured(1).toInt();
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height")};
}

QRect VirtualDesktop::outerGeometry(const QString &id) const
{
    const QRect client = clientGeometry(id);
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    const QString extents = run(QStringLiteral("xprop"), {"-id", id, "_NET_FRAME_EXTENTS"});
    const QStringList numbers = extents.section(QLatin1Char('='), 1).split(QLatin1Char(','));
    if (numbers.size() != 4)
        return client;
    return client.adjusted(-numbers[0].trimmed().toInt(), -numbers[2].trimmed().toInt(),
                           numbers[1].trimmed().toInt(), numbers[3].trimmed().toInt());
}

void VirtualDesktop::click(const QString &id, QPoint point) const
{
    run(QStringLiteral("xdotool"), {"mousemove", "--window", id, QString::number(point.x()),
                                    QString::number(point.y()), "click", "1"});
}

void VirtualDesktop::clickForward(const QString &id) const
{
    // The bottom panel and the status bar keep their heights whatever height the frame
    // leaves the client; the button stands at 616, 29 in the panel, 111 x 25.
    const QRect client = clientGeometry(id);
    click(id, QPoint(616 + 111 / 2, client.height() - 19 - 60 + 29 + 25 / 2));
}

void VirtualDesktop::typeAddress(const QString &id, const QUrl &address) const
{
    run(QStringLiteral("xdotool"), {"windowactivate", "--sync", id});
    run(QStringLiteral("xdotool"), {"key", "--window", id, "ctrl+a"});
    run(QStringLiteral("xdotool"), {"type", "--window", id, "--delay", "5", address.toString()});
    run(QStringLiteral("xdotool"), {"key", "--window", id, "Return"});
}

QImage VirtualDesktop::screenshot(const QString &id) const
{
    QProcess import;
    import.setProcessEnvironment(m_environment);
    import.start(QStringLiteral("import"), {"-window", id, "png:-"});
    if (!import.waitForFinished(20000))
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

TornivoProcess::TornivoProcess(const VirtualDesktop &desktop, const QProcessEnvironment &extra,
                               const QString &program, const QStringList &arguments)
{
    QProcessEnvironment environment = desktop.environment();
    for (const auto &[name, value] : m_folders.variables())
        environment.insert(QString::fromLatin1(name), value);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folders.path("runtime"));
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_folders.path("work"));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program.isEmpty() ? QStringLiteral(TORNIVO_EXECUTABLE_PATH) : program,
                    arguments);
}

TornivoProcess::~TornivoProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool TornivoProcess::finished(int timeoutMs)
{
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

QList<qint64> TornivoProcess::browserProcesses() const
{
    // They are told apart from other runs' by the temporary HOME they inherited.
    const QByteArray home = "HOME=" + this->home().toLocal8Bit();
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!command.open(QIODevice::ReadOnly) || !environment.open(QIODevice::ReadOnly))
            continue;
        if (!command.readAll().contains("QtWebEngineProcess"))
            continue;
        if (environment.readAll().split('\0').contains(home))
            found << pid;
    }
    return found;
}

#include "processes.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QThread>

#include <unistd.h>
#include <xcb/xcb.h>

namespace processes {

namespace {

// Notes the moment the first top-level window is mapped anywhere on the display.
class FirstMapWatcher : public QAbstractNativeEventFilter
{
public:
    FirstMapWatcher()
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        m_connection = x11 ? x11->connection() : nullptr;
        if (!m_connection)
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        qGuiApp->installNativeEventFilter(this);
    }
    ~FirstMapWatcher() override
    {
        if (!m_connection)
            return;
        qGuiApp->removeNativeEventFilter(this);
        const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &none);
        xcb_flush(m_connection);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || m_mapped >= 0)
            return false;
        const auto *event = static_cast<xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) == XCB_MAP_NOTIFY &&
            reinterpret_cast<const xcb_map_notify_event_t *>(event)->event == m_root)
            m_mapped = m_clock.nsecsElapsed();
        return false;
    }

    void start() { m_clock.start(); }
    qint64 mappedNs() const { return m_mapped; }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    QElapsedTimer m_clock;
    qint64 m_mapped = -1;
};

QList<qint64> children(qint64 parent)
{
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            found << entry.toLongLong();
    }
    return found;
}

} // namespace

double startupMs(const QString &program, const QStringList &arguments)
{
    FirstMapWatcher watcher;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    watcher.start();
    process.start(program, arguments);
    QElapsedTimer timeout;
    timeout.start();
    while (watcher.mappedNs() < 0 && timeout.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = watcher.mappedNs() / 1e6;
    end(process);
    return ms;
}

double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // After the command's closing bracket: state is field 3, utime 14 and stime 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / sysconf(_SC_CLK_TCK);
}

double descendantsCpuSeconds(qint64 pid)
{
    double total = 0;
    for (qint64 child : children(pid))
        total += cpuSeconds(child) + descendantsCpuSeconds(child);
    return total;
}

qint64 peakMemoryKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression peak(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    return peak.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

QString run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString waitForWindow(const QString &title, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QString ids = run(QStringLiteral("xdotool"),
                                {"search", "--onlyvisible", "--name",
                                 QStringLiteral("^%1$").arg(QRegularExpression::escape(title))});
        if (!ids.isEmpty())
            return ids.section(QLatin1Char('\n'), 0, 0);
        QThread::msleep(100);
    }
    return {};
}

bool isWindowVisible(const QString &title)
{
    return !run(QStringLiteral("xdotool"),
                {"search", "--onlyvisible", "--name",
                 QStringLiteral("^%1$").arg(QRegularExpression::escape(title))})
                .isEmpty();
}

void end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace processes

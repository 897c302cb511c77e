// SPDX-License-Identifier: MIT
#include "bench/processes.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QThread>

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace processes {

// Reads processor time and peak memory of other processes from Linux's /proc, and watches an X
// display for the first window mapped on it. The /proc functions keep no state and give 0 when a
// process's file can't be opened, so a sum over a process tree carries on when a member exits
// midway. The watcher subscribes to events in its constructor, so it must exist before the program
// is launched; start() then sets the zero that waitMs() measures from.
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
    // The list begins at field 3, so index 11 is field 14. Both counts are in clock ticks: at 100
    // ticks a second, 250 + 50 gives 3.0 seconds.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / sysconf(_SC_CLK_TCK);
}

static QList<qint64> children(qint64 parent)
{
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // Index 1 is field 4, the parent's pid.
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            found << entry.toLongLong();
    }
    return found;
}

// Walks the tree depth first, scanning /proc afresh at each level; the process itself is not
// counted.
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
    // Without a match the capture is empty and converts to 0.
    return peak.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

FirstMapWatcher::FirstMapWatcher(const QString &display)
{
    m_connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
    // Requests wait in xcb's buffer until flushed; unsent, the subscription would bring no events.
    xcb_flush(m_connection);
}

FirstMapWatcher::~FirstMapWatcher()
{
    xcb_disconnect(m_connection);
}

double FirstMapWatcher::waitMs(int timeoutMs)
{
    if (xcb_connection_has_error(m_connection))
        return -1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    while (m_clock.elapsed() < timeoutMs) {
        // Polling rather than blocking lets the loop notice the timeout on a quiet display.
        xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
        if (!event) {
            QThread::usleep(500);
            continue;
        }
        // The map fields mean something only once the type test has passed, so that test comes
        // first; its mask drops the bit marking events sent by another client.
        const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
        // Pop-ups of the window manager or of a program ending are no program's window.
        const bool mapped = (event->response_type & ~0x80) == XCB_MAP_NOTIFY &&
                            map->event == root && !map->override_redirect;
        // The clock is read when the event is found, at most half a millisecond late.
        const double ms = m_clock.nsecsElapsed() / 1e6;
        // xcb hands over ownership of each event, whether it matched or not.
        std::free(event);
        if (mapped)
            return ms;
    }
    return -1;
}

} // namespace processes

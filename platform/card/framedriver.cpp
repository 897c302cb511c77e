// SPDX-License-Identifier: MIT
#include "platform/card/framedriver.h"

#include "platform/card/cardview.h"

#include <QCoreApplication>

// Turns readings of a nanosecond clock into steps, driven by one timer at two paces. m_drawing
// picks the pace: false means HiddenStepMs plus an application-wide event filter, true means an
// interval of 0 and no filter. The constructor sets up the hidden pace itself, since setDrawing
// does nothing while the value stays the same.
FrameDriver::FrameDriver(QObject *parent) : QObject(parent)
{
    m_elapsed.start();
    m_clock = [this] { return m_elapsed.nsecsElapsed(); };
    connect(&m_timer, &QTimer::timeout, this, &FrameDriver::step);
    m_timer.start(HiddenStepMs);
    QCoreApplication::instance()->installEventFilter(this);
}

FrameDriver::~FrameDriver()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

void FrameDriver::setViewer(CardView *viewer)
{
    if (m_viewer)
        disconnect(m_viewer, nullptr, this, nullptr);
    m_viewer = viewer;
    setDrawing(viewer && viewer->isExposed());
    if (viewer)
        connect(viewer, &CardView::exposedChanged, this, &FrameDriver::setDrawing);
}

void FrameDriver::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_last = m_clock();
}

void FrameDriver::step()
{
    const qint64 now = m_clock();
    // Nanoseconds to seconds: 16,000,000 since the last step is reported as 0.016.
    const double deltaTime = double(now - m_last) / 1e9;
    // Stored before the signal goes out, so a step entered again from a handler does not count
    // this time twice.
    m_last = now;
    emit progress(deltaTime, double(now) / 1e9);
    if (m_drawing && m_viewer)
        m_viewer->drawFrame();
}

bool FrameDriver::eventFilter(QObject *watched, QEvent *)
{
    // Installed only while hidden. Stepping before the event means a handler that changes
    // the speed finds the time up to it already turned at the old speed.
    if (watched != &m_timer)
        step();
    return false;
}

void FrameDriver::setDrawing(bool drawing)
{
    if (drawing == m_drawing)
        return;
    m_drawing = drawing;
    m_timer.setInterval(drawing ? 0 : HiddenStepMs);
    if (drawing)
        QCoreApplication::instance()->removeEventFilter(this);
    else
        QCoreApplication::instance()->installEventFilter(this);
}

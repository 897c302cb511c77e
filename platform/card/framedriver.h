// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class CardView;

// Steps the scene from its creation to the end of the program, each step reporting the real
// time since the previous one. While its view is on the screen it steps and draws one frame
// after another, letting the event loop run between them. While the view is hidden it draws
// nothing and steps only before each event the application handles and ten times a second,
// so no processor is kept busy, yet every speed a handler sets applies from that handler on,
// as it would with continuous stepping.
class FrameDriver : public QObject
{
    Q_OBJECT
public:
    // Nanoseconds from any fixed origin.
    using Clock = std::function<qint64()>;

    explicit FrameDriver(QObject *parent = nullptr);
    ~FrameDriver() override;

    // The view drawn after each step while it is exposed.
    void setViewer(CardView *viewer);
    // Replaces the clock; the next step measures from the new clock's present reading.
    void setClock(Clock clock);

public slots:
    void step();

signals:
    // deltaTime: seconds since the previous step; newTime: the clock's reading in seconds.
    void progress(double deltaTime, double newTime);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setDrawing(bool drawing);

    // Hidden steps this often keep each turn small enough for a single-precision angle.
    static constexpr int HiddenStepMs = 100;

    QElapsedTimer m_elapsed;
    Clock m_clock;
    qint64 m_last = 0;
    QTimer m_timer;
    QPointer<CardView> m_viewer;
    bool m_drawing = false;
};

// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QPoint>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>

// Follows which of the program's top-level windows a window manager has taken into a frame,
// and so whether the X server's reports on a window's place count from the screen's corner or
// from the frame's; and where and how large the window manager last reported each shown window.
class FramingFilter : public QAbstractNativeEventFilter
{
public:
    // What the filter asks of the X server, and of Qt which windows are the program's: the
    // program asks its connection, a test a desktop of its own making.
    class XServer
    {
    public:
        virtual ~XServer() = default;
        // One of the program's top-level windows, by its X window.
        virtual bool isTopLevel(xcb_window_t id) const = 0;
        // Whether the program shows that top-level window now.
        virtual bool isShown(xcb_window_t id) const = 0;
        virtual xcb_window_t root() const = 0;
        virtual bool isViewable(xcb_window_t id) const = 0;
        // None when the X server has no such window.
        virtual std::optional<uint8_t> mapState(xcb_window_t id) const = 0;
        virtual xcb_window_t parent(xcb_window_t id) const = 0;
        virtual void map(xcb_window_t id) = 0;
        virtual void withdraw(xcb_window_t id) = 0;
    };

    explicit FramingFilter(std::unique_ptr<XServer> server);

    std::optional<QRect> reportedGeometry(xcb_window_t id) const;

    // The program has asked for a window not on the screen to be moved there.
    void movingTo(xcb_window_t id, QPoint place) { m_requested[id] = place; }

    // The program showed or hid a window while the window manager was behind: what it does
    // late must leave the window so, until the program shows or hides it again.
    void hold(xcb_window_t id, bool shown) { m_held[id] = shown; }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override;

private:
    void keepHeld(xcb_window_t id);

    std::unique_ptr<XServer> m_server;
    QHash<xcb_window_t, bool> m_framed;
    // The window manager's reports (sent ones) since each window was last shown.
    QHash<xcb_window_t, QRect> m_reported;
    // The program's last move of each window not on the screen, until it is carried out.
    QHash<xcb_window_t, QPoint> m_requested;
    // Windows the program showed (true) or hid while the window manager was behind.
    QHash<xcb_window_t, bool> m_held;
};

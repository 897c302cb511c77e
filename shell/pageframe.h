// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <QSize>

class QEvent;
class QWidget;

// The outer size of a page window, kept exact to the device pixel whatever frame the window
// system draws: the client area is what the frame leaves of it, on every screen the page goes
// to. All pages wear the same frame. Qt sizes a window in whole logical pixels and sends its
// own size again whenever it shows, moves or sizes it, so the frame follows the page's events.
class PageFrame : public QObject
{
    Q_OBJECT
public:
    // The frame the pages' layouts were designed in: a 3-pixel border and a 19-pixel caption.
    static constexpr QSize DesignedFrame{6, 25};

    explicit PageFrame(QWidget *page);
    ~PageFrame() override;

    // The outer size the window keeps.
    QSize outerSize() const { return m_outerSize; }
    // Fixes the page's size: its designed client size and the designed frame, both scaled,
    // give the outer size.
    void fixSize(QSize designedClientSize, qreal scale);
    // Follows what Qt has just done with the page's window.
    void handle(const QEvent *event);
    // The page has just been shown or hidden.
    void visibilityChanged(bool visible);

private:
    void fitClientToFrame();
    // Whether the window manager holds the page in its normal state, at its own size.
    bool standsNormal() const;
    // Sizes the client area again for the scale of the screen the page is now on.
    void fitClientToScreen();
    // The client size that leaves the outer size exact, in device pixels, and the logical
    // size nearest to it.
    QSize clientDeviceSize() const;
    QSize clientSizeInFrame() const;
    // Gives the window the exact client size in device pixels where Qt's whole logical
    // pixels miss it; needed again after each time Qt sizes the window.
    void keepExactSize();

    QWidget *m_page;
    QSize m_outerSize;
    static QSize s_frame; // the window manager's frame in device pixels, once known
    static QList<PageFrame *> s_pages;
};

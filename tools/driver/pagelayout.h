// SPDX-License-Identifier: MIT
#pragma once

#include "tools/driver/pages.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// Where a page's components stand, read from the page's own layout (.ui, compiled into this
// library), for driving the program from another process, which shows nothing but its windows.
// A page is laid out in whatever client area its window manager's frame leaves: the bottom
// panel and the status bar keep their heights and the content panel takes the rest, so a
// component's place depends on the client area's size.
namespace pagelayout {

// The rectangle of a component of a page in a client area of `client` size, in the page's
// logical pixels.
QRect place(Page page, const QString &component, QSize client);

// A page's client area as tools on the X display see it: in device pixels, `scale` of them to
// a logical pixel. The one place where the page's scale is applied.
struct DeviceClient
{
    QSize size;
    qreal scale = 1;

    // A component's rectangle and centre in the client area, in device pixels.
    QRect place(Page page, const QString &component) const;
    QPoint centre(Page page, const QString &component) const;
};

} // namespace pagelayout

// SPDX-License-Identifier: MIT
#pragma once

#include "tools/desktop/desktop.h"

#include <QString>
#include <QUrl>

// The steps of a run of the real program as a user takes them, on a virtual desktop with a
// window manager: each waits for the page it leads to and returns that page's window id, or an
// empty string when the page did not come in time. The tests and the benchmark share them.
namespace usersteps {

// Types an address into the address page and presses Enter: the preview, one second after the
// site has loaded.
QString load(const VirtualDesktop &desktop, const QString &main, const QUrl &site,
             int timeoutMs = DueWaitMs);
// Promote on the preview: the scene page.
QString promote(const VirtualDesktop &desktop, const QString &preview);
// Finish on the scene page, once it is drawn available (18 seconds after the entry; until then
// a click does nothing): the farewell page.
QString finish(const VirtualDesktop &desktop, const QString &scene);

} // namespace usersteps

// SPDX-License-Identifier: MIT
#include "tools/desktop/usersteps.h"

#include "tools/driver/pages.h"
#include "tools/driver/wait.h"

#include <QtGlobal>

namespace usersteps {

// Works in two waits: the address page's window has to go first, then the preview's has to come.
// timeoutMs bounds the first wait; the second runs under waitForWindow()'s own limit.
QString load(const VirtualDesktop &desktop, const QString &main, const QUrl &site, int timeoutMs)
{
    desktop.typeAddress(main, site);
    // A test's or the benchmark's own server answers only while the event loop runs.
    if (!waitFor([&] { return !desktop.isWindowVisible(pages::caption(Page::Address)); },
                 timeoutMs)) {
        qWarning("The address page was still shown %d s after the address was typed",
                 timeoutMs / 1000);
        return {};
    }
    return desktop.waitForWindow(pages::caption(Page::Preview));
}

QString promote(const VirtualDesktop &desktop, const QString &preview)
{
    desktop.clickForward(preview, Page::Preview);
    QString scene;
    const bool shown = waitFor(
        [&] {
            // The scene shares its caption with the preview, so this search can return the
            // preview's id. The short limit of 1 s lets the outer wait compare and ask again.
            scene = desktop.waitForWindow(pages::caption(Page::Scene), 1000);
            return !scene.isEmpty() && scene != preview;
        },
        60000);
    if (!shown)
        qWarning("The scene page did not come within 60 s of Promote");
    // After a timeout `scene` may still hold the preview's id, so it is not handed back.
    return shown ? scene : QString();
}

QString finish(const VirtualDesktop &desktop, const QString &scene)
{
    // Seeing Finish disabled first shows that the scene page itself is drawn, so the enabled look
    // awaited next is a change on this page.
    if (!desktop.waitForForwardLook(scene, Page::Scene, false, 20000)) {
        qWarning("The scene page was not drawn with Finish disabled within 20 s");
        return {};
    }
    if (!desktop.waitForForwardLook(scene, Page::Scene, true, 60000)) {
        qWarning("Finish was not drawn enabled within 60 s of the scene page's entry "
                 "(due after 18 s)");
        return {};
    }
    desktop.clickForward(scene, Page::Scene);
    return desktop.waitForWindow(pages::caption(Page::Farewell), 20000);
}

} // namespace usersteps

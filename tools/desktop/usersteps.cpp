// SPDX-License-Identifier: MIT
#include "tools/desktop/usersteps.h"

#include "tools/driver/pages.h"
#include "tools/driver/wait.h"

#include <QtGlobal>

namespace usersteps {

// `timeoutMs` bounds only the wait for the address page to go; the preview's window then gets
// waitForWindow's own default time.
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
            scene = desktop.waitForWindow(pages::caption(Page::Scene), 1000);
            // A window found under the scene's caption but with the preview's id is not taken as
            // the new page, so the polling goes on.
            return !scene.isEmpty() && scene != preview;
        },
        DueWaitMs);
    if (!shown)
        qWarning("The scene page did not come within %d s of Promote", DueWaitMs / 1000);
    // After a timeout `scene` may still hold the preview's id from the last look, so it is not
    // handed back.
    return shown ? scene : QString();
}

QString finish(const VirtualDesktop &desktop, const QString &scene)
{
    // The disabled look has to be seen first, so call this soon after promote(): once Finish is
    // enabled, this wait runs out and the step returns an empty string without clicking.
    if (!desktop.waitForForwardLook(scene, Page::Scene, false, DueWaitMs)) {
        qWarning("The scene page was not drawn with Finish disabled within %d s", DueWaitMs / 1000);
        return {};
    }
    if (!desktop.waitForForwardLook(scene, Page::Scene, true, DueWaitMs)) {
        qWarning("Finish was not drawn enabled within %d s of the scene page's entry "
                 "(due after 18 s)",
                 DueWaitMs / 1000);
        return {};
    }
    desktop.clickForward(scene, Page::Scene);
    return desktop.waitForWindow(pages::caption(Page::Farewell));
}

} // namespace usersteps

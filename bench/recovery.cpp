// SPDX-License-Identifier: MIT
#include "bench/recovery.h"

#include "bench/processes.h"
#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "shell/handoff.h"
#include "tools/driver/components.h"
#include "tools/driver/sites.h"
#include "tools/driver/testserver.h"
#include "tools/driver/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Continue pressed on the address page with this address, if it is available.
bool pressContinue(const QUrl &address)
{
    // The button is checked before the text is set, because setText runs the page's address rule,
    // which could enable Continue again by itself.
    if (!ui::btnNext(frmMain)->isEnabled())
        return false;
    ui::url(frmMain)->setText(address.toString());
    // The click disables Continue and starts Timer2 before it returns, so a later wait for an
    // enabled button waits for Timer2.
    ui::btnNext(frmMain)->click();
    return true;
}

// Milliseconds from Continue to the preview page shown, then back to the address page.
double continueToPreviewMs(const QUrl &address)
{
    // The time includes the second Timer1 waits between the complete document and the capture, in
    // the reference as in the recovery. It is -1 when Continue was unavailable or no preview came
    // within 60 s.
    QElapsedTimer clock;
    clock.start();
    if (!pressContinue(address) || !waitFor([] { return frmPreview->isVisible(); }, 60000))
        return -1;
    return double(clock.elapsed());
}

// The address page ignores a document that completes while it is hidden, so the next load must not
// begin before it is shown again.
void backToAddressPage()
{
    ui::press(ui::btnPrev(frmPreview));
    waitFor([] { return frmMain->isVisible(); }, 5000);
}

} // namespace

std::vector<Row> recoveryRows()
{
    TestServer server;
    server.serve(QStringLiteral("/hangs"), "<script>while (true) {}</script>");
    server.serve(QStringLiteral("/site"), Site::framed());
    pageHandOff(frmPreview, frmMain);
    waitFor([] { return frmMain->isVisible(); }, 5000);
    // pressContinue refuses a disabled button, and the first run needs it available.
    ui::btnNext(frmMain)->setEnabled(true);

    // The same site without a hang, twice: the second is the reference.
    continueToPreviewMs(server.url(QStringLiteral("/site")));
    backToAddressPage();
    const double plain = continueToPreviewMs(server.url(QStringLiteral("/site")));
    backToAddressPage();

    QElapsedTimer sinceHang;
    sinceHang.start();
    pressContinue(server.url(QStringLiteral("/hangs")));
    // The click left Continue disabled, so this lasts until Timer2's tick, 10 s after it. Were it
    // still disabled after 15 s, the next call would give -1.
    waitFor([] { return ui::btnNext(frmMain)->isEnabled(); }, 15000); // Timer2's tick
    const double recovery = continueToPreviewMs(server.url(QStringLiteral("/site")));
    // This clock also covers the wait for the tick: a recovery of 1500 ms gives about 11500 ms
    // here.
    const double total = recovery < 0 ? -1 : double(sinceHang.elapsed());

    // The preview page, a second after it is shown.
    runEventLoop(1000);
    const qint64 self = QCoreApplication::applicationPid();
    // Processor time is read before and after and the difference divided by the measured time, as
    // the loop may run past 5 s: 0.05 s used in 5 s is 1 %.
    const double ownBefore = processes::cpuSeconds(self);
    const double helpersBefore = processes::descendantsCpuSeconds(self);
    QElapsedTimer clock;
    clock.start();
    runEventLoop(5000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double ownShare = (processes::cpuSeconds(self) - ownBefore) / seconds * 100;
    const double helpersShare =
        (processes::descendantsCpuSeconds(self) - helpersBefore) / seconds * 100;

    // Both times are needed: a reference of -1 would turn the limit into 999 ms. With a reference
    // of 1400 ms, a recovery up to 2400 ms meets it.
    const bool recovered = recovery >= 0 && plain >= 0;
    return {
        {QStringLiteral("hung site: Continue at Timer2's tick to the preview of the same site"),
         recovered ? QStringLiteral("%1 ms (%2 ms from the first Continue)")
                         .arg(recovery, 0, 'f', 0)
                         .arg(total, 0, 'f', 0)
                   : QStringLiteral("did NOT recover"),
         QStringLiteral("%1 ms (the same site, no hang)").arg(plain, 0, 'f', 0),
         QStringLiteral("<= reference + 1000 ms"), recovered && recovery <= plain + 1000},
        {QStringLiteral("processor on the preview page after the recovery, 5 s"),
         QStringLiteral("%1 % of a core").arg(ownShare, 0, 'f', 2),
         QStringLiteral("browser's processes %1 % of a core").arg(helpersShare, 0, 'f', 2),
         QStringLiteral("< 2 % each"), recovered && ownShare < 2 && helpersShare < 2},
    };
}

// SPDX-License-Identifier: MIT
#include "bench/pagework.h"

#include "bench/statistics.h"
#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "platform/screen/screencopy.h"
#include "tools/driver/components.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include <vector>

Row captureTime()
{
    // The capture's copy of the browser's area against a bare read of the same rectangle.
    const QRect area(ui::Image1(frmPreview)->mapToGlobal(QPoint(0, 0)),
                     ui::Image1(frmPreview)->size());
    QScreen *screen = QGuiApplication::primaryScreen();
    QPixmap picture;
    std::vector<double> capture, bare;
    const auto timed = [](const auto &read) {
        QElapsedTimer clock;
        clock.start();
        read();
        return clock.nsecsElapsed() / 1e6;
    };
    for (int round = 0; round < 40; ++round) {
        // Each first in turn: the read that follows another finds the server's and the
        // processor's caches warm.
        const auto copy = [&] {
            capture.push_back(timed([&] { copyScreen(area, picture, nullptr); }));
        };
        const auto read = [&] {
            bare.push_back(timed(
                [&] { screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()); }));
        };
        if (round % 2) {
            read();
            copy();
        } else {
            copy();
            read();
        }
    }
    const double ratio = median(capture) / median(bare);
    return {
        QStringLiteral("capture of %1x%2 into the picture").arg(area.width()).arg(area.height()),
        runs(capture, 2, QStringLiteral(" ms")),
        runs(bare, 2, QStringLiteral(" ms (bare grabWindow)")),
        QStringLiteral("%1 (<= 1.0)").arg(ratio, 0, 'f', 2), ratio <= 1.0};
}

Row addressRuleTime()
{
    // The rule as the address box applies it to a pasted megabyte: urlChange reads the box,
    // applies the rule and sets Continue.
    const QString megabyte = QStringLiteral("http://") + QString(1 << 20, QLatin1Char('a'));
    ui::url(frmMain)->setText(megabyte);
    std::vector<double> times;
    for (int run = 0; run < 101; ++run) {
        QElapsedTimer clock;
        clock.start();
        frmMain->urlChange();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    const bool enabled = ui::btnNext(frmMain)->isEnabled();
    ui::url(frmMain)->setText(TfrmMain::DefaultAddress);
    return {QStringLiteral("address rule on a pasted megabyte"),
            runs(times, 4, QStringLiteral(" ms")),
            enabled ? QStringLiteral("Continue enabled") : QStringLiteral("Continue NOT enabled"),
            QStringLiteral("< 1 ms"), enabled && median(times) < 1};
}

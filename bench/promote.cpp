// SPDX-License-Identifier: MIT
#include "bench/promote.h"

#include "bench/card.h"
#include "bench/statistics.h"
#include "bench/testpicture.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "platform/card/cardview.h"
#include "tools/driver/components.h"
#include "tools/driver/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>

#include <memory>

namespace {

void capture(QColor colour)
{
    QPainter painter(&ui::Image1(frmPreview)->picture());
    painter.drawPixmap(0, 0, testPicture(colour));
    painter.end();
    ui::Image1(frmPreview)->pictureChanged();
}

// What the screen shows where the card's view is, after Promote.
enum class Shown { Card, PreviousPage, Black, Other };

Shown classify(const QImage &view, QColor colour)
{
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 48 && std::abs(a.green() - b.green()) < 48 &&
               std::abs(a.blue() - b.blue()) < 48;
    };
    // The preview shows the picture over the whole view, its top-left corner in the capture's
    // colour; the card never reaches the view's corners, which stay white.
    const QColor corner = view.pixelColor(8, 8);
    if (near(corner, colour))
        return Shown::PreviousPage;
    bool black = true, card = false;
    for (int y = 4; y < view.height(); y += 8)
        for (int x = 4; x < view.width(); x += 8) {
            const QColor pixel = view.pixelColor(x, y);
            black &= pixel.value() < 16;
            card |= near(pixel, colour) || near(pixel, Qt::darkGreen);
        }
    if (black)
        return Shown::Black;
    return near(corner, Qt::white) && card ? Shown::Card : Shown::Other;
}

struct PromoteFigures
{
    std::vector<double> firstFrameMs;
    int stale = 0; // runs whose screen did not show the card by the target time
};

// Promote, then the screen read where the card's view is until it shows the card: right after
// each frame the view swaps, the only moment the card can first appear, and after each turn
// of the event loop. Read only between turns, the screen was read after whatever else the
// turn handled (the page's paint) and the card seen later than it was shown.
PromoteFigures promoteToScreen(double targetMs)
{
    PromoteFigures figures;
    // Bright colours only, none near black, white or the picture's dark green.
    const QColor colours[] = {Qt::blue,
                              Qt::magenta,
                              Qt::cyan,
                              Qt::yellow,
                              Qt::red,
                              QColor(255, 128, 0),
                              Qt::darkBlue,
                              QColor(0, 160, 255),
                              QColor(255, 0, 128)};
    QScreen *screen = QGuiApplication::primaryScreen();
    for (const QColor &colour : colours) {
        capture(colour);
        runEventLoop(300); // the preview shows the new picture
        // The card's view stands where the preview's picture does, the same size; the view
        // has its size only once its page was first shown.
        const QRect view(ui::Image1(frmPreview)->mapToGlobal(QPoint(0, 0)),
                         ui::Image1(frmPreview)->size());
        QElapsedTimer clock;
        double first = -1;
        bool checked = false;
        const auto look = [&] {
            const QImage shown =
                screen->grabWindow(0, view.x(), view.y(), view.width(), view.height()).toImage();
            const double ms = clock.nsecsElapsed() / 1e6;
            const Shown what = classify(shown, colour);
            if (first < 0 && what == Shown::Card)
                first = ms;
            if (!checked && ms >= targetMs) {
                checked = true;
                figures.stale += what != Shown::Card || first < 0 || first > targetMs;
            }
        };
        QObject watch;
        QObject::connect(cardView(), &CardView::frameSwapped, &watch, [&] {
            if (first < 0)
                look();
        });
        clock.start();
        ui::press(ui::btnNext(frmPreview));
        while (clock.elapsed() < 5000 && (first < 0 || !checked)) {
            QCoreApplication::processEvents();
            look();
        }
        figures.firstFrameMs.push_back(first < 0 ? 5000 : first);
        back();
    }
    return figures;
}

} // namespace

std::vector<Row> promoteRows()
{
    // One frame of a 60 Hz screen when the machine is quiet, two beside busy processes.
    constexpr double QuietTargetMs = 17, BusyTargetMs = 34;
    const PromoteFigures quiet = promoteToScreen(QuietTargetMs);
    // Two processes that only spin, bounded in time should the benchmark die.
    std::vector<std::unique_ptr<QProcess>> busy;
    for (int i = 0; i < 2; ++i) {
        busy.push_back(std::make_unique<QProcess>());
        busy.back()->start(QStringLiteral("timeout"), {"120", "sh", "-c", "while :; do :; done"});
    }
    const PromoteFigures loaded = promoteToScreen(BusyTargetMs);
    for (auto &process : busy) {
        process->terminate();
        process->waitForFinished(5000);
    }
    const auto row = [](const QString &figure, const PromoteFigures &figures, double target) {
        const double ms = median(figures.firstFrameMs);
        return Row{figure, runs(figures.firstFrameMs, 1, QStringLiteral(" ms")),
                   QStringLiteral("%1 of %2 not the card %3 ms after")
                       .arg(figures.stale)
                       .arg(figures.firstFrameMs.size())
                       .arg(target),
                   QStringLiteral("<= %1 ms, none stale").arg(target),
                   ms <= target && figures.stale == 0};
    };
    return {row(QStringLiteral("Promote to the card on the screen"), quiet, QuietTargetMs),
            row(QStringLiteral("the same, two busy processes"), loaded, BusyTargetMs)};
}

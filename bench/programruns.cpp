// SPDX-License-Identifier: MIT
// The whole program as a process on a virtual desktop, driven from outside as a user would,
// against a bare program that only shows a browser.
#include "bench/programruns.h"

#include "bench/processes.h"
#include "bench/statistics.h"
#include "tools/desktop/desktop.h"
#include "tools/desktop/usersteps.h"
#include "tools/driver/pages.h"
#include "tools/driver/testserver.h"
#include "tools/driver/wait.h"

#include <QElapsedTimer>
#include <QHash>

#include <utility>

namespace {

constexpr int StartupRounds = 9; // of each program, alternately
constexpr int SiteRounds = 3;    // of each program, alternately

const QString SiteTitle = QStringLiteral("moving");

// A site that never stops moving: a CSS animation that runs forever.
QByteArray movingSite()
{
    return QByteArrayLiteral(
        "<!DOCTYPE html><html><head><title>moving</title><style>"
        "html,body{margin:0;height:100%;background:#2050a0;overflow:hidden}"
        "@keyframes spin{from{transform:rotate(0deg)}to{transform:rotate(360deg)}}"
        "div{position:absolute;left:260px;top:120px;width:200px;height:200px;"
        "background:#e02020;animation:spin 2s linear infinite}"
        "</style></head><body><div></div></body></html>");
}

// Processor seconds of a run's main process and of the browser engine's processes.
double runSeconds(const TornivoProcess &run, qint64 pid)
{
    double seconds = processes::cpuSeconds(pid);
    for (qint64 helper : run.browserProcesses())
        seconds += processes::cpuSeconds(helper);
    return seconds;
}

// % of a core over a few seconds, the window showing the moving site.
double movingShare(const TornivoProcess &run, qint64 pid)
{
    runEventLoop(2000); // loaded and settled
    const double before = runSeconds(run, pid);
    QElapsedTimer clock;
    clock.start();
    runEventLoop(5000);
    return (runSeconds(run, pid) - before) / (clock.nsecsElapsed() / 1e9) * 100;
}

struct WholeRun
{
    double share = -1;   // % of a core, main process and helpers, address page moving
    qint64 peakKiB = -1; // after the whole run
};

// The address page showing the moving site, then on through the capture, the spinning card
// and the farewell page to the end; by the program given, in the environment given.
WholeRun wholeRun(const VirtualDesktop &desktop, const QUrl &site, bool toTheEnd,
                  const QString &program = QString(),
                  const QProcessEnvironment &environment = QProcessEnvironment())
{
    WholeRun result;
    TornivoProcess tornivo(desktop, environment, program);
    const qint64 pid = tornivo.process().processId();
    const QString main = desktop.waitForWindow(pages::caption(Page::Address));
    if (main.isEmpty())
        return result;
    QString preview = usersteps::load(desktop, main, site);
    if (preview.isEmpty())
        return result;
    // The address page again, showing the site.
    desktop.clickBack(preview, Page::Preview);
    if (!waitFor([&] { return desktop.isWindowVisible(pages::caption(Page::Address)); }, 10000))
        return result;
    result.share = movingShare(tornivo, pid);
    if (!toTheEnd)
        return result;

    preview = usersteps::load(desktop, main, site);
    const QString scene = preview.isEmpty() ? QString() : usersteps::promote(desktop, preview);
    const QString farewell = scene.isEmpty() ? QString() : usersteps::finish(desktop, scene);
    if (farewell.isEmpty())
        return result;
    result.peakKiB = processes::peakMemoryKiB(pid);
    desktop.clickForward(farewell, Page::Farewell); // Exit
    tornivo.finished(10000);
    return result;
}

// % of a core, the program and its helpers, while the card spins with the site behind it.
double spinningShare(const VirtualDesktop &desktop, const QUrl &site)
{
    TornivoProcess tornivo(desktop);
    const qint64 pid = tornivo.process().processId();
    const QString main = desktop.waitForWindow(pages::caption(Page::Address));
    const QString preview = main.isEmpty() ? QString() : usersteps::load(desktop, main, site);
    if (preview.isEmpty() || usersteps::promote(desktop, preview).isEmpty())
        return -1;
    runEventLoop(2000); // the site settled behind, the card spinning
    const double before = runSeconds(tornivo, pid);
    QElapsedTimer clock;
    clock.start();
    runEventLoop(5000);
    return (runSeconds(tornivo, pid) - before) / (clock.nsecsElapsed() / 1e9) * 100;
}

std::vector<Row> spinningRows(const VirtualDesktop &desktop, const QUrl &moving, const QUrl &blank)
{
    std::vector<double> behindMoving, behindBlank;
    for (int round = 0; round < SiteRounds; ++round) { // alternately
        const double share = spinningShare(desktop, moving);
        if (share >= 0)
            behindMoving.push_back(share);
        const double reference = spinningShare(desktop, blank);
        if (reference >= 0)
            behindBlank.push_back(reference);
    }
    const double ratio = median(behindMoving) / median(behindBlank);
    return {{QStringLiteral("processor, card spinning, moving site behind, with helpers"),
             runs(behindMoving, 1, QStringLiteral(" % of a core")),
             runs(behindBlank, 1, QStringLiteral(" % (blank page behind)")),
             ratioText(median(behindMoving), median(behindBlank), "<= 1.05"),
             !behindMoving.empty() && ratio > 0 && ratio <= 1.05}};
}

// What each part adds to the program's peak: the whole run again with the part switched off,
// by the benchmark's own build of the program (bench/tornivo_parts.cpp), or by an engine flag
// the program passes on.
std::vector<Row> memoryPartRows(const VirtualDesktop &desktop, const QUrl &site, double wholePeak,
                                double barePeak)
{
    struct Part
    {
        const char *name;
        QProcessEnvironment environment;
    };
    const auto environment = [](const char *name, const char *value) {
        QProcessEnvironment result;
        result.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        return result;
    };
    const Part parts[] = {
        {"nothing (the benchmark's build)", {}},
        {"the pages' hidden OpenGL children", environment("TORNIVO_BENCH_WITHOUT", "page-opengl")},
        {"the registered page font", environment("TORNIVO_BENCH_WITHOUT", "page-font")},
        {"the card's context", environment("TORNIVO_BENCH_WITHOUT", "card")},
        {"the caret's blink", environment("TORNIVO_BENCH_WITHOUT", "caret-blink")},
        {"the site's accessibility",
         environment("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-renderer-accessibility")},
        {"nothing, but malloc trimmed as each page is left",
         environment("TORNIVO_BENCH_TRIM", "1")},
    };
    std::vector<Row> rows;
    for (const Part &part : parts) {
        const WholeRun run =
            wholeRun(desktop, site, true, QStringLiteral(TORNIVO_PARTS_PROGRAM), part.environment);
        const double peak = run.peakKiB > 0 ? run.peakKiB / 1024.0 : -1;
        rows.push_back({QStringLiteral("  peak, switched off: %1").arg(QLatin1String(part.name)),
                        peak > 0 ? QStringLiteral("%1 MiB").arg(peak, 0, 'f', 1)
                                 : QStringLiteral("not measured"),
                        QStringLiteral("the part: %1 MiB, above the bare browser %2 MiB")
                            .arg(wholePeak - peak, 0, 'f', 1)
                            .arg(peak - barePeak, 0, 'f', 1),
                        QStringLiteral("one run"), false});
    }
    return rows;
}

Row peakRow(const std::vector<double> &ownPeak, const std::vector<double> &barePeak)
{
    return {QStringLiteral("peak memory after a whole run"),
            runs(ownPeak, 1, QStringLiteral(" MiB")),
            runs(barePeak, 1, QStringLiteral(" MiB (bare browser)")),
            ratioText(median(ownPeak), median(barePeak), "<= 1.05"),
            !ownPeak.empty() && median(ownPeak) / median(barePeak) <= 1.05};
}

struct BareRun
{
    double share = -1;
    qint64 peakKiB = -1;
};

BareRun bareRun(const VirtualDesktop &desktop, const QUrl &site)
{
    BareRun result;
    TornivoProcess bare(desktop, {}, QStringLiteral(BARE_BROWSER_PROGRAM), {site.toString()});
    if (!waitFor([&] { return desktop.isWindowVisible(SiteTitle); }, 30000))
        return result;
    result.share = movingShare(bare, bare.process().processId());
    result.peakKiB = processes::peakMemoryKiB(bare.process().processId());
    return result;
}

// Milliseconds from starting a program to its first window on the screen, and what it said
// on its way there.
double startupMs(const VirtualDesktop &desktop, const QString &program, QByteArray *output)
{
    processes::FirstMapWatcher watcher(desktop.display());
    QProcessEnvironment logging;
    logging.insert(QStringLiteral("QT_LOGGING_RULES"),
                   QStringLiteral("tornivo.startup.debug=true"));
    watcher.start();
    double ms = -1;
    {
        TornivoProcess run(desktop, logging, program);
        ms = watcher.waitMs(60000);
        runEventLoop(100); // the last phase's line
        if (output)
            *output = run.process().readAll();
    }
    runEventLoop(300); // this run's windows gone before the next is timed
    return ms;
}

// Milliseconds from starting a program with a site's address to that site's document
// complete: tornivo has Continue pressed as soon as its page is there, and captures a second
// after the document completes (Timer1), which is taken off; the bare browser loads the
// address at once and shows the site's title.
double firstSiteMs(const VirtualDesktop &desktop, const QString &program, const QUrl &site)
{
    QElapsedTimer clock;
    clock.start();
    TornivoProcess run(desktop, {}, program, {site.toString()});
    if (program == QStringLiteral(BARE_BROWSER_PROGRAM)) {
        if (!waitFor([&] { return desktop.isWindowVisible(SiteTitle); }, 60000))
            return -1;
        return double(clock.elapsed());
    }
    const QString main = desktop.waitForWindow(pages::caption(Page::Address), 60000);
    if (main.isEmpty())
        return -1;
    desktop.clickForward(main, Page::Address);
    if (!waitFor([&] { return !desktop.isWindowVisible(pages::caption(Page::Address)); }, 60000))
        return -1;
    return double(clock.elapsed()) - 1000;
}

// The phases' lines of every run: "phase NAME MS", medians in the order they came.
QString phaseBreakdown(const std::vector<QByteArray> &outputs)
{
    QStringList order;
    QHash<QString, std::vector<double>> phases;
    for (const QByteArray &output : outputs)
        for (const QByteArray &line : output.split('\n')) {
            const int at = line.indexOf("phase ");
            const int last = line.lastIndexOf(' ');
            if (at < 0 || last <= at + 6)
                continue;
            const QString name = QString::fromUtf8(line.mid(at + 6, last - at - 6));
            if (!phases.contains(name))
                order << name;
            phases[name].push_back(line.mid(last + 1).toDouble());
        }
    QStringList parts;
    for (const QString &name : order)
        parts << QStringLiteral("%1 %2").arg(name).arg(median(phases[name]), 0, 'f', 1);
    return parts.join(QStringLiteral(", "));
}

QString startupPhaseMedians;

} // namespace

std::vector<Row> programRows()
{
    VirtualDesktop desktop;
    if (!desktop.isReady())
        return {
            {QStringLiteral("whole program"), QStringLiteral("no virtual desktop"), {}, {}, false}};
    TestServer server;
    server.serve(QStringLiteral("/"), movingSite());
    server.serve(QStringLiteral("/blank"), "<!DOCTYPE html><html><body></body></html>");
    const QUrl site = server.url(QStringLiteral("/"));

    std::vector<double> own, bare, ownPeak, barePeak;
    for (int round = 0; round < SiteRounds; ++round) { // alternately, so drift weighs on both
        const WholeRun run = wholeRun(desktop, site, round == 0);
        if (run.share >= 0)
            own.push_back(run.share);
        if (run.peakKiB > 0)
            ownPeak.push_back(run.peakKiB / 1024.0);
        const BareRun reference = bareRun(desktop, site);
        if (reference.share >= 0)
            bare.push_back(reference.share);
        if (reference.peakKiB > 0)
            barePeak.push_back(reference.peakKiB / 1024.0);
    }

    std::vector<double> ownStart, bareStart;
    std::vector<QByteArray> outputs;
    for (int round = 0; round < StartupRounds; ++round) {
        QByteArray output;
        ownStart.push_back(startupMs(desktop, QStringLiteral(TORNIVO_PROGRAM), &output));
        outputs.push_back(output);
        bareStart.push_back(startupMs(desktop, QStringLiteral(BARE_BROWSER_PROGRAM), nullptr));
    }
    startupPhaseMedians = phaseBreakdown(outputs);
    std::vector<double> ownSite, bareSite;
    for (int round = 0; round < StartupRounds; ++round) {
        for (const auto &[program, times] :
             {std::pair{QStringLiteral(TORNIVO_PROGRAM), &ownSite},
              std::pair{QStringLiteral(BARE_BROWSER_PROGRAM), &bareSite}}) {
            if (const double ms = firstSiteMs(desktop, program, site); ms > 0)
                times->push_back(ms);
            runEventLoop(300); // this run's windows gone before the next is timed
        }
    }

    const double cpuRatio = median(own) / median(bare);
    const double startRatio = median(ownStart) / median(bareStart);
    std::vector<Row> rows = {
        {QStringLiteral("processor, address page on a moving site, with helpers"),
         runs(own, 1, QStringLiteral(" % of a core")),
         runs(bare, 1, QStringLiteral(" % (bare browser)")),
         ratioText(median(own), median(bare), "<= 1.1"), !own.empty() && cpuRatio <= 1.1},
        {QStringLiteral("start-up to the first window shown"),
         runs(ownStart, 0, QStringLiteral(" ms")),
         runs(bareStart, 0, QStringLiteral(" ms (bare browser)")),
         ratioText(median(ownStart), median(bareStart), "<= 0.7"),
         startRatio > 0 && startRatio <= 0.7},
        {QStringLiteral("start-up to the first site loaded (address given, Continue at once)"),
         runs(ownSite, 0, QStringLiteral(" ms")),
         runs(bareSite, 0, QStringLiteral(" ms (bare browser)")),
         ratioText(median(ownSite), median(bareSite), "<= 1.25, as when first measured"),
         median(ownSite) > 0 && median(ownSite) / median(bareSite) <= 1.25},
        peakRow(ownPeak, barePeak),
    };
    for (const Row &row : memoryPartRows(desktop, site, median(ownPeak), median(barePeak)))
        rows.push_back(row);
    for (const Row &row : spinningRows(desktop, site, server.url(QStringLiteral("/blank"))))
        rows.push_back(row);
    return rows;
}

std::vector<Row> memoryRows()
{
    VirtualDesktop desktop;
    if (!desktop.isReady())
        return {};
    TestServer server;
    server.serve(QStringLiteral("/"), movingSite());
    const QUrl site = server.url(QStringLiteral("/"));
    const WholeRun run = wholeRun(desktop, site, true);
    const BareRun reference = bareRun(desktop, site);
    std::vector<double> ownPeak, barePeak;
    if (run.peakKiB > 0)
        ownPeak.push_back(run.peakKiB / 1024.0);
    if (reference.peakKiB > 0)
        barePeak.push_back(reference.peakKiB / 1024.0);
    std::vector<Row> rows = {peakRow(ownPeak, barePeak)};
    for (const Row &row : memoryPartRows(desktop, site, median(ownPeak), median(barePeak)))
        rows.push_back(row);
    return rows;
}

QString startupPhases()
{
    return startupPhaseMedians;
}

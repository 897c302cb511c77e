// SPDX-License-Identifier: MIT
// A guided tour: runs the real start-up and pages against a small built-in site, takes a
// picture of every page on the way, and ends. Usage: tornivo_tour [folder]
#include "app/startup.h"
#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/form_3d/form_3d.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "pages/theend/theend.h"
#include "platform/card/cardview.h"
#include "shell/application.h"
#include "tools/driver/components.h"
#include "tools/driver/testserver.h"
#include "tools/driver/wait.h"

#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <cstdio>

namespace {

const char *const Site = R"(<!DOCTYPE html>
<html lang="ru"><head><meta charset="utf-8"><title>Пекарня «Колобок»</title><style>
body{margin:0;font-family:sans-serif;background:#fdf6e3;color:#3b2f1e}
header{background:#c0392b;color:#fff;padding:18px 28px}
header h1{margin:0;font-size:30px} header p{margin:4px 0 0}
nav{background:#e67e22;padding:8px 28px} nav a{color:#fff;margin-right:18px;font-weight:bold}
main{display:flex;gap:18px;padding:18px 28px}
.card{flex:1;background:#fff;border:1px solid #e0d3b8;border-radius:8px;padding:12px}
.card h2{margin:0 0 6px;font-size:18px;color:#c0392b}
.bun{width:70px;height:70px;border-radius:50%;background:radial-gradient(#f6c26b,#d9822b);margin:6px auto}
footer{padding:6px 28px;color:#8a7a5a;font-size:13px}
</style></head><body>
<header><h1>Пекарня «Колобок»</h1><p>Свежий хлеб каждое утро с 1998 года</p></header>
<nav><a href="#">Главная</a><a href="#">Хлеб</a><a href="#">Пироги</a><a href="#">Контакты</a></nav>
<main>
<div class="card"><h2>Бородинский</h2><div class="bun"></div>Ржаной, с кориандром.</div>
<div class="card"><h2>Калач</h2><div class="bun"></div>Пшеничный, на закваске.</div>
<div class="card"><h2>Пирожки</h2><div class="bun"></div>С капустой, с яблоком, с вишней.</div>
</main>
<footer>ул. Печная, 7 · открыто 7:00–20:00</footer>
</body></html>)";

// A picture of one colour, or none: no page looks like that.
bool isBlank(const QImage &image)
{
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// Saves what the screen shows of a page as <number>-<what>.png, what being the page's role
// unless named; false, with the reason on the error output, when the screen gave nothing
// (Wayland lets no program read it) or the file could not be written.
bool picture(const QString &folder, int number, Page page, const char *what = nullptr)
{
    const QString name =
        QStringLiteral("%1-%2").arg(number).arg(QLatin1String(what ? what : pages::role(page)));
    runEventLoop(300); // let the last paint reach the screen
    const QRect frame = ui::page(page)->frameGeometry();
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
        0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (isBlank(shot.toImage())) {
        std::fprintf(stderr, "tornivo tour: the screen gave no picture of %s\n", qPrintable(name));
        return false;
    }
    if (!shot.save(path)) {
        std::fprintf(stderr, "tornivo tour: could not save %s\n", qPrintable(path));
        return false;
    }
    std::printf("  %s\n", qPrintable(path));
    return true;
}

// Waits until the card's view has put a frame of its own on the screen.
bool cardShown()
{
    CardView *view = ui::GLSceneViewer1(frm3D);
    bool swapped = false;
    const QMetaObject::Connection counting =
        QObject::connect(view, &CardView::frameSwapped, view, [&swapped] { swapped = true; });
    const bool shown = waitFor([&swapped] { return swapped; }, DueWaitMs);
    QObject::disconnect(counting);
    return shown;
}

int tour(const QString &folder)
{
    TestServer site;
    site.serve(QStringLiteral("/"), QByteArray(Site));

    createForms();
    frmMain->move(Application::centredOnDesktop(frmMain->outerSize()));
    frmMain->show();
    if (!ui::waitForPage(frmMain, DueWaitMs))
        return 1;

    // The address page: the built-in site typed in and loaded.
    ui::typeAddress(site.url(QStringLiteral("/")));
    if (!ui::press(ui::btnNext(frmMain)) ||
        !waitFor([] { return ui::Timer1(frmMain)->enabled(); }, DueWaitMs))
        return 1;
    if (!picture(folder, 1, Page::Address))
        return 1;

    if (!ui::waitForPage(frmPreview, DueWaitMs))
        return 1;
    if (!picture(folder, 2, Page::Preview))
        return 1;

    if (!ui::press(ui::btnNext(frmPreview)))
        return 1;
    frm3D->spinSpeed = 0; // hold the card still for its picture at rest
    if (!cardShown()) {
        std::fprintf(stderr, "tornivo tour: the card drew no frame on the screen\n");
        return 1;
    }
    if (!picture(folder, 3, Page::Scene, "card-at-rest"))
        return 1;

    for (int tick = 0; tick < 100; ++tick) // a hundred seconds of spin-up
        frm3D->Timer1Timer();
    runEventLoop(1500);
    if (!picture(folder, 4, Page::Scene, "card-spinning"))
        return 1;

    if (!ui::press(ui::btnNext(frm3D)) || !ui::waitForPage(frmTheEnd, DueWaitMs) ||
        !picture(folder, 5, Page::Farewell))
        return 1;
    ui::press(ui::btnNext(frmTheEnd));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    Program program(argc, argv);

    QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (folder.isEmpty()) {
        QTemporaryDir made(QDir::temp().filePath(QStringLiteral("tornivo-tour-XXXXXX")));
        made.setAutoRemove(false);
        folder = made.path();
    }
    QDir().mkpath(folder);
    std::printf("tornivo tour: pictures of every page in %s\n", qPrintable(folder));
    const int result = tour(folder);
    destroyForms();
    if (result != 0)
        std::fprintf(stderr, "tornivo tour: stopped, not every picture was taken\n");
    return result;
}

// SPDX-License-Identifier: MIT
// What a window manager may do to a page besides moving it, from its window menu, a key or a
// task bar: maximize, full screen, shade, iconify. Each page keeps its size and place through
// every one, and the next page opens there.
#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/form_3d/form_3d.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "pages/theend/theend.h"
#include "platform/screen/x11.h"
#include "shell/application.h"
#include "shell/handoff.h"
#include "tests/support/testmain.h"
#include "tools/driver/pages.h"

#include <QProcess>

// Longer than a window manager takes to animate a window back from its icon (openbox: 150 ms).
constexpr int RestoreAnimationMs = 500;

class WindowStatesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { destroyForms(); }
    void pageKeepsSizeAndPlace_data();
    void pageKeepsSizeAndPlace();

private:
    static QString tool(const QString &program, const QStringList &arguments);
    // Asks the window manager to add or remove a state of the page, as a pager does.
    static void askState(const QWidget *page, const QString &change);
    // Waits until the window manager has carried out every request made so far: it takes
    // them in turn, and the last one is seen once done.
    static bool windowManagerCaughtUp(const QWidget *page);
    // Hands off from the page last shown to this one, and checks that it comes on the screen
    // where that one stood.
    void bringUp(PageWindow *page);

    PageWindow *m_shown = nullptr;
};

void WindowStatesTest::initTestCase()
{
    if (tool(QStringLiteral("wmctrl"), {"-m"}).isEmpty())
        QSKIP("No window manager here to carry out a state request");
    createForms();
    frmMain->move(Application::centredOnDesktop(frmMain->outerSize()));
    frmMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmMain, DueMs));
    QTRY_VERIFY_WITH_TIMEOUT(isViewable(frmMain), DueMs);
    // Once the window manager has framed it, the page fits its client area to the frame.
    QTRY_COMPARE_WITH_TIMEOUT(deviceClientSize(frmMain).value_or(QSize()) +
                                  deviceFrame(frmMain).value_or(QSize()),
                              frmMain->outerSize(), DueMs);
    m_shown = frmMain;
}

QString WindowStatesTest::tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(DueMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void WindowStatesTest::askState(const QWidget *page, const QString &change)
{
    tool(QStringLiteral("wmctrl"), {"-i", "-r", QString::number(page->winId()), "-b", change});
}

bool WindowStatesTest::windowManagerCaughtUp(const QWidget *page)
{
    // A state no window manager changes by itself, as fluxbox does "above" with full screen.
    askState(page, QStringLiteral("add,skip_taskbar"));
    const bool caughtUp = QTest::qWaitFor(
        [page] {
            return tool(QStringLiteral("xprop"),
                        {"-id", QString::number(page->winId()), "_NET_WM_STATE"})
                .contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR"));
        },
        DueMs);
    askState(page, QStringLiteral("remove,skip_taskbar"));
    return caughtUp;
}

void WindowStatesTest::bringUp(PageWindow *page)
{
    const std::optional<QPoint> place = deviceClientOrigin(m_shown);
    QVERIFY(place);
    if (page != m_shown)
        pageHandOff(m_shown, page);
    m_shown = page;
    const auto at = [page] {
        const QPoint origin = deviceClientOrigin(page).value_or(QPoint());
        return QStringLiteral("at %1, %2").arg(origin.x()).arg(origin.y());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(
        isViewable(page) && deviceClientOrigin(page) == place,
        qPrintable(at() + QStringLiteral(" instead of %1, %2").arg(place->x()).arg(place->y())),
        DueMs);
}

void WindowStatesTest::pageKeepsSizeAndPlace_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("request");
    for (const pages::Entry &page : pages::all())
        for (const char *request :
             {"maximize", "maximize vertically", "full screen", "shade", "iconify"})
            QTest::addRow("%s, %s", page.role, request)
                << page.page << QString::fromLatin1(request);
}

void WindowStatesTest::pageKeepsSizeAndPlace()
{
    QFETCH(Page, page);
    QFETCH(QString, request);
    PageWindow *target = pages::entry(page).window();
    bringUp(target);
    if (QTest::currentTestFailed())
        return;
    const QPoint place = deviceClientOrigin(target).value_or(QPoint());
    const std::optional<QSize> size = deviceClientSize(target);
    QVERIFY(size);

    if (request == QLatin1String("maximize")) {
        askState(target, QStringLiteral("add,maximized_vert,maximized_horz"));
    } else if (request == QLatin1String("maximize vertically")) {
        askState(target, QStringLiteral("add,maximized_vert"));
    } else if (request == QLatin1String("full screen")) {
        askState(target, QStringLiteral("add,fullscreen"));
    } else if (request == QLatin1String("shade")) {
        askState(target, QStringLiteral("add,shaded"));
        QVERIFY(windowManagerCaughtUp(target));
        askState(target, QStringLiteral("remove,shaded"));
    } else if (request == QLatin1String("iconify")) {
        tool(QStringLiteral("xdotool"), {"windowminimize", QString::number(target->winId())});
        QVERIFY(windowManagerCaughtUp(target));
        // Some (icewm) iconify no window that offers no minimize box, as the pages do.
        if (isViewable(target))
            QSKIP("This window manager iconifies no page");
        tool(QStringLiteral("wmctrl"), {"-i", "-a", QString::number(target->winId())});
    }
    QVERIFY(windowManagerCaughtUp(target));

    const auto kept = [&] {
        return isViewable(target) && !isStretchedByWindowManager(target) &&
               deviceClientSize(target) == size && deviceClientOrigin(target) == place;
    };
    const auto stands = [&] {
        return QStringLiteral("%1 x %2 at %3, %4 (was %5 x %6 at %7, %8)")
            .arg(deviceClientSize(target).value_or(QSize()).width())
            .arg(deviceClientSize(target).value_or(QSize()).height())
            .arg(deviceClientOrigin(target).value_or(QPoint()).x())
            .arg(deviceClientOrigin(target).value_or(QPoint()).y())
            .arg(size->width())
            .arg(size->height())
            .arg(place.x())
            .arg(place.y());
    };
    // Not QTRY_VERIFY: it takes a condition that turns false between two of its looks for one
    // that never held.
    QVERIFY2(QTest::qWaitFor(kept, DueMs), qPrintable(stands()));
    if (request == QLatin1String("iconify")) {
        // openbox animates a page back from its icon: the page stands at its place as it is
        // shown again, its frame is moved about for 150 ms, and then it stands there once more.
        QTest::qWait(RestoreAnimationMs);
        QVERIFY2(QTest::qWaitFor(kept, DueMs), qPrintable(stands()));
    }

    // The next page opens where this one stands.
    bringUp(pages::all()[(size_t(page) + 1) % pages::all().size()].window());
}

TORNIVO_TEST_MAIN(WindowStatesTest)
#include "tst_windowstates.moc"

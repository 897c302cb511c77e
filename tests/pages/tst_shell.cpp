// SPDX-License-Identifier: MIT
// The application shell: placement, the error box, the page hand-off and the common frame.
#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/form_3d/form_3d.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "pages/theend/theend.h"
#include "platform/failure/failure.h"
#include "shell/handoff.h"
#include "tests/support/pagerow.h"
#include "tests/support/testmain.h"
#include "tools/driver/components.h"
#include "tools/driver/pagelayout.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

// Checks the parts common to the application's pages: placing a window on the desktop, the box
// shown for an escaped error, passing from one page to the next, and the look and layout of the
// page windows. Slots ending in _data fill the rows that the slot of the same name fetches and
// runs once for each row. The pages are built once before the first test and destroyed after the
// last, so the tests share them, and a test that shows one of them hides it again before it ends.
// The scaling test works on a page of its own, because changing a shared page's layout would upset
// the exact geometries checked elsewhere.
class ShellTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { createForms(); }
    void cleanupTestCase() { destroyForms(); }

    void desktopCentre_data();
    void desktopCentre();
    void errorBoxText_data();
    void errorBoxText();
    void errorBoxShowsEscapedErrorAndLoopGoesOn();
    void qtsOwnTextsAreRussian();
    void handOffShowsTargetBeforeHidingLeavingPage();
    void handOffFromHiddenPageUsesItsLastPosition();
    void commonFrame_data();
    void commonFrame();
    void buttons_data();
    void buttons();
    void focusOrder();
    void scalingKeepsProportions();
    void layoutsReadAsThePagesStand_data();
    void layoutsReadAsThePagesStand();
};

// Expected corners are for a window of 740 x 550: half of what the desktop leaves over on each
// axis, and never below 0. On 1280 x 1024 that is (1280 - 740) / 2 = 270 and (1024 - 550) / 2 =
// 237.
void ShellTest::desktopCentre_data()
{
    QTest::addColumn<QSize>("desktop");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("1280 x 1024") << QSize(1280, 1024) << QPoint(270, 237);
    // The remainders are 285 and 219, whose halves 142.5 and 109.5 lose their fraction.
    QTest::newRow("odd remainders truncate") << QSize(1025, 769) << QPoint(142, 109);
    // The desktop counts as one area, so the window spans x 910 to 1650 and straddles the border
    // between two equal monitors at 1280.
    QTest::newRow("two monitors side by side") << QSize(2560, 1024) << QPoint(910, 237);
    // Half of 640 - 740 would be -50; the corner stays at 0 so that the window's left edge remains
    // on the desktop.
    QTest::newRow("narrower than the window") << QSize(640, 1024) << QPoint(0, 237);
    QTest::newRow("lower than the window") << QSize(1280, 480) << QPoint(270, 0);
    // The remainders are -1 and 1. Both must give 0, so rounding down to -1 would fail here.
    QTest::newRow("one pixel too narrow") << QSize(739, 551) << QPoint(0, 0);
}

void ShellTest::desktopCentre()
{
    QFETCH(QSize, desktop);
    QFETCH(QPoint, topLeft);
    QCOMPARE(Application::desktopCentre(desktop, QSize(740, 550)), topLeft);
}

// A full stop is added when the last character's code is above that of the full stop itself
// (0x2E), not when the text lacks end punctuation. Hence "!" (0x21) and "," (0x2C) stay bare,
// while "/" (0x2F), digits, and Latin and Cyrillic letters get one.
void ShellTest::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("letter") << "Not enough timers available"
                            << "Not enough timers available.";
    QTest::newRow("full stop kept") << "Done."
                                    << "Done.";
    QTest::newRow("comma is below the full stop") << "a,"
                                                  << "a,";
    QTest::newRow("exclamation is below") << "Oops!"
                                          << "Oops!";
    QTest::newRow("slash is above") << "a/"
                                    << "a/.";
    QTest::newRow("digit is above") << "code 5"
                                    << "code 5.";
    QTest::newRow("Cyrillic") << QStringLiteral("Ошибка") << QStringLiteral("Ошибка.");
    // With no last character to compare, the text stays empty instead of becoming a lone full
    // stop.
    QTest::newRow("empty") << ""
                           << "";
}

void ShellTest::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(Application::errorBoxText(message), text);
}

// The error is thrown out of a timer's handler, as from any event handler in the program. The box
// then runs a nested event loop, so the test can only read and close it from another timer that
// was started before the throw.
void ShellTest::errorBoxShowsEscapedErrorAndLoopGoesOn()
{
    QString title, text, button;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool afterThrow = false;
    bool nextEventRan = false;
    QTimer::singleShot(0, this, [&] {
        // Read the box from inside its own loop, then close it.
        QTimer::singleShot(100, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // On failure this leaves only the lambda. The text then stays empty, and the wait
            // further down times out and fails the test.
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            button = box->button(QMessageBox::Ok)->text();
            box->accept();
        });
        throw Failure(QStringLiteral("Not enough timers available"));
        afterThrow = true; // never reached
    });
    // Due after the throw, so it runs only if events are still delivered once the error has
    // escaped.
    QTimer::singleShot(50, this, [&] { nextEventRan = true; });
    // The reading lambda runs to its end before this condition is looked at again, so a filled
    // text means that the icon and the button caption have been read too.
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), DueMs);
    QCOMPARE(title, QStringLiteral("tornivo v1.04 - Раскрутка сайта"));
    QCOMPARE(text, QStringLiteral("Not enough timers available."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(button, QStringLiteral("OK"));
    QVERIFY(!afterThrow);
    QTRY_VERIFY_WITH_TIMEOUT(nextEventRan, DueMs);
}

void ShellTest::qtsOwnTextsAreRussian()
{
    // The standard context menu belongs to the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(ui::url(frmMain)->createStandardContextMenu());
    QStringList texts;
    // An action's text may carry a mnemonic mark and, after a tab, its shortcut:
    // "&Вырезать\tCtrl+X" is compared as "Вырезать".
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    QVERIFY(texts.contains(QStringLiteral("Вырезать")));
    QVERIFY(texts.contains(QStringLiteral("Вставить")));
}

void ShellTest::handOffShowsTargetBeforeHidingLeavingPage()
{
    frmMain->move(123, 77);
    frmMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmMain, DueMs));

    QStringList order;
    // Starts as true so that the check below also fails if the hand-off never calls the
    // preparation.
    bool previewVisibleWhenPrepared = true;
    struct Recorder : QObject
    {
        QStringList *order;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
                order->append(watched->objectName() +
                              (event->type() == QEvent::Show ? " shown" : " hidden"));
            // Returning false lets the event go on to the page; the recorder only watches.
            return false;
        }
    } recorder;
    recorder.order = &order;
    frmMain->installEventFilter(&recorder);
    frmPreview->installEventFilter(&recorder);

    // The preparation must run while the target is still hidden but already stands where the
    // leaving page was.
    pageHandOff(frmMain, frmPreview, [&] {
        previewVisibleWhenPrepared = frmPreview->isVisible();
        QCOMPARE(frmPreview->pos(), QPoint(123, 77));
    });
    // Taken off before the checks, so that hiding the preview at the end is not recorded.
    frmMain->removeEventFilter(&recorder);
    frmPreview->removeEventFilter(&recorder);

    QVERIFY(!previewVisibleWhenPrepared);
    // The other order would leave a moment with neither page on the screen.
    QCOMPARE(order, QStringList({"TfrmPreview shown", "TfrmMain hidden"}));
    QVERIFY(frmPreview->isVisible());
    QVERIFY(!frmMain->isVisible());
    // Tried repeatedly, since a window manager may settle the position only some time after the
    // page is shown.
    QTRY_COMPARE_WITH_TIMEOUT(frmPreview->pos(), QPoint(123, 77), DueMs);
    frmPreview->hide();
}

// The farewell page is visible at (40, 50) as a decoy: the target must take its place from the
// page named as leaving, though that one is hidden, and not from whichever page is on the screen.
void ShellTest::handOffFromHiddenPageUsesItsLastPosition()
{
    frmTheEnd->move(40, 50);
    frmTheEnd->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmTheEnd, DueMs));
    frmMain->move(300, 200);
    frmMain->hide();
    pageHandOff(frmMain, frmPreview);
    QVERIFY(frmPreview->isVisible());
    QVERIFY(frmTheEnd->isVisible()); // another visible page is left alone
    QTRY_COMPARE_WITH_TIMEOUT(frmPreview->pos(), QPoint(300, 200), DueMs);
    frmPreview->hide();
    frmTheEnd->hide();
}

void ShellTest::commonFrame_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("control"); // the content control
    pageRow(Page::Address) << "WebBrowser1";
    pageRow(Page::Preview) << "Image1";
    pageRow(Page::Scene) << "GLSceneViewer1";
    pageRow(Page::Farewell) << "JvRichEdit1";
}

void ShellTest::commonFrame()
{
    QFETCH(Page, page);
    QFETCH(QString, control);
    PageWindow *window = ui::page(page);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window, DueMs));

    QCOMPARE(window->windowTitle(), pages::caption(page));
    QCOMPARE(window->size(), QSize(734, 525));
    // Equal minimum and maximum sizes keep the user from resizing the page.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(window->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(window->font().pixelSize(), 11);

    const auto *content = window->findChild<QWidget *>(QStringLiteral("Panel2"));
    const auto *bottom = window->findChild<QWidget *>(QStringLiteral("Panel1"));
    const auto *status = window->findChild<QStatusBar *>(QStringLiteral("StatusBar"));
    QVERIFY(content && bottom && status);
    // The three strips stack without gaps and fill the client area: 446 + 60 + 19 = 525.
    QCOMPARE(content->geometry(), QRect(0, 0, 734, 446));
    QCOMPARE(bottom->geometry(), QRect(0, 446, 734, 60));
    QCOMPARE(status->geometry(), QRect(0, 506, 734, 19));
    QVERIFY(status->currentMessage().isEmpty());

    // The content control fills the panel inside its bevels and border.
    const auto *filling = content->findChild<QWidget *>(control);
    QVERIFY(filling);
    // Mapped to the window because the control may sit in nested parents. A margin of 7 on every
    // side of the 734 x 446 panel leaves 720 x 432.
    QCOMPARE(QRect(filling->mapTo(window, QPoint(0, 0)), filling->size()), QRect(7, 7, 720, 432));
    window->hide();
}

// An invalid QRect() means that the page has no btnPrev, and a null QPoint() that it has no
// Label1. A label expected at (0, 0) therefore could not be told from a missing one.
void ShellTest::buttons_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QRect>("nextGeometry");
    QTest::addColumn<QRect>("prevGeometry");
    QTest::addColumn<QPoint>("labelPos");
    const QRect back(7, 29, 106, 25);
    // One pixel higher and taller than on the other pages, with the same lower edge: 28 + 26 = 29
    // + 25 = 54.
    pageRow(Page::Address) << QStringLiteral("Продолжить >>") << QRect(616, 28, 111, 26) << QRect()
                           << QPoint(7, 6);
    pageRow(Page::Preview) << QStringLiteral("Раскрутить >>") << QRect(616, 29, 111, 25) << back
                           << QPoint(48, 6);
    pageRow(Page::Scene) << QStringLiteral("Завершить >>") << QRect(616, 29, 111, 25) << back
                         << QPoint(48, 6);
    pageRow(Page::Farewell) << QStringLiteral("&Выход") << QRect(616, 29, 111, 25) << back
                            << QPoint();
}

void ShellTest::buttons()
{
    QFETCH(Page, page);
    QFETCH(QString, next);
    QFETCH(QRect, nextGeometry);
    QFETCH(QRect, prevGeometry);
    QFETCH(QPoint, labelPos);
    PageWindow *window = ui::page(page);

    const auto *btnNext = window->findChild<QPushButton *>(QStringLiteral("btnNext"));
    QVERIFY(btnNext);
    QCOMPARE(btnNext->text(), next);
    QCOMPARE(btnNext->geometry(), nextGeometry);
    QCOMPARE(btnNext->isDefault(), page == Page::Address);

    const auto *btnPrev = window->findChild<QPushButton *>(QStringLiteral("btnPrev"));
    // Checks presence in both directions: a button where the row has none fails just as a missing
    // one does.
    QCOMPARE(btnPrev != nullptr, prevGeometry.isValid());
    if (btnPrev) {
        QCOMPARE(btnPrev->text(), QStringLiteral("<< Назад"));
        QCOMPARE(btnPrev->geometry(), prevGeometry);
    }
    const auto *label = window->findChild<QLabel *>(QStringLiteral("Label1"));
    QCOMPARE(label != nullptr, !labelPos.isNull());
    if (label) {
        QCOMPARE(label->pos(), labelPos);
        QCOMPARE(label->height(), 13);
    }
}

void ShellTest::focusOrder()
{
    // The first control in the focus order takes the focus when a page is first shown.
    frmMain->show();
    frmMain->activateWindow();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // can be checked only after this wait.
    QVERIFY(QTest::qWaitForWindowActive(frmMain, DueMs));
    QCOMPARE(QApplication::focusWidget(), ui::url(frmMain));
    // The whole address is selected, so typing replaces it.
    QCOMPARE(ui::url(frmMain)->selectedText(), TfrmMain::DefaultAddress);
    QCOMPARE(ui::url(frmMain)->nextInFocusChain(), ui::btnNext(frmMain));
    frmMain->hide();

    frmPreview->show();
    frmPreview->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frmPreview, DueMs));
    QCOMPARE(QApplication::focusWidget(), ui::btnNext(frmPreview));
    frmPreview->hide();
}

// Expected values are the designed ones times 1.5 with halves rounded up: btnNext at (616, 29),
// 111 x 25, becomes (924, 43.5), 166.5 x 37.5, and so (924, 44), 167 x 38.
void ShellTest::scalingKeepsProportions()
{
    // At a larger text height every size and position grows by the same factor.
    TfrmPreview page;
    PageWindow::scaleLayout(&page, 1.5);
    // The client size of 734 x 525 at the same factor: 1101 x 787.5, rounded up.
    page.resize(1101, 788);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page, DueMs));
    QCOMPARE(ui::btnNext(&page)->geometry(), QRect(924, 44, 167, 38));
    QCOMPARE(ui::Panel1(&page)->height(), 90);
    QCOMPARE(ui::StatusBar(&page)->height(), 29);
    QCOMPARE(ui::Image1(&page)->mapTo(&page, QPoint(0, 0)), QPoint(11, 11));
}

// The components in frame are looked up on every page; each row adds those particular to its page.
void ShellTest::layoutsReadAsThePagesStand_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QStringList>("components");
    // (Label1 aside: the page sizes its labels to their text.)
    const QStringList frame = {"Panel2", "Panel1", "StatusBar", "btnNext"};
    pageRow(Page::Address) << frame + QStringList{"url", "WebBrowser1"};
    pageRow(Page::Preview) << frame + QStringList{"btnPrev", "Image1"};
    pageRow(Page::Scene) << frame + QStringList{"btnPrev", "GLSceneViewer1"};
    pageRow(Page::Farewell) << frame + QStringList{"btnPrev", "JvRichEdit1"};
}

void ShellTest::layoutsReadAsThePagesStand()
{
    // What drives the program from another process finds every component in the page's
    // layout file just where the shown page has it.
    QFETCH(Page, page);
    QFETCH(QStringList, components);
    PageWindow *window = ui::page(page);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window, DueMs));
    for (const QString &name : components) {
        const auto *component = ui::component<QWidget>(window, qPrintable(name));
        // Both sides are in the window's client coordinates, so a component inside a panel is
        // mapped up to the window before comparing.
        QCOMPARE(pagelayout::place(page, name, window->size()),
                 QRect(component->mapTo(window, QPoint(0, 0)), component->size()));
    }
    window->hide();
}

TORNIVO_TEST_MAIN(ShellTest)
#include "tst_shell.moc"

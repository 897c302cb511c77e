// SPDX-License-Identifier: MIT
// The pages with the keyboard alone: the first focus of each page, Tab and Shift+Tab along
// the focus order, Enter on a focused button, the focus never lost or out of sight, and the
// farewell text's links from the keyboard.
#include "tests/support/opener.h"
#include "tests/support/pagerow.h"
#include "tests/support/testmain.h"
#include "tools/driver/components.h"
#include "tools/driver/sites.h"

#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/form_3d/form_3d.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "pages/theend/theend.h"
#include "platform/text/richedit.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTextBlock>

// The addresses as the desktop's opener receives them.
static QStringList asTexts(const QList<QUrl> &urls)
{
    QStringList texts;
    for (const QUrl &url : urls)
        texts << url.toString();
    return texts;
}

class KeyboardTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // First, while every page is still to be shown for the first time.
    void firstFocus_data();
    void firstFocus();

    void tabOrder_data();
    void tabOrder();
    void enterPressesFocusedButton_data();
    void enterPressesFocusedButton();
    void continueThenBackKeepsFocusInSight();
    void enterInTheSiteIsTheSites();
    void everyShowingStartsAtFirstFocus_data();
    void everyShowingStartsAtFirstFocus();
    void focusFollowsFirstControl_data();
    void focusFollowsFirstControl();
    void focusIsVisible_data();
    void focusIsVisible();

    void ctrlEnterOpensLinkAtCaret_data();
    void ctrlEnterOpensLinkAtCaret();
    void ctrlTabTypesTab();
    void keyboardMenu_data();
    void keyboardMenu();

private:
    static void showActive(PageWindow *page);
    static QWidget *control(Page page, const QString &name);
    RichEdit *view() const { return frmTheEnd->findChild<RichEdit *>("JvRichEdit1"); }
    void placeCaret(int line, QStringView text, qsizetype offset);

    OpenerRecorder m_opener;
    TestServer m_server;
};

void KeyboardTest::initTestCase()
{
    m_server.serve("/", Site::framed());
    m_server.serve("/keys", Site::framedWith(Site::script(
                                "document.addEventListener('keydown', event => {"
                                "  if (event.key === 'Enter') document.title = 'Enter'; });")));
    createForms();
}

void KeyboardTest::cleanupTestCase()
{
    destroyForms();
}

void KeyboardTest::init()
{
    m_opener.opened(); // nothing left over from an earlier case
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
}

void KeyboardTest::showActive(PageWindow *page)
{
    // The checks look at the page's own focus widget, the one that has the keyboard while
    // the page is active: whether the window system has activated it yet is of no account.
    page->show();
    page->raise();
    QVERIFY(QTest::qWaitForWindowExposed(page, DueMs));
    page->activateWindow();
}

QWidget *KeyboardTest::control(Page page, const QString &name)
{
    return ui::page(page)->findChild<QWidget *>(name);
}

void KeyboardTest::placeCaret(int line, QStringView text, qsizetype offset)
{
    const QTextBlock block = view()->document()->findBlockByNumber(line - 1);
    const qsizetype at = block.text().indexOf(text);
    QVERIFY(at >= 0);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + int(at + offset));
    view()->setTextCursor(cursor);
    view()->setFocus();
}

void KeyboardTest::firstFocus_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<bool>("forwardEnabled");
    QTest::addColumn<QString>("focused");
    QTest::newRow("address: the address box") << Page::Address << true << "url";
    QTest::newRow("preview: Promote") << Page::Preview << true << "btnNext";
    // At the scene entry Finish is still disabled: the next in the order takes the focus.
    QTest::newRow("scene: Back while Finish is disabled") << Page::Scene << false << "btnPrev";
    QTest::newRow("farewell: Exit, not the text") << Page::Farewell << true << "btnNext";
}

void KeyboardTest::firstFocus()
{
    QFETCH(Page, page);
    QFETCH(bool, forwardEnabled);
    QFETCH(QString, focused);
    control(page, "btnNext")->setEnabled(forwardEnabled);
    showActive(ui::page(page));
    QWidget *focus = ui::page(page)->focusWidget();
    QVERIFY(focus);
    QCOMPARE(focus->objectName(), focused);
    if (page == Page::Address) {
        auto *url = qobject_cast<QLineEdit *>(focus);
        QCOMPARE(url->selectedText(), url->text());
    }
    control(page, "btnNext")->setEnabled(true);
}

void KeyboardTest::tabOrder_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QStringList>("order"); // the focus order, which Tab goes round
    pageRow(Page::Address) << QStringList{"url", "btnNext", "WebBrowser1"};
    pageRow(Page::Preview) << QStringList{"btnNext", "btnPrev"};
    pageRow(Page::Scene) << QStringList{"btnNext", "btnPrev"};
    QTest::newRow("farewell, out of the text too")
        << Page::Farewell << QStringList{"btnNext", "btnPrev", "JvRichEdit1"};
}

void KeyboardTest::tabOrder()
{
    QFETCH(Page, page);
    QFETCH(QStringList, order);
    showActive(ui::page(page));
    const auto focusedIs = [&](const QString &name) {
        QWidget *expected = control(page, name);
        QWidget *focused = ui::page(page)->focusWidget();
        // The browser hands its focus to the page content inside it.
        return focused && (focused == expected || expected->isAncestorOf(focused));
    };
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QString &from = order[i];
        const QString &next = order[(i + 1) % order.size()];
        const QString &previous = order[(i + order.size() - 1) % order.size()];
        // Inside the browser Tab walks the site's own controls.
        if (from == "WebBrowser1")
            continue;
        control(page, from)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(control(page, from), Qt::Key_Tab);
        QVERIFY2(focusedIs(next), qPrintable(from + " Tab"));
        control(page, from)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(control(page, from), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY2(focusedIs(previous), qPrintable(from + " Shift+Tab"));
    }
}

void KeyboardTest::enterPressesFocusedButton_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("pressed");
    const Qt::KeyboardModifiers none;
    // Each press runs the button's handler: Promote starts the spin-up that Finish stops.
    QTest::newRow("preview: Back")
        << Page::Preview << "btnPrev" << int(Qt::Key_Return) << none << true;
    QTest::newRow("preview: Promote")
        << Page::Preview << "btnNext" << int(Qt::Key_Return) << none << true;
    QTest::newRow("scene: Back") << Page::Scene << "btnPrev" << int(Qt::Key_Return) << none << true;
    QTest::newRow("scene: Finish")
        << Page::Scene << "btnNext" << int(Qt::Key_Return) << none << true;
    QTest::newRow("farewell: Back")
        << Page::Farewell << "btnPrev" << int(Qt::Key_Return) << none << true;
    QTest::newRow("farewell: Exit")
        << Page::Farewell << "btnNext" << int(Qt::Key_Return) << none << true;
    QTest::newRow("keypad Enter") << Page::Farewell << "btnPrev" << int(Qt::Key_Enter)
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
    QTest::newRow("Shift+Enter") << Page::Farewell << "btnPrev" << int(Qt::Key_Return)
                                 << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Enter") << Page::Preview << "btnPrev" << int(Qt::Key_Return)
                                << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Alt+Enter") << Page::Scene << "btnPrev" << int(Qt::Key_Return)
                               << Qt::KeyboardModifiers(Qt::AltModifier) << false;
}

void KeyboardTest::enterPressesFocusedButton()
{
    QFETCH(Page, page);
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, pressed);
    auto *target = qobject_cast<QAbstractButton *>(control(page, button));
    target->setEnabled(true);
    showActive(ui::page(page));
    target->setFocus(Qt::TabFocusReason);
    QSignalSpy clicks(target, &QAbstractButton::clicked);
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QCOMPARE(clicks.count(), pressed ? 1 : 0);
}

void KeyboardTest::continueThenBackKeepsFocusInSight()
{
    // Continue disables itself as it is pressed: the focus must not fall into the browser,
    // where nothing shows it and Enter does nothing.
    QLineEdit *url = ui::url(frmMain);
    showActive(frmMain);
    QVERIFY(QTest::qWaitForWindowActive(frmMain, DueMs));
    url->setText(m_server.url("/").toString());
    QTest::keyClick(url, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ui::btnNext(frmMain));
    QTest::keyClick(ui::btnNext(frmMain), Qt::Key_Return);
    QVERIFY(!ui::btnNext(frmMain)->isEnabled());
    QCOMPARE(QApplication::focusWidget(), url);
    QCOMPARE(url->selectedText(), url->text());

    // The capture, then Back on the preview by the keyboard.
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible() && !frmMain->isVisible(), DueMs);
    QVERIFY(QTest::qWaitForWindowActive(frmPreview, DueMs));
    QCOMPARE(QApplication::focusWidget(), ui::btnNext(frmPreview));
    QTest::keyClick(ui::btnNext(frmPreview), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), ui::btnPrev(frmPreview));
    QTest::keyClick(ui::btnPrev(frmPreview), Qt::Key_Return);
    QVERIFY(frmMain->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(frmMain, DueMs));
    QCOMPARE(QApplication::focusWidget(), url);
    QCOMPARE(url->selectedText(), url->text());
    // Enter is Continue's again.
    QVERIFY(ui::btnNext(frmMain)->isEnabled());
    QSignalSpy clicks(ui::btnNext(frmMain), &QAbstractButton::clicked);
    QTest::keyClick(url, Qt::Key_Return);
    QCOMPARE(clicks.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible(), DueMs);
    ui::url(frmMain)->setText(TfrmMain::DefaultAddress);
}

void KeyboardTest::enterInTheSiteIsTheSites()
{
    // Enter presses Continue from the address box and on Continue only: in the loaded site,
    // back on the address page, it is the site's own (a search box, a form).
    showActive(frmMain);
    ui::url(frmMain)->setText(m_server.url("/keys").toString());
    ui::btnNext(frmMain)->click();
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible() && !frmMain->isVisible(), DueMs);
    ui::btnPrev(frmPreview)->click();
    QVERIFY(QTest::qWaitForWindowActive(frmMain, DueMs));
    QVERIFY(ui::btnNext(frmMain)->isEnabled());
    QWidget *site = ui::WebBrowser1(frmMain)->focusProxy();
    QVERIFY(site);
    site->setFocus(Qt::MouseFocusReason);
    QSignalSpy clicks(ui::btnNext(frmMain), &QAbstractButton::clicked);
    QTest::keyClick(site, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(ui::WebBrowser1(frmMain)->title(), QStringLiteral("Enter"), DueMs);
    QCOMPARE(clicks.count(), 0);
    ui::url(frmMain)->setText(TfrmMain::DefaultAddress);
}

void KeyboardTest::everyShowingStartsAtFirstFocus_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("movedTo"); // where the user left the focus
    QTest::addColumn<QString>("first");
    QTest::newRow("address, left on Continue") << Page::Address << "btnNext"
                                               << "url";
    QTest::newRow("address, left in the browser") << Page::Address << "WebBrowser1"
                                                  << "url";
    QTest::newRow("preview, left on Back") << Page::Preview << "btnPrev"
                                           << "btnNext";
    QTest::newRow("farewell, left in the text") << Page::Farewell << "JvRichEdit1"
                                                << "btnNext";
}

void KeyboardTest::everyShowingStartsAtFirstFocus()
{
    QFETCH(Page, page);
    QFETCH(QString, movedTo);
    QFETCH(QString, first);
    showActive(ui::page(page));
    QVERIFY(QTest::qWaitForWindowActive(ui::page(page), DueMs));
    control(page, movedTo)->setFocus(Qt::TabFocusReason);
    ui::page(page)->hide();
    showActive(ui::page(page));
    QCOMPARE(ui::page(page)->focusWidget(), control(page, first));
    if (auto *url = qobject_cast<QLineEdit *>(control(page, first)))
        QCOMPARE(url->selectedText(), url->text());
}

void KeyboardTest::focusFollowsFirstControl_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("movedTo"); // where the user moves the focus first, if anywhere
    QTest::addColumn<QString>("focused"); // once the forward button is enabled
    QTest::newRow("scene: Finish, enabled by the spin-up") << Page::Scene << QString() << "btnNext";
    QTest::newRow("farewell: the focus the user moved stays") << Page::Farewell << "JvRichEdit1"
                                                              << "JvRichEdit1";
}

void KeyboardTest::focusFollowsFirstControl()
{
    QFETCH(Page, page);
    QFETCH(QString, movedTo);
    QFETCH(QString, focused);
    QPushButton *forward = ui::btnNext(ui::page(page));
    if (page == Page::Scene) {
        frmPreview->show();
        frm3D->sceneEntry(QPixmap(64, 64));
        ui::Timer1(frm3D)->setEnabled(false); // ticks come from the test
    } else {
        forward->setEnabled(false);
        showActive(ui::page(page));
    }
    QVERIFY(QTest::qWaitForWindowActive(ui::page(page), DueMs));
    QCOMPARE(QApplication::focusWidget(), ui::btnPrev(ui::page(page)));
    if (!movedTo.isEmpty())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (page == Page::Scene) {
        for (int tick = 1; tick < 18; ++tick)
            frm3D->Timer1Timer();
        QVERIFY(!forward->isEnabled()); // at 200
        QCOMPARE(QApplication::focusWidget(), ui::btnPrev(frm3D));
        frm3D->Timer1Timer();
    } else {
        forward->setEnabled(true);
    }
    QVERIFY(forward->isEnabled());
    QCOMPARE(QApplication::focusWidget(), control(page, focused));
    // The next ticks leave the focus where it is.
    if (page == Page::Scene) {
        QTest::keyClick(forward, Qt::Key_Tab);
        frm3D->Timer1Timer();
        QCOMPARE(QApplication::focusWidget(), ui::btnPrev(frm3D));
    }
}

void KeyboardTest::focusIsVisible_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("elsewhere"); // a control of the same page to take the focus
    QTest::addColumn<QString>("shownBy");   // what shows the control's focus
    // The default button wears the focus outline either way: Qt draws no more than that.
    QTest::newRow("Continue, the default button") << Page::Address << "btnNext"
                                                  << "url"
                                                  << "btnNext";
    QTest::newRow("the browser") << Page::Address << "WebBrowser1"
                                 << "url"
                                 << "Panel2";
    QTest::newRow("the farewell text") << Page::Farewell << "JvRichEdit1"
                                       << "btnNext"
                                       << "Panel2";
}

void KeyboardTest::focusIsVisible()
{
    QFETCH(Page, page);
    QFETCH(QString, target);
    QFETCH(QString, elsewhere);
    QFETCH(QString, shownBy);
    // Hidden and shown again, a page keeps the window system's focus, and Qt never hears it
    // activated: the focus goes through another page first.
    showActive(frmPreview);
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isActiveWindow(), DueMs);
    showActive(ui::page(page));
    QTRY_VERIFY_WITH_TIMEOUT(ui::page(page)->isActiveWindow(), DueMs);
    QWidget *shower = ui::page(page)->findChild<QWidget *>(shownBy);
    // The look of what shows the focus, inside the content panel its frame only.
    const auto look = [&] {
        QImage image = shower->grab().toImage();
        if (shower->objectName() == "Panel2")
            QPainter(&image).fillRect(shower->contentsRect(), Qt::black);
        return image;
    };
    control(page, elsewhere)->setFocus(Qt::TabFocusReason);
    const QImage unfocused = look();
    control(page, target)->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY2_WITH_TIMEOUT(control(page, target) == QApplication::focusWidget() ||
                                  control(page, target)->isAncestorOf(QApplication::focusWidget()),
                              qPrintable(QDebug::toString(QApplication::focusWidget())), DueMs);
    QVERIFY(look() != unfocused);
    control(page, elsewhere)->setFocus(Qt::TabFocusReason);
    QCOMPARE(look(), unfocused);
}

void KeyboardTest::ctrlEnterOpensLinkAtCaret_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset"); // of the caret in that text
    QTest::addColumn<QList<QUrl>>("opened");
    const QString download = TfrmTheEnd::MakerDownloadPage.toString();
    const QString host = TfrmTheEnd::MakerHost.toString();
    // Exactly as a left click: the partner's referral address stands in for its home.
    QTest::newRow("inside a partner's address")
        << 9 << TfrmTheEnd::FirstPartner.home.toString() << 12
        << QList<QUrl>{QUrl(TfrmTheEnd::FirstPartner.referral.toString())};
    QTest::newRow("at the start of an address")
        << 4 << download << 0 << QList<QUrl>{QUrl(download)};
    QTest::newRow("right behind an address, before the full stop")
        << 18 << host << int(host.size()) << QList<QUrl>{QUrl::fromUserInput(host)};
    QTest::newRow("in plain text") << 2 << "Спасибо" << 3 << QList<QUrl>{};
}

void KeyboardTest::ctrlEnterOpensLinkAtCaret()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(QList<QUrl>, opened);
    showActive(frmTheEnd);
    const QString before = view()->toPlainText();
    placeCaret(line, text, offset);
    QTest::keyClick(view(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(m_opener.opened(), asTexts(opened));
    if (!opened.isEmpty())
        QCOMPARE(view()->toPlainText(), before); // no line break in the address
    while (view()->document()->isUndoAvailable())
        view()->undo();
}

void KeyboardTest::ctrlTabTypesTab()
{
    showActive(frmTheEnd);
    placeCaret(2, u"Спасибо", 0);
    QTest::keyClick(view(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(frmTheEnd->focusWidget(), view());
    QVERIFY(view()->document()->findBlockByNumber(1).text().startsWith("   \tСпасибо"));
    view()->undo();
    QVERIFY(!view()->toPlainText().contains('\t'));
}

void KeyboardTest::keyboardMenu_data()
{
    QTest::addColumn<bool>("shiftF10"); // or the Menu key's own context menu event
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<QList<QUrl>>("opened");
    QTest::addColumn<QString>("copied");

    const QStringList editing{"Отменить действие", "Повторить действие", "Вырезать",
                              "Копировать",        "Вставить",           "Удалить",
                              "Выделить всё"};
    const QStringList onLink = QStringList{"Открыть ссылку", "Копировать адрес ссылки"} + editing;
    const QString second = TfrmTheEnd::SecondPartner.home.toString();
    QTest::newRow("Shift+F10 in a link, open")
        << true << 11 << second << onLink << "Открыть ссылку"
        << QList<QUrl>{QUrl(TfrmTheEnd::SecondPartner.referral.toString())} << QString();
    QTest::newRow("Menu key in a link, copy")
        << false << 11 << second << onLink << "Копировать адрес ссылки" << QList<QUrl>{} << second;
    QTest::newRow("Shift+F10 in plain text")
        << true << 10 << "каталогов" << editing << QString() << QList<QUrl>{} << QString();
}

void KeyboardTest::keyboardMenu()
{
    QFETCH(bool, shiftF10);
    QFETCH(int, line);
    QFETCH(QString, text);
    QFETCH(QStringList, menu);
    QFETCH(QString, choose);
    QFETCH(QList<QUrl>, opened);
    QFETCH(QString, copied);

    showActive(frmTheEnd);
    QGuiApplication::clipboard()->setText("before");
    placeCaret(line, text, 5);
    if (shiftF10) {
        QTest::keyClick(view(), Qt::Key_F10, Qt::ShiftModifier);
    } else {
        // What the window system sends for the Menu key: a keyboard context menu event at the
        // caret, to the focused control.
        const QPoint caret = view()->viewport()->mapTo(view(), view()->cursorRect().center());
        QContextMenuEvent event(QContextMenuEvent::Keyboard, caret, view()->mapToGlobal(caret));
        QApplication::sendEvent(view(), &event);
    }
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu *>(QApplication::activePopupWidget()), DueMs);
    auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QStringList texts;
    QAction *chosen = nullptr;
    for (QAction *action : popup->actions()) {
        const QString label = action->text().section(u'\t', 0, 0).remove(u'&');
        if (label.isEmpty())
            continue;
        texts.append(label);
        if (label == choose)
            chosen = action;
    }
    QCOMPARE(texts, menu);
    if (chosen)
        chosen->trigger();
    popup->close();
    QCOMPARE(m_opener.opened(), asTexts(opened));
    QCOMPARE(QGuiApplication::clipboard()->text(), copied.isEmpty() ? "before" : copied);
}

TORNIVO_TEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"

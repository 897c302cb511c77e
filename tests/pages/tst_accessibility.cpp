// SPDX-License-Identifier: MIT
// What a screen reader is told: a Russian name, a description and a fitting role for every
// control, page windows as windows named by their captions, the farewell text's links as
// links that can be listed and followed, the loaded site, the download progress and the speed
// message; and nothing of what is not on the screen: no hidden page, its site included, says it
// is focused or showing, and the focus is where the keyboard is. The test runs with an
// accessibility bus of its own (scripts/with-a11y-bus.sh), so that Qt's accessibility is active as
// with a screen reader, events included.
#include "tests/support/opener.h"
#include "tests/support/testmain.h"
#include "tools/driver/components.h"
#include "tools/driver/sites.h"

#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/form_3d/form_3d.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "pages/theend/theend.h"
#include "platform/browser/accessiblesite.h"
#include "platform/text/richedit.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextBlock>

class AccessibilityTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void controls_data();
    void controls();
    void addressBoxIsLabelled();
    void pageWindows_data();
    void pageWindows();
    void onlyTheAddressBoxIsFocusedBeforeAnyLoad();
    void farewellLinks();
    void typedLinkIsListed();
    void linkObjectsKeepTheirLinks_data();
    void linkObjectsKeepTheirLinks();
    void siteIsReadable();
    void statusBarReadsTheProgress();
    void speedMessageIsAnnouncedOncePerChange();
    void hiddenPagesAreNeitherFocusedNorShowing_data();
    void hiddenPagesAreNeitherFocusedNorShowing();
    void siteFocusIsToldOnlyWithTheKeyboard();

private:
    static QAccessibleInterface *accessible(QObject *object)
    {
        return QAccessible::queryAccessibleInterface(object);
    }
    RichEdit *view() const { return frmTheEnd->findChild<RichEdit *>("JvRichEdit1"); }
    static QStringList addresses()
    {
        return {TfrmTheEnd::MakerDownloadPage.toString(), TfrmTheEnd::FirstPartner.home.toString(),
                TfrmTheEnd::SecondPartner.home.toString(), TfrmTheEnd::MakerHost.toString()};
    }
    // What a press on each link opens.
    static QStringList opened()
    {
        return {QUrl(TfrmTheEnd::MakerDownloadPage.toString()).toString(),
                QUrl(TfrmTheEnd::FirstPartner.referral.toString()).toString(),
                QUrl(TfrmTheEnd::SecondPartner.referral.toString()).toString(),
                QUrl::fromUserInput(TfrmTheEnd::MakerHost.toString()).toString()};
    }

    // The events assistive tools are sent, while recording.
    struct Event
    {
        QAccessible::Event type;
        QAccessible::Role role;
        QString name;
        QObject *object;
        QAccessible::Id id; // of the object told of
    };
    static void record(QAccessibleEvent *event)
    {
        QAccessibleInterface *iface = event->accessibleInterface();
        s_events.append({event->type(), iface ? iface->role() : QAccessible::NoRole,
                         iface ? iface->text(QAccessible::Name) : QString(), event->object(),
                         iface ? QAccessible::uniqueId(iface) : QAccessible::Id()});
    }
    static QList<Event> recorded(QAccessible::Event type)
    {
        QList<Event> found;
        for (const Event &event : std::as_const(s_events))
            if (event.type == type)
                found.append(event);
        return found;
    }
    // Records from here to the end of the scope what the program hands on to the desktop: its
    // own handler of events stays on top of the recorder.
    [[nodiscard]] static auto recording()
    {
        s_events.clear();
        QAccessible::installUpdateHandler(record);
        installSiteAccessibility();
        return qScopeGuard([] {
            QAccessible::installUpdateHandler(nullptr);
            installSiteAccessibility();
        });
    }

    // Every object a client walking down from an object finds, that object included.
    static QList<QAccessibleInterface *> objectsUnder(QAccessibleInterface *root)
    {
        QList<QAccessibleInterface *> found;
        QList<QAccessibleInterface *> waiting{root};
        while (!waiting.isEmpty()) {
            QAccessibleInterface *iface = waiting.takeFirst();
            if (!iface || !iface->isValid())
                continue;
            found.append(iface);
            for (int i = 0; i < iface->childCount(); ++i)
                waiting.append(iface->child(i));
        }
        return found;
    }
    // The objects of the whole program that say they have the focus, and the one that should:
    // the widget with the keyboard, if any.
    static QList<QAccessibleInterface *> focusedObjects()
    {
        QList<QAccessibleInterface *> focused;
        for (QAccessibleInterface *iface : objectsUnder(accessible(qApp)))
            if (iface->state().focused)
                focused.append(iface);
        return focused;
    }
    static QList<QAccessibleInterface *> keyboardFocus()
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? QList{accessible(focus)} : QList<QAccessibleInterface *>();
    }
    // An object of the site, which the engine reads from it, not a widget of the browser's.
    static bool isOfSite(QAccessibleInterface *iface)
    {
        if (!iface || (iface->object() && iface->object()->isWidgetType()))
            return false;
        QAccessibleInterface *browser = accessible(ui::WebBrowser1(frmMain));
        for (QAccessibleInterface *above = iface->parent(); above; above = above->parent()) {
            if (above == browser)
                return true;
        }
        return false;
    }
    static QByteArray described(QAccessibleInterface *iface)
    {
        return QDebug::toString(iface->role()).toUtf8() + " \"" +
               iface->text(QAccessible::Name).toUtf8() + '"';
    }
    // Shows a page with the keyboard. A page hidden while it was active and shown again keeps
    // the window system's focus, and Qt never hears it activated: the focus goes through another
    // page first.
    static void showActive(PageWindow *page)
    {
        for (PageWindow *shown : {static_cast<PageWindow *>(frmPreview), page}) {
            shown->show();
            shown->raise();
            QVERIFY(QTest::qWaitForWindowExposed(shown, DueMs));
            shown->activateWindow();
            QTRY_VERIFY_WITH_TIMEOUT(shown->isActiveWindow(), DueMs);
        }
        frmPreview->hide();
    }

    OpenerRecorder m_opener;
    TestServer m_server;
    static inline QList<Event> s_events;
};

void AccessibilityTest::initTestCase()
{
    // A site whose field takes the focus as it loads.
    m_server.serve("/field", Site::framedWith("<h1>Заголовок сайта</h1><input autofocus>"
                                              "<a href=\"/more\">Ссылка сайта</a>"));
    // The bridge switches on once it has reached the accessibility bus.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), DueMs);
    createForms();
    frmTheEnd->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmTheEnd, DueMs));
}

void AccessibilityTest::cleanupTestCase()
{
    destroyForms();
}

void AccessibilityTest::controls_data()
{
    QTest::addColumn<Page>("page");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");

    QTest::newRow("address box") << Page::Address << "url"
                                 << "Адрес сайта" << QAccessible::EditableText;
    QTest::newRow("Continue") << Page::Address << "btnNext"
                              << "Продолжить" << QAccessible::Button;
    QTest::newRow("picture") << Page::Preview << "Image1"
                             << "Снимок сайта" << QAccessible::Graphic;
    QTest::newRow("Promote") << Page::Preview << "btnNext"
                             << "Раскрутить" << QAccessible::Button;
    QTest::newRow("preview's Back") << Page::Preview << "btnPrev"
                                    << "Назад" << QAccessible::Button;
    QTest::newRow("card") << Page::Scene << "GLSceneViewer1"
                          << "Вращающаяся карточка с сайтом" << QAccessible::Animation;
    QTest::newRow("Finish") << Page::Scene << "btnNext"
                            << "Завершить" << QAccessible::Button;
    QTest::newRow("scene's Back") << Page::Scene << "btnPrev"
                                  << "Назад" << QAccessible::Button;
    QTest::newRow("farewell text") << Page::Farewell << "JvRichEdit1"
                                   << "Благодарность и ссылки" << QAccessible::EditableText;
    QTest::newRow("Exit") << Page::Farewell << "btnNext"
                          << "Выход" << QAccessible::Button;
    QTest::newRow("farewell's Back") << Page::Farewell << "btnPrev"
                                     << "Назад" << QAccessible::Button;
}

void AccessibilityTest::controls()
{
    QFETCH(Page, page);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    QWidget *widget = ui::page(page)->findChild<QWidget *>(control);
    QVERIFY(widget);
    QAccessibleInterface *iface = accessible(widget);
    QVERIFY(iface && iface->isValid());
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->role(), role);
    const QString description = iface->text(QAccessible::Description);
    QVERIFY2(description.size() > name.size(), qPrintable(description));
    QVERIFY(!description.contains(QLatin1String("<<")) &&
            !description.contains(QLatin1String(">>")));
}

void AccessibilityTest::addressBoxIsLabelled()
{
    // The example text beside the box is its label.
    const auto labels =
        accessible(frmMain->findChild<QWidget *>("url"))->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), frmMain->findChild<QLabel *>("Label1"));
}

void AccessibilityTest::pageWindows_data()
{
    QTest::addColumn<Page>("page");
    for (const pages::Entry &page : pages::all())
        QTest::newRow(page.role) << page.page;
}

void AccessibilityTest::pageWindows()
{
    QFETCH(Page, page);
    const QString caption = pages::caption(page);
    QCOMPARE(ui::page(page)->windowTitle(), caption);
    QAccessibleInterface *iface = accessible(ui::page(page));
    QCOMPARE(iface->role(), QAccessible::Window);
    QCOMPARE(iface->text(QAccessible::Name), caption);
}

void AccessibilityTest::onlyTheAddressBoxIsFocusedBeforeAnyLoad()
{
    frmMain->show();
    // Asked once the window is on the screen: without a window manager, Qt forgets a request
    // made before the window is mapped, and nothing else would activate it.
    QVERIFY(QTest::qWaitForWindowExposed(frmMain, DueMs));
    frmMain->activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), ui::url(frmMain), DueMs);
    // The browser has shown nothing: no document of its claims the focus.
    QCOMPARE(focusedObjects(), QList{accessible(ui::url(frmMain))});
    frmMain->hide();
}

void AccessibilityTest::farewellLinks()
{
    QAccessibleInterface *text = accessible(view());
    QAccessibleTextInterface *reading = text->textInterface();
    QVERIFY(reading);
    QCOMPARE(reading->text(0, reading->characterCount()), view()->toPlainText());

    const QStringList addresses{
        TfrmTheEnd::MakerDownloadPage.toString(), TfrmTheEnd::FirstPartner.home.toString(),
        TfrmTheEnd::SecondPartner.home.toString(), TfrmTheEnd::MakerHost.toString()};
    QCOMPARE(text->childCount(), addresses.size());
    for (int i = 0; i < text->childCount(); ++i) {
        QAccessibleInterface *link = text->child(i);
        QVERIFY(link && link->isValid());
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), addresses[i]);
        QCOMPARE(link->parent()->object(), view());
        QCOMPARE(text->indexOfChild(link), i);
        QCOMPARE(text->child(i), link); // the same object each time it is asked for
        // Where the link stands in the text, and on the screen.
        QAccessibleHyperlinkInterface *hyperlink = link->hyperlinkInterface();
        QVERIFY(hyperlink);
        QCOMPARE(reading->text(hyperlink->startIndex(), hyperlink->endIndex()), addresses[i]);
        QVERIFY(!link->rect().isEmpty());
        QCOMPARE(text->childAt(link->rect().center().x(), link->rect().center().y()), link);
        QVERIFY(link->actionInterface());
        QCOMPARE(link->actionInterface()->actionNames(),
                 QStringList{QAccessibleActionInterface::pressAction()});
    }

    // Pressing a link opens it as a click would: the partner's referral address.
    text->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(m_opener.opened(), QStringList{TfrmTheEnd::FirstPartner.referral.toString()});
}

void AccessibilityTest::typedLinkIsListed()
{
    QAccessibleInterface *text = accessible(view());
    const int before = text->childCount();
    QTextCursor cursor(view()->document()->findBlockByNumber(13));
    cursor.movePosition(QTextCursor::EndOfBlock);
    view()->setTextCursor(cursor);
    view()->setFocus();
    QTest::keyClicks(view(), "http://typed.example/");
    QCOMPARE(text->childCount(), before + 1);
    QCOMPARE(text->child(3)->text(QAccessible::Name), "http://typed.example/");
    while (view()->document()->isUndoAvailable())
        view()->undo();
    QCOMPARE(text->childCount(), before);
}

void AccessibilityTest::linkObjectsKeepTheirLinks_data()
{
    QTest::addColumn<int>("line");      // of the edit, counted from 1
    QTest::addColumn<QString>("after"); // the text the edit goes behind, empty for the start
    QTest::addColumn<int>("removed");   // characters removed there
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QList<bool>>("valid"); // each link object after the edit
    QTest::addColumn<bool>("childrenChanged");
    const QString first = TfrmTheEnd::FirstPartner.home.toString();
    QTest::newRow("text before the links") << 1 << QString() << 0 << "Новая строка\nи ещё одна "
                                           << QList<bool>{true, true, true, true} << false;
    QTest::newRow("a link before the links") << 1 << QString() << 0 << "http://new.example/ "
                                             << QList<bool>{true, true, true, true} << true;
    QTest::newRow("plain text between the links")
        << 10 << QString() << 0 << "слово " << QList<bool>{true, true, true, true} << false;
    QTest::newRow("a link removed") << 9 << "адресу " << int(first.size()) << QString()
                                    << QList<bool>{true, false, true, true} << true;
    QTest::newRow("a link made longer by typing behind it")
        << 9 << "адресу " + first << 0 << "x" << QList<bool>{true, false, true, true} << true;
    QTest::newRow("a space behind a link")
        << 9 << "адресу " + first << 0 << " " << QList<bool>{true, true, true, true} << false;
}

void AccessibilityTest::linkObjectsKeepTheirLinks()
{
    QFETCH(int, line);
    QFETCH(QString, after);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QFETCH(QList<bool>, valid);
    QFETCH(bool, childrenChanged);

    QAccessibleInterface *text = accessible(view());
    QList<QAccessibleInterface *> links;
    for (int i = 0; i < text->childCount(); ++i)
        links.append(text->child(i));
    QCOMPARE(links.size(), 4);

    const auto undo = qScopeGuard([this] {
        while (view()->document()->isUndoAvailable())
            view()->undo();
    });
    const auto events = recording();
    const QTextBlock block = view()->document()->findBlockByNumber(line - 1);
    const qsizetype at = block.text().indexOf(after);
    QVERIFY(at >= 0);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + int(at + after.size()));
    cursor.setPosition(cursor.position() + removed, QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
    const QList<Event> reordered = recorded(QAccessible::ObjectReorder);
    QCOMPARE(reordered.size(), childrenChanged ? 1 : 0);
    if (childrenChanged)
        QCOMPARE(reordered.first().object, view());

    for (int i = 0; i < links.size(); ++i) {
        QAccessibleInterface *link = links[i];
        QCOMPARE(link->isValid(), valid[i]);
        QCOMPARE(link->state().invalid, !valid[i]);
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        if (!valid[i]) {
            QCOMPARE(text->indexOfChild(link), -1);
            QCOMPARE(m_opener.opened(), QStringList());
            continue;
        }
        // Still its own link, wherever it now stands.
        QCOMPARE(link->text(QAccessible::Name), addresses()[i]);
        QCOMPARE(text->child(text->indexOfChild(link)), link);
        QCOMPARE(m_opener.opened(), QStringList{opened()[i]});
    }
}

void AccessibilityTest::siteIsReadable()
{
    m_server.serve("/", Site::framedWith("<h1>Заголовок сайта</h1><p>Абзац сайта.</p>"
                                         "<a href=\"/more\">Ссылка сайта</a>"));
    frmMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmMain, DueMs));
    QSignalSpy loaded(ui::WebBrowser1(frmMain), &Browser::documentComplete);
    ui::WebBrowser1(frmMain)->navigate(m_server.url("/").toString());
    QVERIFY(loaded.wait(DueMs));
    // The site's tree comes from the renderer a moment after the load.
    const auto find = [](QAccessibleInterface *root, QAccessible::Role role, const QString &text) {
        QList<QAccessibleInterface *> waiting{root};
        while (!waiting.isEmpty()) {
            QAccessibleInterface *iface = waiting.takeFirst();
            if (!iface || !iface->isValid())
                continue;
            if (iface->role() == role && (iface->text(QAccessible::Name).contains(text) ||
                                          iface->text(QAccessible::Value).contains(text)))
                return true;
            for (int i = 0; i < iface->childCount(); ++i)
                waiting.append(iface->child(i));
        }
        return false;
    };
    QAccessibleInterface *browser = accessible(ui::WebBrowser1(frmMain));
    QTRY_VERIFY_WITH_TIMEOUT(find(browser, QAccessible::Heading, "Заголовок сайта"), DueMs);
    QVERIFY(find(browser, QAccessible::Link, "Ссылка сайта"));
    frmMain->hide();
}

void AccessibilityTest::statusBarReadsTheProgress()
{
    QStatusBar *bar = ui::StatusBar(frmMain);
    QAccessibleInterface *iface = accessible(bar);
    QCOMPARE(iface->role(), QAccessible::StatusBar);
    QCOMPARE(iface->text(QAccessible::Name), "Строка состояния");
    const auto events = recording();
    frmMain->WebBrowser1ProgressChange(12345, 67890);
    const QString progress = "Загрузка документа: 12345/67890";
    QCOMPARE(iface->text(QAccessible::Value), progress);
    QAccessibleTextInterface *text = iface->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), progress);
    const QList<Event> updates = recorded(QAccessible::TextUpdated);
    QCOMPARE(updates.size(), 1);
    QCOMPARE(updates.first().object, bar);
}

void AccessibilityTest::speedMessageIsAnnouncedOncePerChange()
{
    frmPreview->show();
    frm3D->sceneEntry(QPixmap(16, 16));
    ui::Timer1(frm3D)->setEnabled(false); // the ticks come from the test
    const auto events = recording();
    QStringList announced;
    for (int tick = 1; tick <= 45; ++tick) { // from 30 to 480 degrees per second
        frm3D->Timer1Timer();
        for (const Event &event : recorded(QAccessible::ObjectShow)) {
            if (event.role == QAccessible::Notification)
                announced.append(event.name);
        }
        s_events.clear();
    }
    const auto message = [](int n) {
        return QStringLiteral("Сайт раскручен до скорости %1 оборотов в секунду").arg(n);
    };
    // At ticks 13, 27 and 42, each heard once and as it is shown.
    QCOMPARE(announced, (QStringList{message(2), message(3), message(4)}));
    QCOMPARE(ui::Label1(frm3D)->text(), message(4));
    frm3D->hide();
    frmPreview->hide();
}

void AccessibilityTest::hiddenPagesAreNeitherFocusedNorShowing_data()
{
    QTest::addColumn<Page>("from");
    QTest::addColumn<QString>("button");
    QTest::addColumn<Page>("to");
    // Round the pages as a user goes, each row from the page the one before it showed.
    QTest::newRow("farewell, Back") << Page::Farewell << "btnPrev" << Page::Address;
    QTest::newRow("address, Continue") << Page::Address << "btnNext" << Page::Preview;
    QTest::newRow("preview, Back") << Page::Preview << "btnPrev" << Page::Address;
    QTest::newRow("address, Continue again") << Page::Address << "btnNext" << Page::Preview;
    QTest::newRow("preview, Promote") << Page::Preview << "btnNext" << Page::Scene;
    QTest::newRow("scene, Back") << Page::Scene << "btnPrev" << Page::Preview;
    QTest::newRow("preview, Promote again") << Page::Preview << "btnNext" << Page::Scene;
    QTest::newRow("scene, Finish") << Page::Scene << "btnNext" << Page::Farewell;
}

void AccessibilityTest::hiddenPagesAreNeitherFocusedNorShowing()
{
    QFETCH(Page, from);
    QFETCH(QString, button);
    QFETCH(Page, to);
    QVERIFY(ui::page(from)->isVisible());
    auto *pressed = ui::page(from)->findChild<QPushButton *>(button);
    if (from == Page::Address)
        ui::typeAddress(m_server.url("/field"));
    while (from == Page::Scene && !pressed->isEnabled())
        frm3D->Timer1Timer(); // Finish comes with the spin-up; the ticks come from the test
    QVERIFY(ui::press(pressed));
    QTRY_VERIFY_WITH_TIMEOUT(ui::page(to)->isVisible() && !ui::page(from)->isVisible(), DueMs);
    QVERIFY(QTest::qWaitForWindowExposed(ui::page(to), DueMs));
    // The window system takes the keyboard from the hidden page as it activates the shown one.
    QTRY_VERIFY_WITH_TIMEOUT(
        !QApplication::focusWidget() || QApplication::focusWidget()->isVisible(), DueMs);

    // The program's windows are its pages: none that never comes to the screen.
    QAccessibleInterface *application = accessible(qApp);
    for (int i = 0; i < application->childCount(); ++i)
        QVERIFY(qobject_cast<PageWindow *>(application->child(i)->object()));
    // Nothing of a hidden page is focused or showing, its site included.
    for (const pages::Entry &hidden : pages::all()) {
        if (hidden.page == to)
            continue;
        for (QAccessibleInterface *object : objectsUnder(accessible(hidden.window()))) {
            QVERIFY2(!object->state().focused && object->state().invisible,
                     described(object) + " of the hidden page " + hidden.role);
        }
    }
    // A shown site is showing, and the focus is where the keyboard is.
    if (to == Page::Address) {
        QAccessibleInterface *site = accessible(ui::WebBrowser1(frmMain))->child(0);
        QVERIFY(site && !site->state().invisible);
    }
    QCOMPARE(focusedObjects(), keyboardFocus());
}

void AccessibilityTest::siteFocusIsToldOnlyWithTheKeyboard()
{
    Browser *browser = ui::WebBrowser1(frmMain);
    for (PageWindow *page :
         {ui::page(Page::Preview), ui::page(Page::Scene), ui::page(Page::Farewell)})
        page->hide();
    showActive(frmMain);
    QCOMPARE(QApplication::focusWidget(), ui::url(frmMain));
    const auto events = recording();
    const auto told = [](const Event &event) { return QAccessible::accessibleInterface(event.id); };
    const auto toldOfSite = [&](QAccessible::Event type) {
        QList<QAccessibleInterface *> objects;
        for (const Event &event : recorded(type))
            if (isOfSite(told(event)))
                objects.append(told(event));
        return objects;
    };

    // The site's field takes the site's focus as it loads (the engine tells of its caret), while
    // the keyboard stays in the address box: no focus of the site is told.
    QSignalSpy loaded(browser, &Browser::documentComplete);
    browser->navigate(m_server.url("/field").toString());
    QVERIFY(loaded.wait(DueMs));
    ui::Timer1(frmMain)->setEnabled(false); // the capture comes from the test
    QTRY_VERIFY_WITH_TIMEOUT(!toldOfSite(QAccessible::TextCaretMoved).isEmpty(), DueMs);
    QCOMPARE(toldOfSite(QAccessible::Focus), QList<QAccessibleInterface *>());

    // The user moves into the site: the focus told is the field's, the one object focused.
    browser->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(!toldOfSite(QAccessible::Focus).isEmpty(), DueMs);
    QAccessibleInterface *field = told(recorded(QAccessible::Focus).last());
    QVERIFY(isOfSite(field));
    QCOMPARE(field->role(), QAccessible::EditableText);
    QCOMPARE(focusedObjects(), QList{field});

    // Once the page is left, the field told of is neither focused nor showing.
    frmMain->Timer1Timer();
    QTRY_VERIFY_WITH_TIMEOUT(frmPreview->isVisible() && !frmMain->isVisible(), DueMs);
    QVERIFY(!field->state().focused && field->state().invisible);
    frmPreview->hide();
}

TORNIVO_TEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"

// SPDX-License-Identifier: MIT
// What a screen reader is told: a Russian name, a description and a fitting role for every
// control, page windows as windows named by their captions, and the farewell text's links as
// links that can be listed and followed.
#include "components.h"
#include "opener.h"
#include "testmain.h"

#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/form_3d/form_3d.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "pages/theend/theend.h"
#include "platform/richedit.h"

#include <QAccessible>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextBlock>

// The test functions share one set of forms and one recorder. Those that edit the farewell text
// undo their edits, as the others count on its four links standing in their first order.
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
    void farewellLinks();
    void typedLinkIsListed();
    void linkObjectsKeepTheirLinks_data();
    void linkObjectsKeepTheirLinks();

private:
    static QAccessibleInterface *accessible(QObject *object)
    {
        // Qt keeps one interface for each object and owns it, so callers compare the pointers and
        // do not delete them.
        return QAccessible::queryAccessibleInterface(object);
    }
    // Looked up at each call, as the form exists only between initTestCase and cleanupTestCase.
    RichEdit *view() const { return frmTheEnd->findChild<RichEdit *>("JvRichEdit1"); }
    static QStringList addresses()
    {
        // In the order the links stand in the text, which is also the order of the accessible
        // children: index i here is child i.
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

    OpenerRecorder m_opener;
};

void AccessibilityTest::initTestCase()
{
    createForms();
    frmTheEnd->show();
    // The link tests ask for rectangles on the screen and for the link under a point, which need a
    // window that has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(frmTheEnd));
}

void AccessibilityTest::cleanupTestCase()
{
    destroyForms();
}

void AccessibilityTest::controls_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");

    QTest::newRow("address box") << "address"
                                 << "url"
                                 << "Адрес сайта" << QAccessible::EditableText;
    QTest::newRow("Continue") << "address"
                              << "btnNext"
                              << "Продолжить" << QAccessible::Button;
    QTest::newRow("picture") << "preview"
                             << "Image1"
                             << "Снимок сайта" << QAccessible::Graphic;
    QTest::newRow("Promote") << "preview"
                             << "btnNext"
                             << "Раскрутить" << QAccessible::Button;
    QTest::newRow("preview's Back") << "preview"
                                    << "btnPrev"
                                    << "Назад" << QAccessible::Button;
    QTest::newRow("card") << "scene"
                          << "GLSceneViewer1"
                          << "Вращающаяся карточка с сайтом" << QAccessible::Animation;
    QTest::newRow("Finish") << "scene"
                            << "btnNext"
                            << "Завершить" << QAccessible::Button;
    QTest::newRow("scene's Back") << "scene"
                                  << "btnPrev"
                                  << "Назад" << QAccessible::Button;
    // The role is that of an editable text, not of a static one: the link tests below type into
    // this same view.
    QTest::newRow("farewell text") << "farewell"
                                   << "JvRichEdit1"
                                   << "Благодарность и ссылки" << QAccessible::EditableText;
    QTest::newRow("Exit") << "farewell"
                          << "btnNext"
                          << "Выход" << QAccessible::Button;
    QTest::newRow("farewell's Back") << "farewell"
                                     << "btnPrev"
                                     << "Назад" << QAccessible::Button;
}

void AccessibilityTest::controls()
{
    QFETCH(QString, page);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    // The search starts from the row's page because the names repeat: each page has a btnNext of
    // its own, and three have a btnPrev.
    QWidget *widget = ui::page(page)->findChild<QWidget *>(control);
    QVERIFY(widget);
    QAccessibleInterface *iface = accessible(widget);
    QVERIFY(iface && iface->isValid());
    QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->role(), role);
    const QString description = iface->text(QAccessible::Description);
    // A description must say more than the name does. An empty one, or the name repeated, fails
    // here.
    QVERIFY2(description.size() > name.size(), qPrintable(description));
    // Arrow marks are for the eye and would be noise when read aloud.
    QVERIFY(!description.contains(QLatin1String("<<")) &&
            !description.contains(QLatin1String(">>")));
}

void AccessibilityTest::addressBoxIsLabelled()
{
    // The example text beside the box is its label.
    const auto labels =
        accessible(frmMain->findChild<QWidget *>("url"))->relations(QAccessible::Label);
    // Each relation is a pair of the related interface and the kind of relation, so first.first is
    // the label's interface.
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), frmMain->findChild<QLabel *>("Label1"));
}

void AccessibilityTest::pageWindows_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("caption");
    QTest::newRow("address") << "address"
                             << "Раскрутка сайта tornivo v1.04";
    QTest::newRow("preview") << "preview"
                             << "Раскрутка сайта";
    QTest::newRow("scene") << "scene"
                           << "Раскрутка сайта";
    QTest::newRow("farewell") << "farewell"
                              << "Раскрутка завершена успешно";
}

void AccessibilityTest::pageWindows()
{
    QFETCH(QString, page);
    QFETCH(QString, caption);
    QCOMPARE(ui::page(page)->windowTitle(), caption);
    // The window's name is checked against the same caption as its title, so a separate accessible
    // name that strays from the title fails.
    QAccessibleInterface *iface = accessible(ui::page(page));
    QCOMPARE(iface->role(), QAccessible::Window);
    QCOMPARE(iface->text(QAccessible::Name), caption);
}

void AccessibilityTest::farewellLinks()
{
    QAccessibleInterface *text = accessible(view());
    QAccessibleTextInterface *reading = text->textInterface();
    QVERIFY(reading);
    // The reading interface and the view must agree character for character, since the links'
    // start and end indexes below count in this text.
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
        // child() and indexOfChild() must be each other's inverse; the edit tests rely on this to
        // find a link that has moved.
        QCOMPARE(text->indexOfChild(link), i);
        QCOMPARE(text->child(i), link); // the same object each time it is asked for
        // Where the link stands in the text, and on the screen.
        QAccessibleHyperlinkInterface *hyperlink = link->hyperlinkInterface();
        QVERIFY(hyperlink);
        // The end index is one past the last character: a link of 20 characters that starts at 100
        // ends at 120, which is the range text() takes.
        QCOMPARE(reading->text(hyperlink->startIndex(), hyperlink->endIndex()), addresses[i]);
        QVERIFY(!link->rect().isEmpty());
        // Both rect() and childAt() use screen coordinates, so the centre goes in unconverted.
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
    // Blocks count from 0, so this is the fourteenth line, which lies between the third and the
    // fourth link.
    QTextCursor cursor(view()->document()->findBlockByNumber(13));
    cursor.movePosition(QTextCursor::EndOfBlock);
    view()->setTextCursor(cursor);
    view()->setFocus();
    QTest::keyClicks(view(), "http://typed.example/");
    QCOMPARE(text->childCount(), before + 1);
    // The typed link takes index 3 and pushes the last one to 4: children follow the order of the
    // text, not the order in which they were made.
    QCOMPARE(text->child(3)->text(QAccessible::Name), "http://typed.example/");
    // Empties the whole history instead of counting steps, as typed characters may be merged into
    // one undo step.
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
    // Moves every link 24 characters on, the line break included, and one line down. The set of
    // links stays the same, so no change is to be announced.
    QTest::newRow("text before the links") << 1 << QString() << 0 << "Новая строка\nи ещё одна "
                                           << QList<bool>{true, true, true, true} << false;
    // The four old objects stay valid but move from indexes 0 to 3 to indexes 1 to 4. The space at
    // the end keeps the new address apart from the text behind it.
    QTest::newRow("a link before the links") << 1 << QString() << 0 << "http://new.example/ "
                                             << QList<bool>{true, true, true, true} << true;
    QTest::newRow("plain text between the links")
        << 10 << QString() << 0 << "слово " << QList<bool>{true, true, true, true} << false;
    // "адресу " ends right where the first partner's address begins, so removing as many
    // characters as the address has takes out exactly that link, number 1 in the list.
    QTest::newRow("a link removed") << 9 << "адресу " << int(first.size()) << QString()
                                    << QList<bool>{true, false, true, true} << true;
    // The longer address counts as another link: the old object becomes invalid instead of quietly
    // standing for a new target.
    QTest::newRow("a link made longer by typing behind it")
        << 9 << "адресу " + first << 0 << "x" << QList<bool>{true, false, true, true} << true;
    // The counterpart of the row above: a space does not belong to an address, so the same place
    // gives no change.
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
    // The objects are collected before the edit and used after it, as a screen reader would hold
    // on to them.
    for (int i = 0; i < text->childCount(); ++i)
        links.append(text->child(i));
    QCOMPARE(links.size(), 4);

    // A failed check returns from the function at once; the guard still restores the text then, so
    // the next row starts from the same four links.
    const auto undo = qScopeGuard([this] {
        while (view()->document()->isUndoAvailable())
            view()->undo();
    });
    QSignalSpy linksChanged(view(), &RichEdit::linksChanged);
    // The rows count lines from 1, the document from 0. An empty "after" is found at 0, which is
    // the start of the line.
    const QTextBlock block = view()->document()->findBlockByNumber(line - 1);
    const qsizetype at = block.text().indexOf(after);
    // A text not found would give -1 and put the edit in a wrong place, so the row fails here
    // instead.
    QVERIFY(at >= 0);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + int(at + after.size()));
    // Selects the characters to remove, which insertText then replaces. With 0 removed nothing is
    // selected and the text is merely inserted.
    cursor.setPosition(cursor.position() + removed, QTextCursor::KeepAnchor);
    cursor.insertText(inserted);
    // One edit is announced at most once, even where one link goes and another takes its place, as
    // in the "x" row.
    QCOMPARE(linksChanged.count(), childrenChanged ? 1 : 0);

    for (int i = 0; i < links.size(); ++i) {
        QAccessibleInterface *link = links[i];
        // Objects whose link is gone must still answer calls, reporting themselves as invalid.
        QCOMPARE(link->isValid(), valid[i]);
        QCOMPARE(link->state().invalid, !valid[i]);
        // Pressed in either case: a valid link opens its address, an invalid one must do nothing.
        // Reading the recorder also clears it for the next link.
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        if (!valid[i]) {
            QCOMPARE(text->indexOfChild(link), -1);
            QCOMPARE(m_opener.opened(), QStringList());
            continue;
        }
        // Still its own link, wherever it now stands.
        QCOMPARE(link->text(QAccessible::Name), addresses()[i]);
        // Goes through indexOfChild because the index may no longer be i: with a link added in
        // front, object 0 is now child 1.
        QCOMPARE(text->child(text->indexOfChild(link)), link);
        // The inner opened() is this class's list of expected addresses, the other the recorder's
        // log. Index i still fits, as the objects were collected in the links' first order.
        QCOMPARE(m_opener.opened(), QStringList{opened()[i]});
    }
}

// Where a desktop is named, main returns the rerun's status before the test object, and with it
// the recorder, is made.
TORNIVO_TEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"

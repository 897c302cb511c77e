// SPDX-License-Identifier: MIT
// The farewell page: its text, the links in it, where a click on them leads, Back and Exit.
#include "tests/support/testmain.h"

#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/forms.h"
#include "pages/theend/theend.h"
#include "platform/text/richedit.h"
#include "platform/text/shellopen.h"
#include "shell/handoff.h"
#include "tests/support/opener.h"
#include "tools/driver/components.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>

// One press or release of a row in mouse_data(). mouse() replays a MouseButtonPress as a press and
// any other type as a release, so no other event type belongs here.
struct MouseStep
{
    QEvent::Type type;
    Qt::MouseButton button;
    QPoint at;
};
using MouseSteps = QList<MouseStep>;
// Lets a whole list of steps be a column of the test table: addColumn and QFETCH keep their values
// by meta-type. It has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(MouseSteps)

class FarewellTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order they are declared, all on one page and one text. The
    // tests that find a link by its line number come before backKeepsEverything(), which leaves
    // its added text in place, and exitEndsTheProgram() comes last because it leaves the page
    // hidden.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void text();
    void view();
    void linkClick_data();
    void linkClick();
    void mouse_data();
    void mouse();
    void pointingHandOverLinks();
    void rightClickOnLinkShowsNoMenu();
    void pastingNothing_data();
    void pastingNothing();
    void typing_data();
    void typing();
    void backKeepsEverything_data();
    void backKeepsEverything();
    void exitEndsTheProgram();

private:
    // Tests with a column named "opened" have a local variable of that name from QFETCH, which
    // hides this method; they call it as this->opened().
    QStringList opened() { return m_opener.opened(); }

    // Set once in initTestCase() and shared by the tests, so a change to the text or the scroll
    // position made in one test is still there in the next unless that test takes it back.
    RichEdit *m_view = nullptr;
    OpenerRecorder m_opener;
};

// The pages must exist before the view can be looked up in one, and the page must be on the screen
// before any test asks for a character's position or sends the mouse there.
void FarewellTest::initTestCase()
{
    createForms();
    m_view = ui::JvRichEdit1(frmTheEnd);
    frmTheEnd->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmTheEnd, DueMs));
}

// After this m_view no longer points to a usable view; nothing may touch it later.
void FarewellTest::cleanupTestCase()
{
    destroyForms();
}

// Runs before each test function and each row of its table. The rows compare with their own links
// alone, so a link left over from an earlier row is reported here and not as a wrong result of the
// next one.
void FarewellTest::init()
{
    QCOMPARE(opened(), QStringList());
}

namespace {

// The middle of a character of the view's text, in viewport coordinates; line counts from 1.
QPoint pointAt(const QTextEdit *view, int line, qsizetype column)
{
    const QTextBlock block = view->document()->findBlockByNumber(line - 1);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + int(column));
    const QRect left = view->cursorRect(cursor);
    cursor.movePosition(QTextCursor::NextCharacter);
    const QRect right = view->cursorRect(cursor);
    return {(left.x() + right.x()) / 2, left.center().y()};
}

// The middle of a text where it stands in a line, or of one of its characters.
QPoint pointAt(const QTextEdit *view, int line, QStringView text, qsizetype offset = -1)
{
    const QString lineText = view->document()->findBlockByNumber(line - 1).text();
    const qsizetype start = lineText.indexOf(text);
    // Without the text, indexOf gives -1 and the point would land on some unrelated character.
    Q_ASSERT(start >= 0);
    return pointAt(view, line, start + (offset < 0 ? text.size() / 2 : offset));
}

// Press and release at the same point, the plain case; rows that move or mix buttons between the
// two write their steps out.
MouseSteps click(Qt::MouseButton button, QPoint at)
{
    return {{QEvent::MouseButtonPress, button, at}, {QEvent::MouseButtonRelease, button, at}};
}

} // namespace

void FarewellTest::text()
{
    const QStringList lines{
        "",
        "   Спасибо, что воспользовались бесплатной программой раскрутки сайта.",
        "   Надеемся, нам удалось сделать программу, которая действительно раскручивает Ваш сайт.",
        "   Вы всегда можете скачать обновления по адресу "
        "http://www.tornivo.example/download/tornivo/",
        "   Там же Вы всегда сможете найти другие наши программные решения.",
        "",
        "   Если Вам нужна была не раскрутка, а ПРОДВИЖЕНИЕ САЙТА,",
        "   то рекомендуем воспользоваться двумя онлайн сервисами:",
        "  1) Сервис регистрации в каталогах по адресу http://www.catalog-partner.example/",
        "   С помощью данного сервиса Вы сможете зарегистрировать свой сайт в тысячу каталогов.",
        "  2) Сервис не прямого обмена между сайтами по адресу http://www.link-exchange.example/",
        "   Обмен между сайтами напрямую учитывается поисковыми машинами и имеет плохой эффект",
        "   С помощью данного сервиса можно производить обмен через куплю / продажу прямых "
        "текстовых ссылок",
        "  ",
        "",
        "",
        "   Мы еще раз благодарим, что Вы воспользовались нашим бесплатным и, несомненно, "
        "полезным программным продуктом. Другие ",
        "программные продукты Вы всегда можете скачать с нашего сайта по адресу "
        "www.tornivo.example.",
    };
    QStringList paragraphs;
    // Walks paragraphs, not the rows they wrap into, so the result does not depend on the view's
    // width. The block after the last one is invalid and ends the loop.
    for (QTextBlock block = m_view->document()->begin(); block.isValid(); block = block.next())
        paragraphs.append(block.text());
    QCOMPARE(paragraphs, lines);
}

void FarewellTest::view()
{
    // Editable rich text in the page font; the text is shorter than the view, so there is no
    // scroll bar at all.
    QVERIFY(!m_view->isReadOnly());
    QVERIFY(m_view->acceptRichText());
    QCOMPARE(m_view->font(), frmTheEnd->font());
    // The document has a default font of its own beside the widget's, so both are compared with
    // the page's.
    QCOMPARE(m_view->document()->defaultFont(), frmTheEnd->font());
    QVERIFY(!m_view->verticalScrollBar()->isVisible());
    QVERIFY(!m_view->horizontalScrollBar()->isVisible());
}

void FarewellTest::linkClick_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("opened");

    // The two rows below spell the expected addresses out in full, which pins the values of these
    // constants; the later rows can then rely on them.
    const QString first = TfrmTheEnd::FirstPartner.referral.toString();
    const QString second = TfrmTheEnd::SecondPartner.referral.toString();
    QTest::newRow("first partner's home") << "http://www.catalog-partner.example/" << Qt::LeftButton
                                          << "http://www.catalog-partner.example/pr/p.php?10472";
    QTest::newRow("second partner's home, right button")
        << "http://www.link-exchange.example/" << Qt::RightButton
        << "http://www.link-exchange.example/?p=10472";
    // A partner's domain counts wherever it stands in the link, not only as the host: here it is
    // part of a path on another site, and the referral address is opened all the same.
    QTest::newRow("first partner's domain in a path")
        << "http://www.elsewhere.example/go/catalog-partner.example/" << Qt::LeftButton << first;
    QTest::newRow("second partner's domain in a query")
        << "https://elsewhere.example/?from=link-exchange.example" << Qt::LeftButton << second;
    QTest::newRow("first partner's domain in a mail address")
        << "mailto:info@catalog-partner.example" << Qt::LeftButton << first;
    // With both domains in one link the second partner's wins, whichever comes first; the next row
    // has them in the opposite order.
    QTest::newRow("both, first partner's host")
        << "http://www.catalog-partner.example/?to=link-exchange.example" << Qt::LeftButton
        << second;
    QTest::newRow("both, second partner's host")
        << "http://www.link-exchange.example/catalog-partner.example" << Qt::RightButton << second;
    // Anything else is opened exactly as clicked, byte for byte.
    const auto itself = [](const char *name, const QString &link) {
        QTest::newRow(name) << link << Qt::LeftButton << link;
    };
    // The partner's domain is looked for with its exact letter case, so these two spellings do not
    // match and are opened unchanged.
    itself("other letter case", "http://www.Catalog-Partner.example/");
    itself("capitals", "HTTP://WWW.LINK-EXCHANGE.EXAMPLE/");
    itself("maker's download page", "http://www.tornivo.example/download/tornivo/");
    itself("percent signs", "http://a.example/100%/50%25/%zz?q=%");
    itself("port, query and fragment", "https://a.example:8443/p/?q=1&r=%41;s#part/2");
    itself("Cyrillic host and path", QStringLiteral("http://пример.рф/путь/к?слово=да#конец"));
    itself("brackets", "http://[::1]:8080/a_(b)/[c]{d}");
    itself("quotes and shell characters", "http://a.example/it's/\"q\"/`x`/$(y)/$HOME;a&b|c");
    // The inserted address splits the domain into "catalo" and "g-partner.example", so it no
    // longer occurs in one piece and no referral takes the link's place.
    itself("a link typed into a partner's host name",
           "http://www.catalohttp://www.tornivo.exampleg-partner.example/");
    QTest::newRow("maker's host") << "www.tornivo.example" << Qt::LeftButton
                                  << "http://www.tornivo.example";
    QTest::newRow("host name in capitals")
        << "WWW.Tornivo.Example" << Qt::RightButton << "http://WWW.Tornivo.Example";
}

// Calls the page's handler directly, without the mouse, so links that do not occur in the text can
// be tried as well. The list must hold exactly one address: nothing opened, or the same link
// opened twice, fails.
void FarewellTest::linkClick()
{
    QFETCH(QString, link);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, opened);
    frmTheEnd->JvRichEdit1URLClick(link, button);
    QCOMPARE(this->opened(), QStringList{opened});
}

// The points are worked out while the table is built, before its first row runs, so the view has
// to be shown and its text unchanged and unscrolled by then.
void FarewellTest::mouse_data()
{
    QTest::addColumn<MouseSteps>("steps");
    QTest::addColumn<QStringList>("opened");

    const QPoint download = pointAt(m_view, 4, TfrmTheEnd::MakerDownloadPage);
    const QPoint first = pointAt(m_view, 9, TfrmTheEnd::FirstPartner.home);
    const QPoint second = pointAt(m_view, 11, TfrmTheEnd::SecondPartner.home);
    const QPoint host = pointAt(m_view, 18, TfrmTheEnd::MakerHost);
    const QPoint plain = pointAt(m_view, 10, u"сервиса");
    const QString firstReferral = TfrmTheEnd::FirstPartner.referral.toString();
    const QString secondReferral = TfrmTheEnd::SecondPartner.referral.toString();
    const QString hostUrl = QStringLiteral("http://www.tornivo.example");
    constexpr auto Press = QEvent::MouseButtonPress;
    constexpr auto Release = QEvent::MouseButtonRelease;
    constexpr auto Left = Qt::LeftButton;
    constexpr auto Right = Qt::RightButton;

    QTest::newRow("download page")
        << click(Left, download) << QStringList{TfrmTheEnd::MakerDownloadPage.toString()};
    QTest::newRow("first partner") << click(Left, first) << QStringList{firstReferral};
    QTest::newRow("second partner") << click(Left, second) << QStringList{secondReferral};
    QTest::newRow("host name") << click(Left, host) << QStringList{hostUrl};
    QTest::newRow("right button") << click(Right, first) << QStringList{firstReferral};
    QTest::newRow("right button on host name") << click(Right, host) << QStringList{hostUrl};
    // The host name has 19 characters, so offsets 0 and 18 are its ends. Press and release need
    // only be on the same link, not at the same point.
    QTest::newRow("from first to last character")
        << MouseSteps{{Press, Left, pointAt(m_view, 18, TfrmTheEnd::MakerHost, 0)},
                      {Release, Left, pointAt(m_view, 18, TfrmTheEnd::MakerHost, 18)}}
        << QStringList{hostUrl};

    // The release of the other button in between ends the click: the left release that follows,
    // still on the link, opens nothing.
    QTest::newRow("left pressed, right released")
        << MouseSteps{{Press, Left, first}, {Release, Right, first}, {Release, Left, first}}
        << QStringList{};
    QTest::newRow("right pressed, left released")
        << MouseSteps{{Press, Right, first}, {Release, Left, first}, {Release, Right, first}}
        << QStringList{};
    // A second button pressed while the first is down cancels the click for both; neither release
    // opens the link.
    QTest::newRow("both buttons") << MouseSteps{{Press, Left, first},
                                                {Press, Right, first},
                                                {Release, Right, first},
                                                {Release, Left, first}}
                                  << QStringList{};
    QTest::newRow("pressed on one link, released on another")
        << MouseSteps{{Press, Left, first}, {Release, Left, second}} << QStringList{};
    QTest::newRow("pressed on a link, released beside it")
        << MouseSteps{{Press, Left, first}, {Release, Left, plain}} << QStringList{};
    QTest::newRow("pressed beside a link, released on it")
        << MouseSteps{{Press, Right, plain}, {Release, Right, first}} << QStringList{};
    QTest::newRow("middle button") << click(Qt::MiddleButton, first) << QStringList{};
    // Offset 7 is the full stop that ends the sentence. It touches the host name but is not part
    // of the link.
    QTest::newRow("full stop after the host name")
        << click(Left, pointAt(m_view, 18, u"example.", 7)) << QStringList{};
    QTest::newRow("right of the line's end")
        << click(Left, {m_view->viewport()->width() - 4, first.y()}) << QStringList{};
    // The same downwards: the point is straight below the host name in the last line, whose
    // characters are the nearest text.
    QTest::newRow("below the last line")
        << click(Left, {host.x(), m_view->viewport()->height() - 4}) << QStringList{};
    QTest::newRow("plain text") << click(Left, plain) << QStringList{};
}

void FarewellTest::mouse()
{
    QFETCH(MouseSteps, steps);
    QFETCH(QStringList, opened);
    for (const MouseStep &step : steps) {
        // The events go to the viewport, the child widget that receives a text view's mouse input
        // and whose coordinates pointAt() gives.
        if (step.type == QEvent::MouseButtonPress)
            QTest::mousePress(m_view->viewport(), step.button, {}, step.at);
        else
            QTest::mouseRelease(m_view->viewport(), step.button, {}, step.at);
    }
    QCOMPARE(this->opened(), opened);
}

void FarewellTest::pointingHandOverLinks()
{
    const auto shapeAt = [this](QPoint at) {
        // A move with no button held, sent straight to the viewport. It is handled before
        // sendEvent returns, so the shape can be read at once, and the real pointer's place plays
        // no part.
        QMouseEvent move(QEvent::MouseMove, at, m_view->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &move);
        return m_view->viewport()->cursor().shape();
    };
    QCOMPARE(shapeAt(pointAt(m_view, 9, TfrmTheEnd::FirstPartner.home)), Qt::PointingHandCursor);
    QCOMPARE(shapeAt(pointAt(m_view, 9, u"каталогах")), Qt::IBeamCursor);
    QCOMPARE(shapeAt(pointAt(m_view, 18, TfrmTheEnd::MakerHost)), Qt::PointingHandCursor);
    QCOMPARE(shapeAt(pointAt(m_view, 18, u"example.", 7)), Qt::IBeamCursor);
}

void FarewellTest::rightClickOnLinkShowsNoMenu()
{
    // The texts of the context menu that a right-click at a point brings up, if any.
    const auto menuAt = [this](QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_view->viewport()->mapToGlobal(at));
        // The menu has to be open when this returns, as a popup that does not wait for a choice;
        // no active popup means that no menu came up and gives an empty list.
        QApplication::sendEvent(m_view->viewport(), &event);
        QStringList texts;
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            // An action's text may carry its shortcut after a tab and an ampersand before the
            // access key; both are cut off, so that only the words are compared.
            for (const QAction *action : menu->actions())
                texts.append(action->text().section(u'\t', 0, 0).remove(u'&'));
            // Left open, the menu would be found again by the next call and taken for that call's
            // own.
            menu->close();
        }
        return texts;
    };
    QCOMPARE(menuAt(pointAt(m_view, 11, TfrmTheEnd::SecondPartner.home)), QStringList());
    // Elsewhere the standard editing menu, in Russian.
    QStringList menu = menuAt(pointAt(m_view, 11, u"обмена"));
    // Separators are actions with an empty text.
    menu.removeAll(QString());
    QCOMPARE(menu, QStringList({"Отменить действие", "Повторить действие", "Вырезать", "Копировать",
                                "Вставить", "Удалить", "Выделить всё"}));
}

void FarewellTest::pastingNothing_data()
{
    QTest::addColumn<QClipboard::Mode>("mode");
    QTest::newRow("Ctrl+V, empty clipboard") << QClipboard::Clipboard;
    QTest::newRow("middle click, no selection anywhere") << QClipboard::Selection;
}

void FarewellTest::pastingNothing()
{
    QFETCH(QClipboard::Mode, mode);
    QGuiApplication::clipboard()->clear(mode);
    const QString text = m_view->toPlainText();
    m_view->setFocus();
    if (mode == QClipboard::Clipboard)
        QTest::keyClick(m_view, Qt::Key_V, Qt::ControlModifier);
    else
        QTest::mouseClick(m_view->viewport(), Qt::MiddleButton, {}, pointAt(m_view, 2, u"Спасибо"));
    QCOMPARE(m_view->toPlainText(), text);
}

void FarewellTest::typing_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("clickOn");
    QTest::addColumn<QStringList>("opened");

    QTest::newRow("a typed address") << 14 << "http://typed.example/page"
                                     << "typed" << QStringList{"http://typed.example/page"};
    QTest::newRow("a typed host name, first partner's")
        << 14 << "see www.catalog-partner.example."
        << "catalog" << QStringList{TfrmTheEnd::FirstPartner.referral.toString()};
    // Text typed directly behind a link must not become part of it. This row clicks the new words
    // and expects nothing; the next clicks the old link and expects its address without them.
    QTest::newRow("text typed after a link is no link") << 4 << " and more"
                                                        << "more" << QStringList{};
    QTest::newRow("the link keeps its text")
        << 4 << " and more"
        << "download" << QStringList{TfrmTheEnd::MakerDownloadPage.toString()};
}

void FarewellTest::typing()
{
    QFETCH(int, line);
    QFETCH(QString, typed);
    QFETCH(QString, clickOn);
    QFETCH(QStringList, opened);

    QTextCursor cursor(m_view->document()->findBlockByNumber(line - 1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    m_view->setTextCursor(cursor);
    m_view->setFocus();
    QTest::keyClicks(m_view, typed);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, pointAt(m_view, line, clickOn));
    QCOMPARE(this->opened(), opened);

    // Takes the typing back step by step: the next row and the tests after this one look for their
    // text by line number and in the original wording.
    while (m_view->document()->isUndoAvailable())
        m_view->undo();
}

void FarewellTest::backKeepsEverything_data()
{
    QTest::addColumn<bool>("continueEnabled");
    QTest::newRow("Continue disabled") << false;
    QTest::newRow("Continue enabled") << true;
}

void FarewellTest::backKeepsEverything()
{
    QFETCH(bool, continueEnabled);

    // The user's own changes: text long enough to scroll, a selection, a scroll position.
    // A long line wraps at the view's width and a long text brings the vertical scroll bar.
    QTextCursor end(m_view->document());
    end.movePosition(QTextCursor::End);
    end.insertText("\n" + QString("длинная строка ").repeated(60));
    // Taken between the two insertions, while the cursor is still at the end of the long
    // paragraph; after the next one it would name the last short line.
    const QTextBlock longLine = end.block();
    end.insertText(QString("\nещё одна строка").repeated(40));
    QTRY_VERIFY_WITH_TIMEOUT(m_view->verticalScrollBar()->isVisible(), DueMs);
    // Checked after the wait for the scroll bar, when the view has laid the new text out. About
    // 900 characters must take more than one row, without a horizontal scroll bar.
    QVERIFY(longLine.layout()->lineCount() > 1);
    QVERIFY(!m_view->horizontalScrollBar()->isVisible());
    QTextCursor selection(m_view->document());
    // Anchor 5 and position 60 lie in the original text, so the paragraphs added at the end, twice
    // over by the second row, do not move them.
    selection.setPosition(5);
    selection.setPosition(60, QTextCursor::KeepAnchor);
    m_view->setTextCursor(selection);
    // Set after the selection, because setTextCursor scrolls the view to its cursor and would undo
    // this.
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum() / 2);
    const QString text = m_view->toPlainText();
    const int scroll = m_view->verticalScrollBar()->value();
    // At 0 the comparison at the end would also pass for a view that had been scrolled back to the
    // top.
    QVERIFY(scroll > 0);

    // Back from this page must leave the address page's Continue button as it was, enabled or not,
    // hence one row for each state.
    ui::btnNext(frmMain)->setEnabled(continueEnabled);
    frmTheEnd->move(210, 120);
    QTest::mouseClick(ui::btnPrev(frmTheEnd), Qt::LeftButton);
    QVERIFY(frmMain->isVisible());
    QVERIFY(frmTheEnd->isHidden());
    // The address page takes the place this page was moved to. The window manager may carry that
    // out a moment later, so the position is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(frmMain->pos(), QPoint(210, 120), DueMs);
    QCOMPARE(ui::btnNext(frmMain)->isEnabled(), continueEnabled);

    // A later run ends on this page again: nothing has been reset.
    pageHandOff(frmMain, frmTheEnd);
    QVERIFY(QTest::qWaitForWindowExposed(frmTheEnd, DueMs));
    QCOMPARE(m_view->toPlainText(), text);
    QCOMPARE(m_view->textCursor().anchor(), 5);
    QCOMPARE(m_view->textCursor().position(), 60);
    QCOMPARE(m_view->verticalScrollBar()->value(), scroll);
}

void FarewellTest::exitEndsTheProgram()
{
    frmTheEnd->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmTheEnd, DueMs));
    // Fires only once exec() below is running; a quit asked for before the event loop starts would
    // have no effect.
    QTimer::singleShot(0, frmTheEnd,
                       [] { QTest::mouseClick(ui::btnNext(frmTheEnd), Qt::LeftButton); });
    // Should the button not end the event loop, this ends it after ten seconds with code 1, so
    // that the test fails on the comparison with 0 and does not hang.
    QTimer giveUp;
    connect(&giveUp, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
    giveUp.start(10000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(frmTheEnd->isHidden());
}

TORNIVO_TEST_MAIN(FarewellTest)
#include "tst_farewell.moc"

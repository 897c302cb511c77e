// SPDX-License-Identifier: MIT
// The address page: the address rule as the user meets it, Continue's life through a load,
// the progress text, and a real load from the tests' own server.
#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "tests/support/testmain.h"
#include "tools/driver/components.h"
#include "tools/driver/sites.h"
#include "tools/driver/testserver.h"

#include <QSignalSpy>

// Drives one shared page and one local server through Qt Test: keys go into the address box, or
// the page's handlers are called directly, and the button, the two timers and the status bar are
// then read back. The page and the server live from initTestCase() to cleanupTestCase(), so text
// and counters carry over between tests. Before each test function, and before each row of its
// data, init() stops both timers and brings the page back in front. Qt Test runs the slots in the
// order declared, and startState() has to stay first because later tests change the address and
// the status bar it checks.
class AddressPageTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { destroyForms(); }
    void init();

    void startState();
    void theWindowShownIsTheWindowMade();
    void typingAppliesRule_data();
    void typingAppliesRule();
    void enterPressesContinueOnlyWhenEnabled_data();
    void enterPressesContinueOnlyWhenEnabled();
    void continueThroughALoad();
    void progressText_data();
    void progressText();
    void lateDocumentCompleteIsIgnored();
    void realLoadReportsProgressAndArmsCapture();
    void whiteSpaceAroundTheAddress_data();
    void whiteSpaceAroundTheAddress();
    void startAddress_data();
    void startAddress();

private:
    // The same object as frmMain, so it is usable only after createForms() has run.
    TfrmMain *page() const { return frmMain; }
    TestServer m_server;
    // Native handle taken before the first show; theWindowShownIsTheWindowMade() compares the
    // page's later handle with it.
    WId m_madeWindow = 0;
};

void AddressPageTest::initTestCase()
{
    createForms();
    // The page's native window as the page makes it, before anything is shown.
    m_madeWindow = page()->winId();
    // The browser's engine waits for the page's first frame.
    QVERIFY(!ui::WebBrowser1(page())->engineStarted());
    m_server.serve("/", Site::framed());
}

void AddressPageTest::init()
{
    // Every test starts from the address page in front, nothing pending.
    ui::Timer1(page())->setEnabled(false);
    // Some tests end with Timer2 running, such as lateDocumentCompleteIsIgnored(); left on, it
    // would spoil later checks that it is off.
    ui::Timer2(page())->setEnabled(false);
    frmPreview->hide();
    page()->show();
    QVERIFY(QTest::qWaitForWindowExposed(page(), DueMs));
    page()->activateWindow();
    // Being exposed is not enough: setFocus() gives a widget the keyboard focus only while its
    // window is active. A failure here makes Qt Test skip the test body.
    QVERIFY(QTest::qWaitForWindowActive(page(), DueMs));
}

void AddressPageTest::startState()
{
    QCOMPARE(ui::url(frmMain)->text(), TfrmMain::DefaultAddress);
    QCOMPARE(ui::Label1(frmMain)->text(),
             QStringLiteral("Укажите адрес сайта, который надо раскрутить, например ") +
                 TfrmMain::DefaultAddress);
    QVERIFY(ui::btnNext(frmMain)->isEnabled());
    QVERIFY(ui::StatusBar(frmMain)->currentMessage().isEmpty());
    QCOMPARE(ui::Timer1(page())->interval(), 1000);
    QCOMPARE(ui::Timer2(page())->interval(), 10000);
    // A renderer silent until Continue comes back is ended.
    QCOMPARE(ui::WebBrowser1(page())->hangLimit(), ui::Timer2(page())->interval());
}

void AddressPageTest::theWindowShownIsTheWindowMade()
{
    // The engine is set up once the page is on the screen.
    QTRY_VERIFY_WITH_TIMEOUT(ui::WebBrowser1(page())->engineStarted(), DueMs);
    // Once the browser's view has come (it comes with the engine), the page is still
    // in the native window it was made with: a window replaced after it was made may already be
    // on the screen, and would vanish under the user's hands.
    QTRY_VERIFY_WITH_TIMEOUT(ui::WebBrowser1(page())->focusProxy(), DueMs);
    QCoreApplication::processEvents();
    QCOMPARE(page()->winId(), m_madeWindow);
}

void AddressPageTest::typingAppliesRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("10 characters") << "http://abc" << false;
    QTest::newRow("11 characters") << "http://abcd" << true;
    QTest::newRow("https, 11") << "https://abc" << true;
    // Both this row and the leading space one are long enough, at 11 and 12 characters, so it is
    // the beginning that is refused: it must match exactly, case included.
    QTest::newRow("capitals") << "HTTP://abcd" << false;
    QTest::newRow("leading space") << " http://abcd" << false;
    QTest::newRow("trailing spaces") << "http://ab   " << true;
}

void AddressPageTest::typingAppliesRule()
{
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    ui::url(frmMain)->setFocus();
    ui::url(frmMain)->selectAll();
    QTest::keyClick(ui::url(frmMain), Qt::Key_Backspace);
    QVERIFY(!ui::btnNext(frmMain)->isEnabled()); // an empty box disables Continue
    QTest::keyClicks(ui::url(frmMain), typed);
    QCOMPARE(ui::btnNext(frmMain)->isEnabled(), enabled);
}

void AddressPageTest::enterPressesContinueOnlyWhenEnabled_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("onButton");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("pressed");
    // A row's values must have exactly the column's type, so the single modifier enums are wrapped
    // as Qt::KeyboardModifiers here and below.
    const auto none = Qt::KeyboardModifiers(Qt::NoModifier);
    const QString good = m_server.url("/").toString();
    QTest::newRow("in the box, enabled") << good << false << none << true;
    QTest::newRow("in the box, disabled") << "http://a" << false << none << false;
    QTest::newRow("on Continue") << good << true << none << true;
    QTest::newRow("with Ctrl") << good << false << Qt::KeyboardModifiers(Qt::ControlModifier)
                               << false;
    QTest::newRow("with Shift") << good << false << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                << false;
}

void AddressPageTest::enterPressesContinueOnlyWhenEnabled()
{
    QFETCH(QString, address);
    QFETCH(bool, onButton);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, pressed);
    ui::url(frmMain)->clear();
    QTest::keyClicks(ui::url(frmMain), address);
    // Made after the typing, so it counts only what the Return key causes.
    QSignalSpy clicks(ui::btnNext(frmMain), &QPushButton::clicked);
    QWidget *target = onButton ? static_cast<QWidget *>(ui::btnNext(frmMain)) : ui::url(frmMain);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return, modifiers);
    QCOMPARE(clicks.count(), pressed ? 1 : 0);
    // init() stopped Timer2 before this row, so finding it on means this press started it.
    QCOMPARE(ui::Timer2(page())->enabled(), pressed);
}

void AddressPageTest::continueThroughALoad()
{
    ui::url(frmMain)->clear();
    QTest::keyClicks(ui::url(frmMain), m_server.url("/").toString());
    QVERIFY(ui::btnNext(frmMain)->isEnabled());

    // Handlers are called directly, so the ten seconds of Timer2 need not pass.
    page()->btnNextClick();
    QVERIFY(!ui::btnNext(frmMain)->isEnabled());
    QVERIFY(ui::Timer2(page())->enabled());

    page()->Timer2Timer(); // ten seconds on: Continue is back, Timer2 keeps running
    QVERIFY(ui::btnNext(frmMain)->isEnabled());
    QVERIFY(ui::Timer2(page())->enabled());

    page()->btnNextClick(); // a second press leaves Timer2 as it is
    QVERIFY(!ui::btnNext(frmMain)->isEnabled());
    page()->Timer2Timer();
    QVERIFY(ui::btnNext(frmMain)->isEnabled());

    // Editing the address applies the rule at once, also while loading.
    QTest::keyClick(ui::url(frmMain), Qt::Key_End);
    QTest::keyClicks(ui::url(frmMain), "x");
    QVERIFY(ui::btnNext(frmMain)->isEnabled());

    page()->WebBrowser1DocumentComplete();
    QVERIFY(!ui::Timer2(page())->enabled());
    QVERIFY(ui::Timer1(page())->enabled());
    QVERIFY(ui::btnNext(frmMain)->isEnabled()); // not touched by the notification
    // Timer1 would otherwise fire a second later, outside this test.
    ui::Timer1(page())->setEnabled(false);
}

void AddressPageTest::progressText_data()
{
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("progressMax");
    QTest::addColumn<QString>("text");
    QTest::newRow("ordinary") << 12345 << 67890 << "Загрузка документа: 12345/67890";
    QTest::newRow("negative") << -1 << 100 << "Загрузка документа: -1/100";
    // Values go into the text as given: a maximum below the progress is neither swapped nor
    // clamped.
    QTest::newRow("not reordered") << 100 << 0 << "Загрузка документа: 100/0";
    QTest::newRow("extremes") << int(INT_MIN) << int(INT_MAX)
                              << "Загрузка документа: -2147483648/2147483647";
}

void AddressPageTest::progressText()
{
    QFETCH(int, progress);
    QFETCH(int, progressMax);
    QFETCH(QString, text);
    page()->WebBrowser1ProgressChange(progress, progressMax);
    QCOMPARE(ui::StatusBar(frmMain)->currentMessage(), text);
}

void AddressPageTest::lateDocumentCompleteIsIgnored()
{
    // Switched on by hand so that a handler which stopped it despite the hidden page would be
    // noticed.
    ui::Timer2(page())->setEnabled(true);
    page()->hide();
    page()->WebBrowser1DocumentComplete();
    QVERIFY(!ui::Timer1(page())->enabled());
    QVERIFY(ui::Timer2(page())->enabled());
}

void AddressPageTest::realLoadReportsProgressAndArmsCapture()
{
    ui::url(frmMain)->clear();
    QTest::keyClicks(ui::url(frmMain), m_server.url("/").toString());
    QSignalSpy complete(ui::WebBrowser1(frmMain), &Browser::documentComplete);
    QTest::keyClick(ui::url(frmMain), Qt::Key_Return);
    QVERIFY(complete.wait(DueMs));
    QVERIFY(ui::Timer1(page())->enabled());
    QVERIFY(!ui::Timer2(page())->enabled());
    QVERIFY(ui::StatusBar(frmMain)->currentMessage().startsWith(
        QStringLiteral("Загрузка документа: ")));
    QCOMPARE(m_server.requests("/"), 1);
    ui::Timer1(page())->setEnabled(false); // the capture has its own tests
}

void AddressPageTest::whiteSpaceAroundTheAddress_data()
{
    QTest::addColumn<QString>("typed");
    // No slash at the end, so in the first two rows and the last the white space directly follows
    // the port digits, where a URL parser would take it for part of the port.
    const QString host = QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    QTest::newRow("a space after the port") << host + " ";
    QTest::newRow("two spaces after the port") << host + "  ";
    QTest::newRow("spaces after the path") << host + "/   ";
    QTest::newRow("a no-break space after the port") << host + QChar(0x00a0);
}

void AddressPageTest::whiteSpaceAroundTheAddress()
{
    // The box keeps what was typed; the browser loads the address inside the white space.
    QFETCH(QString, typed);
    ui::url(frmMain)->clear();
    QTest::keyClicks(ui::url(frmMain), typed);
    QSignalSpy complete(ui::WebBrowser1(frmMain), &Browser::documentComplete);
    const int requests = m_server.requests("/");
    QTest::keyClick(ui::url(frmMain), Qt::Key_Return);
    QVERIFY(complete.wait(DueMs));
    QCOMPARE(ui::url(frmMain)->text(), typed);
    QCOMPARE(m_server.requests("/"), requests + 1);
    QCOMPARE(ui::WebBrowser1(frmMain)->url(), m_server.url("/"));
    ui::Timer1(page())->setEnabled(false);
}

void AddressPageTest::startAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("passes the rule") << "https://given.example/page" << true;
    QTest::newRow("the default address") << TfrmMain::DefaultAddress << true;
    QTest::newRow("10 characters") << "http://abc" << false;
    // At 18 characters this is long enough, as is the local file at 21; both are refused for how
    // they begin.
    QTest::newRow("no scheme") << "given.example/page" << false;
    QTest::newRow("a local file") << "file:///tmp/page.html" << false;
    QTest::newRow("empty") << "" << false;
}

void AddressPageTest::startAddress()
{
    // An address given on the command line: shown as given, selected, Continue as the rule
    // says, and nothing loads.
    QFETCH(QString, address);
    QFETCH(bool, enabled);
    const QUrl loaded = ui::WebBrowser1(frmMain)->url();
    // Set to the opposite of the expected state, so the check below passes only if
    // setStartAddress() sets the button itself.
    ui::btnNext(frmMain)->setEnabled(!enabled);
    page()->setStartAddress(address);
    QCOMPARE(ui::url(frmMain)->text(), address);
    QCOMPARE(ui::url(frmMain)->selectedText(), address);
    QCOMPARE(ui::btnNext(frmMain)->isEnabled(), enabled);
    QVERIFY(!ui::Timer2(page())->enabled());
    // A load started by mistake would show only once events run, so it gets half a second to
    // change the browser's address.
    QTest::qWait(500);
    QCOMPARE(ui::WebBrowser1(frmMain)->url(), loaded);
}

TORNIVO_TEST_MAIN(AddressPageTest)
#include "tst_addresspage.moc"

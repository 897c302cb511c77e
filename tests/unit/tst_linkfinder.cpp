// SPDX-License-Identifier: MIT
#include "platform/text/linkfinder.h"

#include <QTest>

// The link finder is pure: it needs no application object and no display.
class TestLinkFinder : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a text and the exact links expected from it, in order; an empty list means
    // that nothing in the text may be taken for a link.
    void findsLinks_data();
    void findsLinks();
    void longTextInLinearTime_data();
    void longTextInLinearTime();
};

namespace {

// The links found, checked to lie inside the text, in order and without overlaps.
QStringList linkTexts(const QString &text)
{
    QStringList texts;
    // Starting at 0 also catches a negative start. A link may begin right where the last one
    // ended, but not before.
    qsizetype previousEnd = 0;
    for (const LinkRange &link : findLinks(text)) {
        if (link.start < previousEnd || link.length <= 0 || link.end() > text.size()) {
            // qFail() records the failure but doesn't leave the function. The empty list returned
            // next could equal a row's expected one, yet the row has failed already.
            QTest::qFail("link range out of order or outside the text", __FILE__, __LINE__);
            return {};
        }
        previousEnd = link.end();
        texts.append(text.sliced(link.start, link.length));
    }
    return texts;
}

} // namespace

void TestLinkFinder::findsLinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("links");

    // A braced list can't stand to the right of <<; as a function argument it turns into a
    // QStringList.
    const auto row = [](const char *name, const QString &text, const QStringList &links) {
        QTest::newRow(name) << text << links;
    };
    // The four addresses of the farewell text, as they stand there.
    row("download page",
        "   Вы всегда можете скачать обновления по адресу http://www.tornivo.example/download/"
        "tornivo/",
        {"http://www.tornivo.example/download/tornivo/"});
    row("first partner",
        "  1) Сервис регистрации в каталогах по адресу http://www.catalog-partner.example/",
        {"http://www.catalog-partner.example/"});
    row("second partner",
        "  2) Сервис не прямого обмена между сайтами по адресу http://www.link-exchange.example/",
        {"http://www.link-exchange.example/"});
    // The full stop ends the sentence and not the host, so it is left out.
    row("host and full stop", "скачать с нашего сайта по адресу www.tornivo.example.",
        {"www.tornivo.example"});

    row("every kind",
        "http://a.example https://b.example/x ftp://c.example/f mailto:me@d.example www.e.example",
        {"http://a.example", "https://b.example/x", "ftp://c.example/f", "mailto:me@d.example",
         "www.e.example"});
    row("whole text is a link", "http://a.example/p?q=1&r=2#s", {"http://a.example/p?q=1&r=2#s"});
    row("path, query and non-ASCII host", "см. http://пример.рф/путь?к=1, там",
        {"http://пример.рф/путь?к=1"});
    // One mark or several at the end are cut: the last address loses all three dots but keeps its
    // slash.
    row("trailing sentence marks",
        "http://a.example, http://b.example; http://c.example: www.d.example! www.e.example? "
        "http://f.example/...",
        {"http://a.example", "http://b.example", "http://c.example", "www.d.example",
         "www.e.example", "http://f.example/"});
    // The same marks stay when more of the address follows them.
    row("inner marks stay", "http://a.example/a.b,c;d:e!f?g 'x' ok",
        {"http://a.example/a.b,c;d:e!f?g"});
    row("quotes", "'http://a.example' \"www.b.example\" «http://c.example/» “www.d.example”",
        {"http://a.example", "www.b.example", "http://c.example/", "www.d.example"});
    row("enclosing brackets", "(http://a.example/) [www.b.example] {ftp://c.example}",
        {"http://a.example/", "www.b.example", "ftp://c.example"});
    // The full stop goes first, then the last bracket, which has no partner inside the link. The
    // one that closes "(bar" has its partner and stays.
    row("balanced brackets stay", "(see http://a.example/Foo_(bar)). http://b.example/[1]",
        {"http://a.example/Foo_(bar)", "http://b.example/[1]"});
    // An opening bracket with nothing after it is cut like a trailing mark.
    row("open bracket at the end", "http://a.example/x( www.b.example/(",
        {"http://a.example/x", "www.b.example/"});
    row("angle brackets", "<http://a.example/x>", {"http://a.example/x"});
    // U+2029 and U+2028 are the paragraph and line separators, which Qt's text documents use
    // besides the plain newline.
    row("ends at line breaks", "http://a.example\nwww.b.example\u2029http://c.example\u2028end",
        {"http://a.example", "www.b.example", "http://c.example"});
    row("ends at no-break space", "http://a.example\u00a0дальше", {"http://a.example"});
    // U+FFFC holds the place of an embedded object, such as an image, in a Qt text document.
    row("ends at an embedded object", "http://a.example\ufffc", {"http://a.example"});

    row("uppercase scheme and host",
        "HTTP://A.EXAMPLE/X Https://b.example WWW.C.EXAMPLE MAILTO:x@d",
        {"HTTP://A.EXAMPLE/X", "Https://b.example", "WWW.C.EXAMPLE", "MAILTO:x@d"});
    // The long s folds to a plain s under Unicode rules, so a Unicode comparison without case
    // would take this for https.
    row("only ASCII letters fold", "httpſ://a.example", {});

    row("other schemes",
        "file:///etc/passwd javascript:alert(1) sftp://a.example gopher://b "
        "data:text/html,x news:comp.lang",
        {});
    // A letter of any script, a digit or an underscore just before a beginning rules it out, and
    // so does a fourth w.
    row("in the middle of a word",
        "xhttp://a.example сайтwww.b.example 1ftp://c.example_mailto:d@e wwww.f.example", {});
    row("tail of a host or address",
        "mail.www.a.example user@www.b.example http-www.c.example "
        "/www.d.example",
        {});
    // Once the trailing marks and brackets are cut, nothing is left after the beginning, so there
    // is no link.
    row("beginning alone", "http:// www. mailto: https://... (www.)", {});
    row("empty", "", {});
    row("no link", "   Спасибо, что воспользовались бесплатной программой раскрутки сайта.", {});
}

void TestLinkFinder::findsLinks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, links);
    QCOMPARE(linkTexts(text), links);
}

void TestLinkFinder::longTextInLinearTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("links");

    // The texts run to millions of characters: the first row has 14 x 200,000 = 2.8 million.
    constexpr qsizetype N = 200000;
    // A quadratic finder takes hours over these; a linear one a few milliseconds.
    QTest::newRow("many links") << QString("www.a.example ").repeated(N)
                                << QStringList(N, "www.a.example");
    // The last bracket can be judged only by knowing the brackets of the whole million-character
    // link.
    QTest::newRow("one long link") << "http://a.example/" + QString(5 * N, 'x') + ")"
                                   << QStringList{"http://a.example/" + QString(5 * N, 'x')};
    // A million brackets have to be cut one after another; counting the link's brackets afresh for
    // each would make the work quadratic.
    QTest::newRow("unbalanced brackets")
        << "http://a.example/" + QString(5 * N, ')') << QStringList{"http://a.example/"};
    QTest::newRow("beginnings without addresses")
        << QString("http://").repeated(N) + "." << QStringList{QString("http://").repeated(N)};
    // Nearly every position looks like the start of www, but no dot ever follows.
    QTest::newRow("no link at all") << QString(5 * N, 'w') << QStringList{};
}

void TestLinkFinder::longTextInLinearTime()
{
    QFETCH(QString, text);
    QFETCH(QStringList, links);
    // No time is measured here; a quadratic finder would show by the row not coming to an end.
    QCOMPARE(linkTexts(text), links);
}

QTEST_APPLESS_MAIN(TestLinkFinder)
#include "tst_linkfinder.moc"

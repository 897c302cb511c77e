// SPDX-License-Identifier: MIT
#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/SDIMAIN/addressrule.h"

#include <QTest>

class AddressRuleTest : public QObject
{
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void megabyteAddress();
};

void AddressRuleTest::rule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("holds");

    QTest::newRow("http + 3 (10 chars)") << "http://abc" << false;
    QTest::newRow("http + 4 (11 chars)") << "http://abcd" << true;
    QTest::newRow("https + 2 (10 chars)") << "https://ab" << false;
    QTest::newRow("https + 3 (11 chars)") << "https://abc" << true;
    QTest::newRow("scheme in capitals") << "HTTP://abcd" << false;
    QTest::newRow("scheme in mixed case") << "Https://abcde" << false;
    QTest::newRow("leading space") << " http://abcd" << false;
    QTest::newRow("scheme not at the start") << "www.http://abcd" << false;
    // Nothing is trimmed before counting: 7 + 1 + 3 spaces = 11.
    QTest::newRow("trailing spaces count") << "http://a   " << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("scheme alone") << "https://" << false;
    QTest::newRow("other scheme") << "ftp://example.org" << false;
    QTest::newRow("default address") << TfrmMain::DefaultAddress << true;
    // Characters, not UTF-16 units: three astral characters are six units but three characters.
    QTest::newRow("non-BMP: 10 characters") << QStringLiteral("http://😀😀😀") << false;
    // 7 + 4 = 11 characters, though QString::size() gives 15.
    QTest::newRow("non-BMP: 11 characters") << QStringLiteral("http://😀😀😀😀") << true;
    QTest::newRow("Cyrillic host, 11 characters") << QStringLiteral("http://сайт") << true;
}

void AddressRuleTest::rule()
{
    QFETCH(QString, text);
    QFETCH(bool, holds);
    QCOMPARE(AddressRule::holds(text), holds);
}

void AddressRuleTest::megabyteAddress()
{
    const QString huge = QStringLiteral("http://") + QString(1 << 20, QLatin1Char('a'));
    QVERIFY(AddressRule::holds(huge));
    // One space in front is enough to refuse it, whatever the length.
    QVERIFY(!AddressRule::holds(QLatin1Char(' ') + huge));
}

QTEST_APPLESS_MAIN(AddressRuleTest)
#include "tst_addressrule.moc"

// SPDX-License-Identifier: MIT
// The package as a distribution builds it: the Debian source package, and the binary package
// built from it by dpkg-buildpackage. Two builds of one commit, in two folders, at two times,
// under another time zone and umask, give the same .deb to the byte, with no build folder
// named in the program; and lintian --pedantic finds nothing in the .deb or the .dsc but the
// overrides debian/ documents.
#include "tests/support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

class SourcePackageTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void twoBuildsGiveTheSamePackage();
    void noBuildFolderInTheProgram();
    void lintianFindsNothing_data();
    void lintianFindsNothing();

private:
    // Runs scripts/debian-package.sh into the folder; returns its output on failure.
    static QString build(const QString &folder, const QProcessEnvironment &environment);
    static QString onlyFile(const QString &folder, const QString &pattern);
    QTemporaryDir m_first;
    QTemporaryDir m_second;
};

namespace {

const QString SourceDir = QStringLiteral(TORNIVO_SOURCE_DIR);

} // namespace

QString SourcePackageTest::build(const QString &folder, const QProcessEnvironment &environment)
{
    QProcess script;
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.setStandardInputFile(QProcess::nullDevice());
    script.start(SourceDir + "/scripts/debian-package.sh", {folder});
    // As long as the build takes: a slow machine is no fault. CTest's limit for this test
    // ends a build that never does.
    if (!script.waitForFinished(-1))
        return "dpkg-buildpackage could not be run:\n" + QString::fromUtf8(script.readAll());
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        return QString::fromUtf8(script.readAll());
    return QString();
}

QString SourcePackageTest::onlyFile(const QString &folder, const QString &pattern)
{
    const QStringList found = QDir(folder).entryList({pattern}, QDir::Files);
    return found.size() == 1 ? folder + "/" + found.first() : QString();
}

void SourcePackageTest::initTestCase()
{
    QVERIFY(m_first.isValid() && m_second.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString first = build(m_first.filePath("build"), environment);
    QVERIFY2(first.isEmpty(), qPrintable(first.right(6000)));
    // The second build elsewhere, later, as another user might have it set up.
    environment.insert("TZ", "Asia/Tokyo");
    environment.insert("LC_ALL", "C.UTF-8");
    const mode_t previousMask = umask(0002);
    const QString second = build(m_second.filePath("elsewhere/build"), environment);
    umask(previousMask);
    QVERIFY2(second.isEmpty(), qPrintable(second.right(6000)));
}

void SourcePackageTest::twoBuildsGiveTheSamePackage()
{
    const QString first = onlyFile(m_first.filePath("build"), "tornivo_*_*.deb");
    const QString second = onlyFile(m_second.filePath("elsewhere/build"), "tornivo_*_*.deb");
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QFile a(first), b(second);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = a.readAll();
    QVERIFY(firstBytes.size() > 10000);
    QVERIFY2(firstBytes == b.readAll(), "the two builds gave different packages");
}

void SourcePackageTest::noBuildFolderInTheProgram()
{
    const QString package = onlyFile(m_first.filePath("build"), "tornivo_*_*.deb");
    QVERIFY(!package.isEmpty());
    QTemporaryDir tree;
    QProcess unpack;
    unpack.start("dpkg-deb", {"--extract", package, tree.path()});
    QVERIFY(unpack.waitForFinished(-1) && unpack.exitCode() == 0);
    QFile program(tree.filePath("usr/games/tornivo"));
    QVERIFY(program.open(QIODevice::ReadOnly));
    const QByteArray bytes = program.readAll();
    QVERIFY(!bytes.contains(QFile::encodeName(m_first.path())));
    QVERIFY(!bytes.contains(QFile::encodeName(SourceDir)));
    // Nor any of the compilers' names (.comment).
    QVERIFY(!bytes.contains("GCC: ("));
    // Its date is the last commit's.
    QProcess git;
    git.start("git", {"-C", SourceDir, "log", "-1", "--format=%ct"});
    QVERIFY(git.waitForFinished(-1) && git.exitCode() == 0);
    QCOMPARE(QFileInfo(program).lastModified().toSecsSinceEpoch(),
             git.readAll().trimmed().toLongLong());
}

void SourcePackageTest::lintianFindsNothing_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow(".deb") << "tornivo_*_*.deb";
    QTest::newRow(".dsc") << "tornivo_*.dsc";
}

void SourcePackageTest::lintianFindsNothing()
{
    QFETCH(QString, pattern);
    const QString file = onlyFile(m_first.filePath("build"), pattern);
    QVERIFY(!file.isEmpty());
    QProcess lintian;
    lintian.setProcessChannelMode(QProcess::MergedChannels);
    lintian.start("lintian",
                  {"--pedantic", "-I", "--fail-on", "error,warning,info,pedantic", file});
    QVERIFY(lintian.waitForFinished(-1));
    const QString output = QString::fromUtf8(lintian.readAll());
    QVERIFY2(lintian.exitCode() == 0, qPrintable(output));
    // A finding is a line such as "P: tornivo: tag"; overridden ones are not shown.
    static const QRegularExpression finding(QStringLiteral("^[EWIPXC]: "),
                                            QRegularExpression::MultilineOption);
    QVERIFY2(!finding.match(output).hasMatch(), qPrintable(output));
}

TORNIVO_TEST_MAIN(SourcePackageTest)
#include "tst_sourcepackage.moc"

// SPDX-License-Identifier: MIT
// The program as a distribution ships it. `cmake --install` puts the program, its icons, its
// desktop entry, its AppStream data and its manual page where the desktop finds them; the
// desktop entry, the AppStream data and the Debian package pass the distribution's checks; and
// the package installs into this system, starts with its icon, and goes away whole.
#include "tests/support/testmain.h"
#include "tools/desktop/desktop.h"
#include "tools/desktop/scratchhome.h"
#include "tools/driver/pages.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <unistd.h>

// Checks one Debian package and one install tree, both made from the finished build. initTestCase
// has cpack write the .deb into a temporary folder and unpacks it there; the check rows and the
// real installation take that package, while the install-tree test runs `cmake --install` into a
// folder of its own. Every tool except the started program goes through runTool, whose Outcome
// carries the output that most failure messages show. The last test changes the system itself, so
// it needs root and removes the package on every way out.
class InstallTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void installsProgramIconsAndDesktopEntry();
    void filesPassTheirChecks_data();
    void filesPassTheirChecks();
    void packageInstallsStartsAndRemovesCleanly();

private:
    // Holds the .deb and, under "tree", its unpacked files. The folder is deleted with the test
    // object, so m_package is a valid path for as long as the tests run.
    QTemporaryDir m_packageFolder;
    // Full path of the .deb, empty until initTestCase has found it.
    QString m_package;
};

namespace {

const QString SourceDir = QStringLiteral(TORNIVO_SOURCE_DIR);
const QString BinaryDir = QStringLiteral(TORNIVO_BINARY_DIR);

struct Outcome
{
    bool finished = false;
    // Stays -1 after a crash or a kill at the time limit, so a caller need only compare it with 0.
    int exitCode = -1;
    QString output; // standard output and error together
};

// A tool takes as long as the machine makes it: CTest's limit on the test bounds it.
Outcome runTool(const QString &program, const QStringList &arguments,
                const QString &workingFolder = QString())
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    process.setProcessEnvironment(environment);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    Outcome outcome;
    outcome.finished = process.waitForFinished(-1);
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.output = QString::fromUtf8(process.readAll());
    if (process.error() != QProcess::UnknownError)
        outcome.output += process.errorString();
    return outcome;
}

bool packageIsInstalled()
{
    // A package removed but with its configuration left reads "deinstall ok config-files", and an
    // unknown one gives an error message; neither starts with these words, so both count as not
    // installed.
    return runTool(QStringLiteral("dpkg-query"), {"-W", "-f=${Status}", "tornivo"})
        .output.startsWith(QLatin1String("install ok installed"));
}

// Waits for dpkg's lock rather than failing when another apt-get holds it.
Outcome apt(const QStringList &arguments, const QString &workingFolder = QString())
{
    return runTool(QStringLiteral("apt-get"),
                   QStringList{"-y", "-q", "-o", "DPkg::Lock::Timeout=600"} + arguments,
                   workingFolder);
}

} // namespace

void InstallTest::initTestCase()
{
    QVERIFY(m_packageFolder.isValid());
    const Outcome cpack = runTool(
        QStringLiteral("cpack"),
        {"-G", "DEB", "--config", BinaryDir + "/CPackConfig.cmake", "-B", m_packageFolder.path()},
        BinaryDir);
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.output));
    const QStringList packages =
        QDir(m_packageFolder.path()).entryList({QStringLiteral("tornivo_*.deb")}, QDir::Files);
    QCOMPARE(packages.size(), 1);
    m_package = m_packageFolder.filePath(packages.first());
    const Outcome unpack = runTool(QStringLiteral("dpkg-deb"),
                                   {"--extract", m_package, m_packageFolder.filePath("tree")});
    QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.output));
}

void InstallTest::installsProgramIconsAndDesktopEntry()
{
    QTemporaryDir prefix;
    const Outcome install =
        runTool(QStringLiteral("cmake"), {"--install", BinaryDir, "--prefix", prefix.path()});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));

    const QString program = prefix.filePath("games/tornivo");
    QVERIFY(QFileInfo(program).isExecutable());
    // The installed program finds Qt where the system keeps it, not next to itself.
    const Outcome dynamic = runTool(QStringLiteral("readelf"), {"--dynamic", program});
    QVERIFY2(dynamic.exitCode == 0, qPrintable(dynamic.output));
    // Both names are asked for, as "RUNPATH" does not contain "RPATH".
    QVERIFY2(!dynamic.output.contains(QLatin1String("RUNPATH")) &&
                 !dynamic.output.contains(QLatin1String("RPATH")),
             qPrintable(dynamic.output));

    for (int size : {16, 32, 48, 64, 128, 256}) {
        // Both %1 are replaced by the one argument: 48 gives
        // share/icons/hicolor/48x48/apps/tornivo.png. A file that is absent or cannot be decoded
        // gives a null image.
        const QImage icon(prefix.filePath(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/tornivo.png").arg(size)));
        QVERIFY2(!icon.isNull(), qPrintable(QString::number(size)));
        QCOMPARE(icon.size(), QSize(size, size));
        // The hand-drawn small pictures keep their 16 colours.
        if (size <= 32)
            QVERIFY(icon.colorCount() <= 16);
    }
    for (const char *file :
         {"share/icons/hicolor/scalable/apps/tornivo.svg",
          "share/metainfo/com.example.tornivo.metainfo.xml", "share/man/man6/tornivo.6.gz",
          "share/doc/tornivo/copyright", "share/doc/tornivo/changelog.Debian.gz"})
        QVERIFY2(QFileInfo(prefix.filePath(QLatin1String(file))).size() > 0, file);

    const QString entryPath = prefix.filePath("share/applications/tornivo.desktop");
    QVERIFY(QFileInfo::exists(entryPath));
    // A desktop entry has INI syntax, so QSettings can read its keys within their group.
    QSettings entry(entryPath, QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    QCOMPARE(entry.value("Name").toString(), QStringLiteral("tornivo v1.04 - Раскрутка сайта"));
    QCOMPARE(entry.value("Exec").toString(), QStringLiteral("tornivo %u"));
    QCOMPARE(entry.value("Icon").toString(), QStringLiteral("tornivo"));
}

// Qt Test calls this after initTestCase, which is why the rows can already name m_package and the
// unpacked tree.
void InstallTest::filesPassTheirChecks_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("desktop entry")
        << QStringLiteral("desktop-file-validate") << QStringList{BinaryDir + "/tornivo.desktop"};
    QTest::newRow("AppStream data")
        << QStringLiteral("appstreamcli")
        << QStringList{"validate", "--no-net", "--strict",
                       SourceDir + "/resources/com.example.tornivo.metainfo.xml"};
    // The AppStream data together with the desktop entry and the icons it names.
    QTest::newRow("package's files for AppStream")
        << QStringLiteral("appstreamcli")
        << QStringList{"validate-tree", "--no-net", "--strict", m_packageFolder.filePath("tree")};
    QTest::newRow("Debian package")
        << QStringLiteral("lintian") << QStringList{"--fail-on", "error,warning", m_package};
}

void InstallTest::filesPassTheirChecks()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const Outcome check = runTool(program, arguments);
    QVERIFY2(check.finished, qPrintable(program + " did not finish: " + check.output));
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    // A finding is a line such as "W: tornivo: tag" (lintian, appstreamcli) or
    // "file: warning: ..." (desktop-file-validate); lintian's notes (I:) may stay.
    static const QRegularExpression finding(QStringLiteral("^[EW]: |: (error|warning|hint): "),
                                            QRegularExpression::MultilineOption);
    QVERIFY2(!finding.match(check.output).hasMatch(), qPrintable(check.output));
}

void InstallTest::packageInstallsStartsAndRemovesCleanly()
{
    if (geteuid() != 0)
        QSKIP("Installing the package into this system needs root: run the tests as root "
              "(as CI does) to check the package's installation and removal.");

    // The package is the system's one: a second copy of the suite on this machine (two
    // checkouts, two stress runs) waits here for this one's removal rather than trample it.
    QLockFile systemPackage(QStringLiteral("/run/lock/tornivo-package-test.lock"));
    systemPackage.setStaleLockTime(0);
    QVERIFY2(systemPackage.lock(), qPrintable(QString::number(systemPackage.error())));

    // A package left by an earlier run that stopped half-way goes first.
    if (packageIsInstalled())
        QCOMPARE(apt({"remove", "--purge", "tornivo"}).exitCode, 0);
    const auto removeOnFailure = qScopeGuard([] {
        if (packageIsInstalled())
            apt({"remove", "--purge", "tornivo"});
    });

    const QFileInfo package(m_package);
    // As a user would: a path (./), so that apt takes the name for a file.
    const Outcome install = apt({"install", "./" + package.fileName()}, package.path());
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    QVERIFY(packageIsInstalled());
    QVERIFY(QFileInfo(QStringLiteral("/usr/games/tornivo")).isExecutable());

    // Every file of the package, to look for after the removal; the folders it shares with
    // other packages (/usr, /usr/share, ...) stay.
    QStringList files;
    for (const QString &path :
         runTool(QStringLiteral("dpkg-query"), {"-L", "tornivo"}).output.split('\n')) {
        const QFileInfo info(path);
        if (info.isFile() || info.isSymLink())
            files << path;
    }
    QVERIFY(files.contains(QStringLiteral("/usr/games/tornivo")));
    QVERIFY(files.contains(QStringLiteral("/usr/share/doc/tornivo/copyright")));

    {
        VirtualDesktop desktop;
        QVERIFY(desktop.isReady());
        ScratchFolders folders;
        QProcessEnvironment environment = desktop.environment();
        for (const auto &[name, value] : folders.variables())
            environment.insert(QString::fromLatin1(name), value);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folders.path("runtime"));
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        environment.remove(QStringLiteral("TORNIVO_DEBUG"));
        QProcess tornivo;
        tornivo.setProcessEnvironment(environment);
        tornivo.setWorkingDirectory(folders.path("work"));
        tornivo.setProcessChannelMode(QProcess::MergedChannels);
        tornivo.setStandardInputFile(QProcess::nullDevice());
        tornivo.start(QStringLiteral("/usr/games/tornivo"), {});
        const auto stopOnFailure = qScopeGuard([&tornivo] {
            tornivo.kill();
            tornivo.waitForFinished(5000);
        });

        const QString window = desktop.waitForWindow(pages::caption(Page::Address), 60000);
        QVERIFY2(!window.isEmpty(), tornivo.readAll().constData());
        // The icon the window manager and the task bar show.
        const QString icon = desktop.run(QStringLiteral("xprop"), {"-id", window, "_NET_WM_ICON"});
        QVERIFY2(icon.contains(QLatin1String("Icon (32 x 32)")), qPrintable(icon));

        desktop.closeWindow(pages::caption(Page::Address));
        QVERIFY(tornivo.waitForFinished(30000));
        QCOMPARE(tornivo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tornivo.exitCode(), 0);
        // A normal start prints nothing.
        QCOMPARE(QString::fromUtf8(tornivo.readAll()), QString());
    }

    const Outcome removal = apt({"remove", "--purge", "tornivo"});
    QVERIFY2(removal.exitCode == 0, qPrintable(removal.output));
    QVERIFY(!packageIsInstalled());
    QStringList left;
    for (const QString &file : files)
        if (QFileInfo::exists(file) || QFileInfo(file).isSymLink())
            left << file;
    QCOMPARE(left, QStringList());
    QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/share/doc/tornivo")));
}

TORNIVO_TEST_MAIN(InstallTest)
#include "tst_install.moc"

// `cmake --install` puts the program, its icon and its desktop entry where the desktop finds them.
#include "testmain.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

// Runs cmake's install step on the build tree into a fresh temporary prefix, then reads the result
// back as a desktop would: the program as an executable file, the icons as decoded images, the
// desktop entry by its keys.
class InstallTest : public QObject
{
    Q_OBJECT
private slots:
    void installsProgramIconAndDesktopEntry();
};

void InstallTest::installsProgramIconAndDesktopEntry()
{
    QTemporaryDir prefix;
    QProcess install;
    // cmake's errors join its output, so the readAll() of the exit-code check shows both.
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start("cmake", {"--install", TORNIVO_BINARY_DIR, "--prefix", prefix.path()});
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());

    const QFileInfo program(prefix.filePath("bin/tornivo"));
    QVERIFY(program.isExecutable());
    for (const char *size : {"16x16", "32x32"}) {
        const QImage icon(prefix.filePath(
            QStringLiteral("share/icons/hicolor/%1/apps/tornivo.png").arg(QLatin1String(size))));
        QVERIFY(!icon.isNull());
        // The decoded size must match the folder's name: 16 by 16 pixels gives "16x16".
        QCOMPARE(QStringLiteral("%1x%2").arg(icon.width()).arg(icon.height()), QLatin1String(size));
        QVERIFY(icon.colorCount() <= 16);
    }

    const QString entryPath = prefix.filePath("share/applications/tornivo.desktop");
    // Checked first, because QSettings opens a missing file without an error and merely gives
    // empty values.
    QVERIFY(QFileInfo::exists(entryPath));
    QSettings entry(entryPath, QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    QCOMPARE(entry.value("Name").toString(), QStringLiteral("tornivo v1.04 - Раскрутка сайта"));
    QCOMPARE(entry.value("Exec").toString(), QStringLiteral("tornivo"));
    QCOMPARE(entry.value("Icon").toString(), QStringLiteral("tornivo"));
}

TORNIVO_TEST_MAIN(InstallTest)
#include "tst_install.moc"

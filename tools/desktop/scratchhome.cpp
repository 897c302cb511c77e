// SPDX-License-Identifier: MIT
#include "tools/desktop/scratchhome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

// Builds a set of scratch folders under one temporary root and lets ScratchHome point the
// process's environment and working folder at them. This list is shared: the constructor creates
// these folders and writtenFiles() walks the same ones, so a name added here is both made and
// watched. The runtime folder is made separately and thus stays out of the walk.
static const char *const UserFolders[] = {"home", "config", "cache", "data", "state", "work"};

ScratchFolders::ScratchFolders()
{
    for (const char *folder : UserFolders)
        QDir(m_root.path()).mkpath(QString::fromLatin1(folder));
    QDir(m_root.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(path("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString ScratchFolders::path(const char *folder) const
{
    return m_root.path() + QLatin1Char('/') + QLatin1String(folder);
}

QList<QPair<QByteArray, QString>> ScratchFolders::variables() const
{
    return {{"HOME", path("home")},
            {"XDG_CONFIG_HOME", path("config")},
            {"XDG_CACHE_HOME", path("cache")},
            {"XDG_DATA_HOME", path("data")},
            {"XDG_STATE_HOME", path("state")}};
}

QStringList ScratchFolders::writtenFiles() const
{
    QStringList written;
    for (const char *folder : UserFolders) {
        // Hidden brings in dot files, and System brings in sockets, FIFOs and dangling links,
        // which would otherwise go unreported.
        QDirIterator it(path(folder),
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            written << it.next();
    }
    return written;
}

ScratchHome::ScratchHome() : m_previousWorkingFolder(QDir::currentPath())
{
    for (const auto &[name, value] : m_folders.variables())
        qputenv(name.constData(), QFile::encodeName(value));
    QDir::setCurrent(m_folders.path("work"));
}

ScratchHome::~ScratchHome()
{
    // Members are destroyed after this body, so the process has left the work folder by the time
    // m_root removes it.
    QDir::setCurrent(m_previousWorkingFolder);
}

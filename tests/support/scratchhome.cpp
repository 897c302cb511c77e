/*
 * Points HOME, the XDG folders and the working folder at subfolders of one temporary root, and
 * lists what later turns up in them.
 */
#include "scratchhome.h"

#include <QDir>
#include <QDirIterator>

static const char *const Folders[] = {"home", "config", "cache", "data", "state", "work"};

ScratchHome::ScratchHome() : m_previousWorkingFolder(QDir::currentPath())
{
    const QString root = m_root.path();
    for (const char *folder : Folders)
        QDir(root).mkpath(QString::fromLatin1(folder));
    qputenv("HOME", QFile::encodeName(root + "/home"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + "/cache"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/data"));
    qputenv("XDG_STATE_HOME", QFile::encodeName(root + "/state"));
    QDir::setCurrent(root + "/work");
}

ScratchHome::~ScratchHome()
{
    // Leaves the temporary tree before it goes: m_root deletes it after this body has run.
    QDir::setCurrent(m_previousWorkingFolder);
}

QStringList ScratchHome::writtenFiles() const
{
    QStringList written;
    for (const char *folder : Folders) {
        // Hidden and System bring in dot files and broken links. The six folders themselves are
        // not listed, so an untouched run gives an empty list.
        QDirIterator it(m_root.path() + QLatin1Char('/') + QLatin1String(folder),
                        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            written << it.next();
    }
    return written;
}

// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Fresh temporary folders standing in for HOME, the XDG folders and the working folder, so
// that a test can see whether anything was written there.
class ScratchFolders
{
public:
    ScratchFolders();

    // One of "home", "config", "cache", "data", "state", "work", or "runtime" (private to
    // its owner, for the window system's and Chromium's sockets).
    QString path(const char *folder) const;
    // HOME and the XDG folder variables, pointing into the scratch folders.
    QList<QPair<QByteArray, QString>> variables() const;
    // Every file or folder that appeared under them; the runtime folder is scratch space that
    // goes with the session, not the user's, and is not looked at.
    QStringList writtenFiles() const;

private:
    QTemporaryDir m_root;
};

// Moves this process's HOME, XDG folders and working folder to scratch folders. Set it up
// before the browser engine starts: Chromium reads these once.
class ScratchHome
{
public:
    ScratchHome();
    ~ScratchHome();

    QStringList writtenFiles() const { return m_folders.writtenFiles(); }

private:
    ScratchFolders m_folders;
    QString m_previousWorkingFolder;
};

#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Moves this process's HOME, XDG folders and working folder to fresh temporary folders, so that
// a test can see whether anything was written there. Set it up before the browser engine
// starts: Chromium reads these once.
class ScratchHome
{
public:
    ScratchHome();
    ~ScratchHome();

    // Every file or folder that appeared under the temporary folders.
    QStringList writtenFiles() const;

private:
    QTemporaryDir m_root;
    QString m_previousWorkingFolder;
};

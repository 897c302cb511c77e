// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <QTemporaryDir>

// A stand-in for xdg-open, first on this process's PATH while the object lives, that writes
// down its arguments byte for byte: what the program asks the desktop to open.
class OpenerRecorder
{
public:
    OpenerRecorder();
    ~OpenerRecorder();

    // What the opener was given since the last call, one text per run; a run with other than
    // one argument shows as its arguments joined by " | ".
    QStringList opened();

private:
    QTemporaryDir m_bin;
    QByteArray m_path;
};

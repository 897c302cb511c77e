// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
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
    // The same once the opener has run `runs` times since the last call, or `timeoutMs` have
    // passed: for a program in another process, which answers a click or a key in its own time.
    QStringList opened(int runs, int timeoutMs);
    // What a program started by this process, which finds the stand-in on its PATH, is to
    // have in its environment.
    QProcessEnvironment environment() const;

private:
    // Whether a run of the stand-in has started and not yet written itself down.
    bool running() const;

    QTemporaryDir m_bin;
    QByteArray m_path;
};

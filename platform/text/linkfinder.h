// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QStringView>

// Where a web address stands in a text.
struct LinkRange
{
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype end() const { return start + length; }
    bool contains(qsizetype position) const { return position >= start && position < end(); }
    friend bool operator==(LinkRange a, LinkRange b)
    {
        return a.start == b.start && a.length == b.length;
    }
};

// Finds the web addresses in a text, in order and without overlaps, in one pass over it.
//
// An address begins with "http://", "https://", "ftp://", "mailto:" or "www." (ASCII letters
// in any case) and goes on to the next white space, control character, embedded object or
// enclosing mark (" < > « » “ ” „). It never begins inside a word or a longer address
// ("xwww.", "a.www.", "user@www.", "sftp://"). Trailing . , : ; ! ? and quotes belong to the
// sentence, not the address, and so do brackets that do not close one opened inside it:
// "(see http://a.example/b_(c))." gives "http://a.example/b_(c)". An address needs a letter
// or digit after its beginning. Other schemes (file:, javascript:, ...) are not addresses.
QList<LinkRange> findLinks(QStringView text);

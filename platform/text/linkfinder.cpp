// SPDX-License-Identifier: MIT
#include "platform/text/linkfinder.h"

#include <QLatin1StringView>
#include <array>

namespace {

constexpr std::array<QLatin1StringView, 5> Beginnings{
    QLatin1StringView("http://"), QLatin1StringView("https://"), QLatin1StringView("ftp://"),
    QLatin1StringView("mailto:"), QLatin1StringView("www.")};

constexpr QStringView OpeningBrackets = u"([{";
constexpr QStringView ClosingBrackets = u")]}";

// Schemes are case-insensitive, but only in ASCII: Unicode case folding would take "ſ" for
// "s" and so "httpſ://" for a web address.
QChar asciiLower(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

qsizetype beginningLength(QStringView text, qsizetype at)
{
    for (QLatin1StringView beginning : Beginnings) {
        if (text.size() - at < beginning.size())
            continue;
        qsizetype k = 0;
        while (k < beginning.size() && asciiLower(text[at + k]) == beginning[k])
            ++k;
        if (k == beginning.size())
            return k;
    }
    return 0;
}

// A character before which an address would only be the tail of a word, host name or
// another address.
bool continuesWord(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'-' || c == u'.' || c == u'@' ||
           c == u'/' || c == u'\\';
}

bool endsAddress(QChar c)
{
    if (c.isSpace())
        return true;
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
        return true;
    default:
        break;
    }
    // QChar::ObjectReplacementCharacter stands for an image or other object in the text.
    return QStringView(u"\"<>«»“”„\uFFFC").contains(c);
}

bool isSentenceMark(QChar c)
{
    return QStringView(u".,:;!?'‘’").contains(c);
}

// The end of an address once the marks that belong to the surrounding sentence are dropped.
// Brackets are counted once, so that a long run of them stays linear.
qsizetype trimmedEnd(QStringView text, qsizetype bodyStart, qsizetype end)
{
    std::array<qsizetype, 3> opened{};
    std::array<qsizetype, 3> closed{};
    for (qsizetype k = bodyStart; k < end; ++k) {
        if (const qsizetype open = OpeningBrackets.indexOf(text[k]); open >= 0)
            ++opened[open];
        else if (const qsizetype close = ClosingBrackets.indexOf(text[k]); close >= 0)
            ++closed[close];
    }
    while (end > bodyStart) {
        const QChar last = text[end - 1];
        const qsizetype open = OpeningBrackets.indexOf(last);
        const qsizetype close = ClosingBrackets.indexOf(last);
        if (isSentenceMark(last)) {
            --end;
        } else if (open >= 0) {
            --opened[open];
            --end;
        } else if (close >= 0 && closed[close] > opened[close]) {
            --closed[close];
            --end;
        } else {
            break;
        }
    }
    return end;
}

bool hasLetterOrNumber(QStringView text)
{
    for (QChar c : text) {
        if (c.isLetterOrNumber())
            return true;
    }
    return false;
}

} // namespace

QList<LinkRange> findLinks(QStringView text)
{
    QList<LinkRange> links;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype beginning =
            (i == 0 || !continuesWord(text[i - 1])) ? beginningLength(text, i) : 0;
        if (beginning == 0) {
            ++i;
            continue;
        }
        const qsizetype bodyStart = i + beginning;
        qsizetype end = bodyStart;
        while (end < text.size() && !endsAddress(text[end]))
            ++end;
        const qsizetype linkEnd = trimmedEnd(text, bodyStart, end);
        if (hasLetterOrNumber(text.sliced(bodyStart, linkEnd - bodyStart)))
            links.append({i, linkEnd - i});
        // Nothing up to the end of this run can begin another address: a link takes all of it
        // but the trailing marks, and a failed candidate has no letter after its beginning,
        // while every beginning holds letters.
        i = end;
    }
    return links;
}

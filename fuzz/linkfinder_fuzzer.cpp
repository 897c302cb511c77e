// SPDX-License-Identifier: MIT
// The link finder on any text: it never fails, and every link it reports lies inside the text,
// after the one before it, begins like a web address and holds no white space.
#include "platform/text/linkfinder.h"

#include <QString>
#include <cstdlib>
#include <cstring>

static bool beginsLikeAnAddress(QStringView link)
{
    for (const char *beginning : {"http://", "https://", "ftp://", "mailto:", "www."}) {
        if (link.startsWith(QLatin1String(beginning), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

static void check(const QString &text)
{
    qsizetype previousEnd = 0;
    for (const LinkRange &link : findLinks(text)) {
        if (link.start < previousEnd || link.length <= 0 || link.end() > text.size())
            std::abort();
        const QStringView found = QStringView(text).sliced(link.start, link.length);
        if (!beginsLikeAnAddress(found))
            std::abort();
        for (QChar c : found) {
            if (c.isSpace())
                std::abort();
        }
        previousEnd = link.end();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The bytes as UTF-8, as typed or pasted text arrives...
    check(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    // ...and as raw UTF-16 units, which may hold lone surrogates.
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, size_t(units.size()) * sizeof(QChar));
    check(units);
    return 0;
}

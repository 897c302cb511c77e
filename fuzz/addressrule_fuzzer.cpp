// SPDX-License-Identifier: MIT
// The address rule on any text: it never fails, and it agrees with the rule written the slow
// way (the whole text turned into code points), also for broken UTF-16.
#include "pages/SDIMAIN/addressrule.h"

#include <QList>
#include <QString>
#include <cstdlib>
#include <cstring>

static bool slowRule(const QString &text)
{
    const bool scheme =
        text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
    return scheme && text.toUcs4().size() > 10;
}

static void check(const QString &text)
{
    if (AddressRule::holds(text) != slowRule(text))
        std::abort();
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

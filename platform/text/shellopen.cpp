// SPDX-License-Identifier: MIT
#include "platform/text/shellopen.h"

#include <QProcess>

void shellOpen(const QString &target)
{
    // The desktop's opener gets the text as it stands, as one argument with no shell between.
    // QDesktopServices would go through QUrl, which rewrites it: a lone "%" becomes "%25",
    // host names come out in small letters, and an odd but openable text loses characters.
    // A link that begins with "www." has no scheme, and the opener would take it for a file
    // name: it alone gets one.
    QString argument = target;
    if (target.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        argument.prepend(QLatin1String("http://"));
    QProcess::startDetached(QStringLiteral("xdg-open"), {argument});
}

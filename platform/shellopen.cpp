#include "platform/shellopen.h"

#include <QDesktopServices>
#include <QUrl>

void shellOpen(const QString &target)
{
    // fromUserInput gives a scheme to a bare host name such as "www.tornivo.example".
    QDesktopServices::openUrl(QUrl::fromUserInput(target));
}

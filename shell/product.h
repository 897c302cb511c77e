// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The program's title: the task bar's, the error box's, and every page's icon text.
inline const QString ProductTitle =
    QStringLiteral("tornivo v" TORNIVO_VERSION " - Раскрутка сайта");

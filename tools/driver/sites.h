// SPDX-License-Identifier: MIT
#pragma once

#include "tools/driver/testserver.h"

#include <QByteArray>
#include <QColor>
#include <QString>

// The pages' captions, as the window system shows them.
namespace Caption {
inline const QString Main = QStringLiteral("Раскрутка сайта tornivo v1.04");
inline const QString Page = QStringLiteral("Раскрутка сайта"); // the preview and the scene
inline const QString Farewell = QStringLiteral("Раскрутка завершена успешно");
} // namespace Caption

// The sites the tests load from their own server.
namespace Site {

// The framed pattern most tests load: a blue inside with a red border, 4 pixels wide.
inline const QRgb Inside = qRgb(0x20, 0x50, 0xa0);
inline const QRgb Border = qRgb(0xe0, 0x20, 0x20);
inline QByteArray framed()
{
    return TestServer::framedPage(QColor(Inside).name(), QColor(Border).name());
}

inline QByteArray script(const QByteArray &code)
{
    return "<script>" + code + "</script>";
}

// The framed pattern with markup of the site's own at the end of its body.
inline QByteArray framedWith(const QByteArray &markup)
{
    return framed().replace("</body>", markup + "</body>");
}

} // namespace Site

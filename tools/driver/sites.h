// SPDX-License-Identifier: MIT
#pragma once

#include "tools/driver/testserver.h"

#include <QByteArray>
#include <QColor>
#include <QString>

// The sites the tests and the benchmark load from their own server.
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

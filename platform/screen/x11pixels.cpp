// SPDX-License-Identifier: MIT
#include "platform/screen/x11.h"

#include "platform/screen/x11connection.h"

#include <QWidget>

#include <cstdlib>

using namespace x11;

// Copies a screen rectangle out of one window's own drawable over xcb. The rectangle is shifted
// into the window's coordinates, requested as raw pixels, and converted to a QImage only if the
// reply's layout is the one the copy loop can walk. Each way of failing ends in a null image.
QImage deviceWindowPixels(const QWidget *window, QRect rect)
{
    xcb_connection_t *connection = connectionFor(window);
    if (!connection || !window->isVisible() || rect.isEmpty())
        return {};
    const auto id = xcb_window_t(window->winId());
    const std::optional<QPoint> origin = rootPosition(connection, id);
    if (!origin)
        return {};
    // With the client area at (100, 50), a rectangle at (130, 70) is requested at (30, 20).
    const QRect inWindow = rect.translated(-*origin);
    xcb_generic_error_t *error = nullptr;
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, int16_t(inWindow.x()),
                      int16_t(inWindow.y()), uint16_t(inWindow.width()),
                      uint16_t(inWindow.height()), ~0u),
        &error);
    free(error); // outside the window or the screen: nothing read
    // Read as Qt reads the screen: 24 or 32 bits deep, in 32 bits a pixel, low byte first.
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // Stays 0 without a reply or a matching depth, which fails the test below.
    int bitsPerPixel = 0;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format))
        if (reply && format.data->depth == reply->depth)
            bitsPerPixel = format.data->bits_per_pixel;
    QImage pixels;
    if (reply && (reply->depth == 24 || reply->depth == 32) && bitsPerPixel == 32 &&
        setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST &&
        xcb_get_image_data_length(reply) >= inWindow.width() * inWindow.height() * 4) {
        pixels = QImage(inWindow.size(), QImage::Format_RGB32);
        const auto *data = reinterpret_cast<const uint32_t *>(xcb_get_image_data(reply));
        // Rows of 32-bit pixels carry no padding, so row y starts at y * width: in a 10-wide
        // image, row 2 starts at index 20.
        for (int y = 0; y < pixels.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(pixels.scanLine(y));
            for (int x = 0; x < pixels.width(); ++x)
                line[x] = data[y * inWindow.width() + x] | 0xff000000u; // opaque, as shown
        }
    }
    free(reply);
    return pixels;
}

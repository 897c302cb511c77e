// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <array>

class PageWindow;

// The program's pages as the tour, the tests and the benchmark know them from outside: by
// role, each with the global the program keeps it in, its layout file and the caption the
// window system shows. What the program itself says of them is for the tests to check.
// In the order a user meets them, as all() lists them.
enum class Page { Address, Preview, Scene, Farewell };

namespace pages {

struct Entry
{
    Page page;
    const char *role;        // "address": test rows and messages name a page by it
    PageWindow *(*window)(); // the global: frmMain, frmPreview, frm3D or frmTheEnd
    const char *layout;      // the page's layout, under pages/
    QString caption;
};

// Every page, in a user's order.
const std::array<Entry, 4> &all();
const Entry &entry(Page page);

inline const char *role(Page page)
{
    return entry(page).role;
}
inline QString caption(Page page)
{
    return entry(page).caption;
}

} // namespace pages

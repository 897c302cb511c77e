// SPDX-License-Identifier: MIT
#include "tools/driver/pages.h"

#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/form_3d/form_3d.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "pages/theend/theend.h"

namespace pages {

// The table is built on the first call and lasts as long as the program. Each window is a
// function, not a stored pointer, so it reads the global at the time of asking, even if the page
// was created after the table.
const std::array<Entry, 4> &all()
{
    // The preview and the scene share a caption: the window system tells them apart by id.
    static const std::array<Entry, 4> table = {{
        {Page::Address, "address", []() -> PageWindow * { return frmMain; }, "SDIMAIN/SDIMAIN.ui",
         QStringLiteral("Раскрутка сайта tornivo v" TORNIVO_VERSION)},
        {Page::Preview, "preview", []() -> PageWindow * { return frmPreview; },
         "preview/preview.ui", QStringLiteral("Раскрутка сайта")},
        {Page::Scene, "scene", []() -> PageWindow * { return frm3D; }, "form_3d/form_3d.ui",
         QStringLiteral("Раскрутка сайта")},
        {Page::Farewell, "farewell", []() -> PageWindow * { return frmTheEnd; }, "theend/theend.ui",
         QStringLiteral("Раскрутка завершена успешно")},
    }};
    return table;
}

// The reference points into the static table, so callers may keep it. A page without a row ends
// the program.
const Entry &entry(Page page)
{
    for (const Entry &known : all())
        if (known.page == page)
            return known;
    qFatal("The table of the pages has no page %d", int(page));
}

} // namespace pages

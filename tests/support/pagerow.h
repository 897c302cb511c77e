// SPDX-License-Identifier: MIT
#pragma once

#include "tools/driver/pages.h"

#include <QTest>

// A data row of one page, named by its role ("address"), the page in its first column.
inline QTestData &pageRow(Page page)
{
    return QTest::newRow(pages::role(page)) << page;
}

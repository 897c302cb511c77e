// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Opens a web address, or anything the user would type as one, with the system's default
// handler (the default web browser for web addresses). Whether that worked is not reported.
void shellOpen(const QString &target);

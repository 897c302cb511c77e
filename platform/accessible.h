// SPDX-License-Identifier: MIT
#pragma once

// What assistive tools are told about the platform's own views: the picture view is a
// graphic, the card view an animation, and the rich-text view an editable text whose links
// are its children (role Link, named by their text, with the press action opening them), so
// that a screen reader can list and follow them. Safe to call more than once.
void installAccessibleInterfaces();

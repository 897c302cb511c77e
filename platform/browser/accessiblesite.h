// SPDX-License-Identifier: MIT
#pragma once

class QAccessibleInterface;

// What assistive tools are told of the embedded browser: the site's objects as Qt WebEngine
// reads them from the engine, but shown only while the browser is, and focused only while the
// browser holds the keyboard. The engine knows neither: to it the site stays on the screen
// where it last stood, with one of its objects focused, after the page is hidden and before
// anything has loaded. What the engine tells assistive tools of the site (focus, text and caret
// changes) is told of these objects, and only while the site can be seen; a focus only of the
// object that holds it. Installed by each browser as it is made: Qt WebEngine installs its own
// as its first view is made, and Qt asks the one installed last first. Installs the handler of
// accessibility events over the one installed, if any, to which it hands every event on (to
// Qt's bridge to the desktop when there is none).
void installSiteAccessibility();

// The application, with the windows the user can see: not a window that never comes to the
// screen (the browser's own scene window, "Offscreen", drawn only through the browser).
QAccessibleInterface *accessibleApplication();

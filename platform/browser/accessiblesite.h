// SPDX-License-Identifier: MIT
#pragma once

class Browser;
class QAccessibleInterface;

// What assistive tools are told of the embedded browser: the site's objects as Qt WebEngine
// reads them from the engine, but shown only while the browser is, and focused only while the
// browser holds the keyboard. The engine knows neither: to it the site stays on the screen
// where it last stood, with one of its objects focused, after the page is hidden and before
// anything has loaded.
QAccessibleInterface *accessibleBrowser(Browser *browser);

// The application, with the windows the user can see: not a window that never comes to the
// screen (the browser's own scene window, "Offscreen", drawn only through the browser).
QAccessibleInterface *accessibleApplication();

// Has what the engine tells assistive tools of the site (focus, text and caret changes) told of
// the objects above, and only while the site can be seen; a focus only of the object that holds
// it, as above. Installs the handler of accessibility events over the one installed, if
// any, to which it hands every event on (to Qt's bridge to the desktop when there is none).
// Safe to call more than once.
void handleSiteEvents();

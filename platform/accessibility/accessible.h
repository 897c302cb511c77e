// SPDX-License-Identifier: MIT
#pragma once

// What assistive tools are told about the platform's own views: a page window is a window,
// the picture view a graphic, the card view an animation, and the rich-text view an editable
// text whose links are its children (role Link, named by their text, with the press action
// opening them), so that a screen reader can list and follow them; a status bar's text is the
// message it shows. The browser's site and the application's windows are told as
// platform/browser/accessiblesite.h says. Safe to call more than once: each call puts all this ahead of
// what Qt's modules have installed since (Qt WebEngine its own, as its first view is made).
void installAccessibleInterfaces();

class QString;
class QWidget;

// Has assistive tools speak a message that a control shows away from the focus, as a
// notification of that control (a label that changes while the user looks elsewhere). Call it
// once per new message.
void announce(QWidget *source, const QString &message);

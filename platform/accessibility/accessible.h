// SPDX-License-Identifier: MIT
#pragma once

class QMetaObject;

// What assistive tools are told about the platform's own views: the picture view is a graphic,
// the card view an animation, and the rich-text view an editable text whose links are its
// children (role Link, named by their text, with the press action opening them), so that a
// screen reader can list and follow them; a status bar's text is the message it shows; the
// program's windows (of windowClass: a plain widget would read out as a filler) are windows
// named by their caption; the application shows the windows platform/browser/accessiblesite.h
// says. The browser tells of its site itself. Installed once, as the application starts.
void installAccessibleInterfaces(const QMetaObject *windowClass);

class QString;
class QWidget;

// Has assistive tools speak a message that a control shows away from the focus, as a
// notification of that control (a label that changes while the user looks elsewhere). Call it
// once per new message.
void announce(QWidget *source, const QString &message);

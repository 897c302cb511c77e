// SPDX-License-Identifier: MIT
#pragma once

#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/form_3d/form_3d.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "pages/theend/theend.h"
#include "platform/browser/browser.h"
#include "platform/card/cardview.h"
#include "platform/card/framedriver.h"
#include "platform/picture/pictureview.h"
#include "platform/text/richedit.h"
#include "platform/timer/timer.h"
#include "shell/contentpanel.h"
#include "tools/driver/pages.h"
#include "tools/driver/wait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>
#include <QWindow>

// A page keeps its layout and timers to itself; the tests, the benchmark and the tour reach its
// components by the names they have in the page's layout, e.g. ui::btnNext(frmMain), and drive
// the pages of this process as a user would with the functions at the end.
namespace ui {

template <class T> T *component(const QObject *page, const char *name)
{
    T *found = page->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("%s has no component %s", qPrintable(page->objectName()), name);
    return found;
}

// A page by its role, from the table of the pages.
inline PageWindow *page(Page role)
{
    return pages::entry(role).window();
}

// The common frame.
inline ContentPanel *Panel2(const QObject *page)
{
    return component<ContentPanel>(page, "Panel2");
}
inline QWidget *Panel1(const QObject *page)
{
    return component<QWidget>(page, "Panel1");
}
inline QStatusBar *StatusBar(const QObject *page)
{
    return component<QStatusBar>(page, "StatusBar");
}
inline QLabel *Label1(const QObject *page)
{
    return component<QLabel>(page, "Label1");
}
inline QPushButton *btnNext(const QObject *page)
{
    return component<QPushButton>(page, "btnNext");
}
inline QPushButton *btnPrev(const QObject *page)
{
    return component<QPushButton>(page, "btnPrev");
}
inline Timer *Timer1(const QObject *page)
{
    return component<Timer>(page, "Timer1");
}

// The address page.
inline QLineEdit *url(const QObject *page)
{
    return component<QLineEdit>(page, "url");
}
inline Browser *WebBrowser1(const QObject *page)
{
    return component<Browser>(page, "WebBrowser1");
}
inline Timer *Timer2(const QObject *page)
{
    return component<Timer>(page, "Timer2");
}

// The preview, scene and farewell pages.
inline PictureView *Image1(const QObject *page)
{
    return component<PictureView>(page, "Image1");
}
inline CardView *GLSceneViewer1(const QObject *page)
{
    return component<CardView>(page, "GLSceneViewer1");
}
inline FrameDriver *GLCadencer1(const QObject *page)
{
    return component<FrameDriver>(page, "GLCadencer1");
}
inline RichEdit *JvRichEdit1(const QObject *page)
{
    return component<RichEdit>(page, "JvRichEdit1");
}

// Driving the pages of this process.

// Presses a button as a click does: a disabled one does nothing. Returns whether it was pressed.
inline bool press(QPushButton *button)
{
    if (!button->isEnabled())
        return false;
    button->click();
    return true;
}

// Types an address into the address page's box over what it holds, as the user's typing does:
// the box's rule decides whether Continue is available.
inline void typeAddress(const QUrl &address)
{
    url(frmMain)->setText(address.toString());
}

// Waits until a page is shown and its window exposed; false when not within `timeoutMs`.
inline bool waitForPage(const QWidget *page, int timeoutMs)
{
    return waitFor(
        [page] {
            return page->isVisible() && page->windowHandle() && page->windowHandle()->isExposed();
        },
        timeoutMs);
}

} // namespace ui

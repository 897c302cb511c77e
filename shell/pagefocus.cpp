// SPDX-License-Identifier: MIT
#include "shell/pagefocus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

PageFocus::PageFocus(QWidget *page) : m_page(page)
{
    // The focus the user moves is the user's: the showing's first focus no longer holds.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && now->window() == m_page && now != m_focusAsShown)
            m_focusAsShown = nullptr;
    });
}

bool PageFocus::takesTab(const QWidget *widget) const
{
    return widget != m_page && (widget->focusPolicy() & Qt::TabFocus) && widget->window() == m_page;
}

QWidget *PageFocus::firstControl() const
{
    // The focus order goes round the page, the start panel's controls first and then the
    // rest; where Qt's focus chain starts is of no account. So the round starts at the start
    // panel's first control, and the first control from there that can take the focus is the
    // one.
    QWidget *start = m_page->nextInFocusChain();
    for (QWidget *w = m_page->nextInFocusChain(); w != m_page; w = w->nextInFocusChain()) {
        if (takesTab(w) && m_start && m_start->isAncestorOf(w)) {
            start = w;
            break;
        }
    }
    QWidget *w = start;
    do {
        if (takesTab(w) && w->isEnabled() && w->isVisibleTo(m_page))
            return w;
        w = w->nextInFocusChain();
    } while (w != start);
    return nullptr;
}

void PageFocus::focusFirstControl()
{
    QWidget *first = firstControl();
    m_focusAsShown = first;
    if (!first)
        return;
    first->setFocus(Qt::TabFocusReason);
    // As at the start: typing replaces the text. (Qt selects it itself only on a Tab into an
    // active window.)
    if (auto *edit = qobject_cast<QLineEdit *>(first))
        edit->selectAll();
    // Draw the focus from the start, as after a Tab: where Enter goes is in sight.
    m_page->setAttribute(Qt::WA_KeyboardFocusChange);
}

void PageFocus::watchControls()
{
    // A control that becomes enabled may now be the page's first focus (a button enabled
    // while the page is shown).
    for (QWidget *w = m_page->nextInFocusChain(); w != m_page; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->window() == m_page)
            w->installEventFilter(this);
}

void PageFocus::pageShown()
{
    watchControls();
    focusFirstControl();
}

bool PageFocus::eventFilter(QObject *watched, QEvent *event)
{
    // While the focus stays where the showing put it, it follows the first control as
    // controls become enabled.
    if (event->type() == QEvent::EnabledChange && m_focusAsShown && m_page->isVisible() &&
        m_page->focusWidget() == m_focusAsShown && static_cast<QWidget *>(watched)->isEnabled() &&
        firstControl() != m_focusAsShown)
        focusFirstControl();
    return QObject::eventFilter(watched, event);
}

bool PageFocus::moveOn()
{
    // Qt moves the focus on from a focused control that is disabled or hidden, into whatever
    // comes next: where that is a browser, nothing shows it and Enter does nothing. The focus
    // goes to the page's first focus instead.
    const QWidget *focused = m_page->focusWidget();
    if (focused && focused != m_page && (!focused->isEnabled() || !focused->isVisibleTo(m_page))) {
        focusFirstControl();
        return true;
    }
    return false;
}

bool PageFocus::pressButton(const QKeyEvent *event)
{
    // Enter presses the focused button, as Space does. It reaches the page only when the
    // focused control has no use for it (a button; a page may keep its own rule).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                            Qt::AltModifier | Qt::MetaModifier);
    auto *button = qobject_cast<QAbstractButton *>(m_page->focusWidget());
    if (enter && !held && button && button->isEnabled() && button->isVisible()) {
        button->click();
        return true;
    }
    return false;
}

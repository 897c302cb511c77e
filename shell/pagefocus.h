// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

// The keyboard focus on a page window. Every showing starts at the page's first control that
// can take the focus, and while the focus stays there it follows the first control as controls
// become enabled; a focused control that is disabled or hidden hands the focus back to the
// first one. Enter presses the focused button.
class PageFocus : public QObject
{
    Q_OBJECT
public:
    explicit PageFocus(QWidget *page);

    // The focus order goes round the page from this panel's first control (a page's bottom
    // panel: its buttons before its content); without one, from where Qt's focus chain starts.
    void setStart(QWidget *panel) { m_start = panel; }

    // The page has been shown (not spontaneously: a spontaneous show only brings it back).
    void pageShown();
    // Moves the focus on from a focused control that Qt leaves; false where Qt's own rule holds.
    bool moveOn();
    // Presses the focused button for Enter; false where the key is not for it.
    bool pressButton(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool takesTab(const QWidget *widget) const;
    // The first control in the focus order that is enabled and visible.
    QWidget *firstControl() const;
    void focusFirstControl();
    void watchControls();

    QWidget *m_page;
    QPointer<QWidget> m_start;
    // The control the page's showing gave the focus, for as long as the focus stays there.
    QPointer<QWidget> m_focusAsShown;
};

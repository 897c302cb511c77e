// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

// Qt's own style with one addition: a push button that has the keyboard focus shows a dotted
// rectangle inside its edge. Qt's styles mark a focused button and a default button with the
// same outline, so the default button looked the same with and without the focus.
class FocusStyle : public QProxyStyle
{
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};

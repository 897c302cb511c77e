// SPDX-License-Identifier: MIT
#include "shell/focusstyle.h"

#include <QPainter>
#include <QStyleOptionButton>

void FocusStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    // Only where the style shows the focus at all: after the keyboard moved it.
    const QStyle::State focused = State_HasFocus | State_KeyboardFocusChange;
    if (element != CE_PushButton || !button || (button->state & focused) != focused)
        return;
    // Inside the button's edge, clear of its text, as a classic dialog marks it.
    const int inset = qMax(3, button->fontMetrics.height() / 4);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(button->palette.buttonText(), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(button->rect.adjusted(inset, inset, -inset - 1, -inset - 1));
    painter->restore();
}

// SPDX-License-Identifier: MIT
#pragma once

#include <QFrame>

// The page's content area: a raised outer bevel, a 5-pixel border and a lowered inner bevel,
// one pixel each, so that its content sits 7 pixels in from every edge. While its content has
// the keyboard focus, the border shows it as a text box's frame does: in the highlight colour.
class ContentPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int BevelWidth = 1;
    static constexpr int BorderWidth = 5;

    explicit ContentPanel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

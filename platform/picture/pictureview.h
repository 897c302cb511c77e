// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>
#include <QWidget>

// A picture shown at its natural size from the top-left corner: no scaling, no centring.
// The picture is empty until something draws into it.
class PictureView : public QWidget
{
    Q_OBJECT
public:
    explicit PictureView(QWidget *parent = nullptr);

    QPixmap &picture() { return m_picture; }
    const QPixmap &picture() const { return m_picture; }
    // Call after drawing into picture(), so the view shows the new content.
    void pictureChanged()
    {
        update();
        emit changed();
    }

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};

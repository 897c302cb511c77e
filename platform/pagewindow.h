// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

class QLabel;

// What every page window of the wizard shares: a fixed dialog frame with a close box only,
// an outer size of 740 x 550, the page font, and the scaling of the designed layout to the
// font's actual text height, the first focus and Enter on a focused button. The pages'
// contents come from their .ui layouts.
class PageWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize DesignedOuterSize{740, 550};
    static constexpr QSize DesignedClientSize{734, 525};
    static constexpr int DesignedTextHeight = 13;

    explicit PageWindow(QWidget *parent = nullptr);

    // The outer size the window keeps whatever frame the window system draws.
    QSize outerSize() const;
    // The factor by which the designed layout was scaled (1 at the designed text height).
    qreal layoutScale() const { return m_scale; }

    // Makes the page font available: Debian's Tahoma face when it is installed. The
    // application object does this as it starts.
    static void registerPageFont();
    // Tahoma, 11 pixels high at 96 dots per inch, as many more as the system's dots per inch.
    static QFont pageFont();
    // The page font's text height on this system: 13 pixels at 96 dots per inch. It follows
    // the logical resolution, as the font does; Qt's own metrics for Debian's Tahoma face
    // give 11 even at 96 dots per inch and so are no measure of the system's setting.
    static int textHeight();
    // Scales every size and position of a page built at the designed text height.
    static void scaleLayout(QWidget *page, qreal factor);

signals:
    // The window is being closed (by its close box, the window menu, Alt+F4 or close()).
    void closing();

protected:
    // Called by each page after setupUi: fonts, fixed size and scaling.
    void finishLayout();
    // A label whose width follows its text; its height stays as laid out.
    static void fitWidthToText(QLabel *label);
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void fitClientToFrame();
    // Sizes the client area again for the scale of the screen the page is now on.
    void fitClientToScreen();
    // The client size that leaves the outer size exact, in device pixels, and the logical
    // size nearest to it.
    QSize clientDeviceSize() const;
    QSize clientSizeInFrame() const;
    // Gives the window the exact client size in device pixels where Qt's whole logical
    // pixels miss it; needed again after each time Qt sizes the window.
    void keepExactSize();
    // The first control in the focus order that is enabled and visible.
    QWidget *firstControl() const;
    void focusFirstControl();
    void watchControls();

    qreal m_scale = 1.0;
    // The control the page's showing gave the focus, for as long as the focus stays there.
    QPointer<QWidget> m_focusAsShown;
    static QSize s_frame; // the window manager's frame in device pixels, once known
};

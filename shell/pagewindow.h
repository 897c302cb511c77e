// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <memory>

class PageFocus;
class PageFrame;
class QLabel;

// What every page window of the wizard shares: a fixed dialog frame with a close box only,
// the page font, and the scaling of the designed layout to the font's actual text height.
// Its outer size is kept by a PageFrame and its focus by a PageFocus. The pages' contents
// come from their .ui layouts.
class PageWindow : public QWidget
{
    Q_OBJECT
public:
    // The page font's text height at 96 dots per inch, the layouts' own.
    static constexpr int DesignedTextHeight = 13;

    explicit PageWindow(QWidget *parent = nullptr);
    ~PageWindow() override;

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
    // Called by each page after setupUi, with the layout at its designed size: fonts, fixed
    // size and scaling.
    void finishLayout();
    // The focus order goes round the page from this panel's first control (the panel of the
    // page's buttons).
    void setFocusStart(QWidget *panel);
    // A label whose width follows its text; its height stays as laid out.
    static void fitWidthToText(QLabel *label);
    void setVisible(bool visible) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    qreal m_scale = 1.0;
    std::unique_ptr<PageFrame> m_frame;
    std::unique_ptr<PageFocus> m_focus;
};

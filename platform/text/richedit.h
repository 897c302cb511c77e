// SPDX-License-Identifier: MIT
#pragma once

#include "platform/text/linkfinder.h"

#include <QStringList>
#include <QTextEdit>
#include <optional>

class QSyntaxHighlighter;

// An editable rich-text view that finds the web addresses in its text by itself (again after
// every change, typed or pasted), shows them as links and reports clicks on them.
//
// Keyboard: Ctrl+Enter opens the link at the caret, the context menu (Menu key, Shift+F10)
// offers to open or copy it, Tab leaves the text when the page says so, and Ctrl+Tab types a
// tab character.
//
// A link's look comes from its text alone, through a syntax highlighter: nothing is stored in
// the document, so text typed next to a link never becomes part of it unless it makes the
// address longer.
class RichEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit RichEdit(QWidget *parent = nullptr);

    // The link under a point of the viewport, as a range of the whole document's text.
    std::optional<LinkRange> linkAt(QPoint viewportPos) const;
    // The link that holds the caret, or that the caret stands right behind.
    std::optional<LinkRange> linkAtCursor() const;
    // Every link of the text, in order.
    QList<LinkRange> links() const;
    QString linkText(LinkRange link) const;
    // Opens a link from the keyboard, the menu or an assistive tool: reported as a click
    // with the left button, exactly as one would be.
    void openLink(LinkRange link);

signals:
    // The left or the right button was pressed and released on the same link.
    void urlClick(const QString &text, Qt::MouseButton button);
    // Links came, went or changed their text; assistive tools have been told (their
    // children changed). Links that only moved with the text around them are no change.
    void linksChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void changeEvent(QEvent *event) override;

private:
    void updateCursorShape(QPoint viewportPos);
    void noticeLinkChanges();

    struct Press
    {
        LinkRange link;
        Qt::MouseButton button = Qt::NoButton;
    };
    std::optional<Press> m_press;
    QSyntaxHighlighter *m_highlighter = nullptr;
    QStringList m_linkTexts;
};

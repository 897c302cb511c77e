// SPDX-License-Identifier: MIT
#include "platform/text/richedit.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Underlines the links of each paragraph in the view's link colour. A link never spans
// paragraphs: the paragraph break ends an address like any white space.
class LinkHighlighter : public QSyntaxHighlighter
{
public:
    explicit LinkHighlighter(QTextEdit *view) : QSyntaxHighlighter(view->document()), m_view(view)
    {
    }

protected:
    void highlightBlock(const QString &text) override
    {
        const QList<LinkRange> links = findLinks(text);
        if (links.isEmpty())
            return;
        QTextCharFormat look;
        look.setForeground(m_view->palette().link());
        look.setFontUnderline(true);
        for (const LinkRange &link : links)
            setFormat(int(link.start), int(link.length), look);
    }

private:
    QTextEdit *m_view;
};

} // namespace

RichEdit::RichEdit(QWidget *parent) : QTextEdit(parent)
{
    viewport()->setMouseTracking(true);
    m_highlighter = new LinkHighlighter(this);
    connect(document(), &QTextDocument::contentsChanged, this, &RichEdit::noticeLinkChanges);
}

void RichEdit::noticeLinkChanges()
{
    QStringList texts;
    for (const LinkRange &link : links())
        texts.append(linkText(link));
    if (texts == m_linkTexts)
        return;
    m_linkTexts = texts;
    // Qt's bridge tells the desktop's accessibility bus that the view's children changed.
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
    emit linksChanged();
}

std::optional<LinkRange> RichEdit::linkAt(QPoint viewportPos) const
{
    // cursorForPosition() gives the nearest position even beside or below the text; a link is
    // hit only where one of its characters is drawn.
    const QTextBlock block = cursorForPosition(viewportPos).block();
    const QTextLayout *layout = block.layout();
    if (!layout)
        return std::nullopt;
    const QPointF inDocument = QPointF(viewportPos) + QPointF(horizontalScrollBar()->value(),
                                                              verticalScrollBar()->value());
    const QPointF inBlock = inDocument - layout->position();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (!line.naturalTextRect().contains(inBlock))
            continue;
        const int character = line.xToCursor(inBlock.x(), QTextLine::CursorOnCharacter);
        for (const LinkRange &link : findLinks(block.text())) {
            if (link.contains(character))
                return LinkRange{block.position() + link.start, link.length};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<LinkRange> RichEdit::linkAtCursor() const
{
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const qsizetype column = cursor.position() - block.position();
    std::optional<LinkRange> behind;
    for (const LinkRange &link : findLinks(block.text())) {
        if (link.contains(column))
            return LinkRange{block.position() + link.start, link.length};
        if (link.end() == column)
            behind = LinkRange{block.position() + link.start, link.length};
    }
    return behind;
}

QList<LinkRange> RichEdit::links() const
{
    QList<LinkRange> all;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (const LinkRange &link : findLinks(block.text()))
            all.append(LinkRange{block.position() + link.start, link.length});
    }
    return all;
}

void RichEdit::openLink(LinkRange link)
{
    emit urlClick(linkText(link), Qt::LeftButton);
}

QString RichEdit::linkText(LinkRange link) const
{
    QTextCursor cursor(document());
    cursor.setPosition(int(link.start));
    cursor.setPosition(int(link.end()), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

void RichEdit::mousePressEvent(QMouseEvent *event)
{
    m_press.reset();
    const Qt::MouseButton button = event->button();
    // A press while another button is held makes no click, whichever is released first.
    const bool alone = event->buttons() == button;
    if (alone && (button == Qt::LeftButton || button == Qt::RightButton)) {
        if (const std::optional<LinkRange> link = linkAt(event->position().toPoint()))
            m_press = Press{*link, button};
    }
    QTextEdit::mousePressEvent(event);
}

void RichEdit::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    updateCursorShape(event->position().toPoint());
}

void RichEdit::mouseReleaseEvent(QMouseEvent *event)
{
    const std::optional<Press> press = std::exchange(m_press, std::nullopt);
    QTextEdit::mouseReleaseEvent(event);
    if (!press || press->button != event->button())
        return;
    const std::optional<LinkRange> link = linkAt(event->position().toPoint());
    if (link && *link == press->link)
        emit urlClick(linkText(*link), event->button());
}

void RichEdit::keyPressEvent(QKeyEvent *event)
{
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::ControlModifier) {
        // Enter alone goes on editing the text, also inside an address.
        if (const std::optional<LinkRange> link = linkAtCursor()) {
            openLink(*link);
            return;
        }
    } else if (key == Qt::Key_Tab && modifiers == Qt::ControlModifier) {
        // Tab moves the focus on; a tab character is still there to type.
        if (!isReadOnly())
            insertPlainText(QStringLiteral("\t"));
        return;
    } else if (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
        // The Menu key comes as a context menu event of its own; Shift+F10 does not.
        const QPoint caret = cursorRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, viewport()->mapTo(this, caret),
                               viewport()->mapToGlobal(caret));
        contextMenuEvent(&menu);
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RichEdit::contextMenuEvent(QContextMenuEvent *event)
{
    std::optional<LinkRange> link;
    if (event->reason() == QContextMenuEvent::Mouse) {
        // A right-click on a link opens it; the editing menu is for the rest of the text.
        if (linkAt(event->pos())) {
            event->accept();
            return;
        }
    } else {
        link = linkAtCursor();
    }
    if (!link) {
        QTextEdit::contextMenuEvent(event);
        return;
    }
    // From the keyboard with the caret in a link: the link's own actions above the editing menu.
    const QString text = linkText(*link);
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *const editing = menu->actions().value(0);
    QAction *open = new QAction(QStringLiteral("Открыть &ссылку"), menu);
    connect(open, &QAction::triggered, this, [this, text] { emit urlClick(text, Qt::LeftButton); });
    QAction *copy = new QAction(QStringLiteral("Копировать &адрес ссылки"), menu);
    connect(copy, &QAction::triggered, this,
            [text] { QGuiApplication::clipboard()->setText(text); });
    menu->insertAction(editing, open);
    menu->insertAction(editing, copy);
    menu->insertSeparator(editing);
    menu->setActiveAction(open);
    menu->popup(event->globalPos());
    event->accept();
}

void RichEdit::insertFromMimeData(const QMimeData *source)
{
    // Qt 6.4 reads the first format without asking whether there is one, so pasting an empty
    // clipboard, or a middle click while no program holds a selection, would crash.
    if (source && !source->formats().isEmpty())
        QTextEdit::insertFromMimeData(source);
}

void RichEdit::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    // Links take their colour from the palette.
    if (event->type() == QEvent::PaletteChange)
        m_highlighter->rehighlight();
}

void RichEdit::updateCursorShape(QPoint viewportPos)
{
    viewport()->setCursor(linkAt(viewportPos) ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

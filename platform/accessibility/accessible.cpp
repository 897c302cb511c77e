// SPDX-License-Identifier: MIT
#include "platform/accessibility/accessible.h"

#include "platform/browser/accessiblesite.h"
#include "platform/card/cardview.h"
#include "platform/picture/pictureview.h"
#include "platform/text/richedit.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QWindow>

namespace {

// One link of a rich-text view. It keeps meaning the link it was made for: its ends move
// with the text edited before and after it, and once that text is no longer a link of the
// view (removed, broken up, made longer by typing right behind it) it reports itself
// invalid. Qt's bridge to the desktop's accessibility bus does not carry the hypertext
// interfaces, so the links are children with role Link and a press action; the hyperlink
// interface is there for the bridges that do read it.
class AccessibleLink : public QAccessibleInterface,
                       public QAccessibleActionInterface,
                       public QAccessibleHyperlinkInterface
{
public:
    AccessibleLink(RichEdit *view, LinkRange link)
        : m_view(view), m_start(view->document()), m_end(view->document())
    {
        m_start.setPosition(int(link.start));
        m_end.setPosition(int(link.end()));
        // Text typed right behind the link is not part of what this object means.
        m_end.setKeepPositionOnInsert(true);
    }

    // The link this object means, where it now stands in the text.
    LinkRange range() const
    {
        return LinkRange{m_start.position(), m_end.position() - m_start.position()};
    }
    bool isValid() const override
    {
        return m_view && range().length > 0 && m_view->links().contains(range());
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_view.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
        case QAccessible::Value:
            return isValid() ? m_view->linkText(range()) : QString();
        case QAccessible::Description:
            return QStringLiteral("Ссылка");
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const LinkRange link = range();
        QTextCursor cursor(m_view->document());
        cursor.setPosition(int(link.start));
        const QRect first = m_view->cursorRect(cursor);
        cursor.setPosition(int(link.end()));
        const QRect last = m_view->cursorRect(cursor);
        const QRect inViewport = first.united(last);
        return QRect(m_view->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.linked = true;
        const QRect shown(m_view->viewport()->mapToGlobal(QPoint(0, 0)),
                          m_view->viewport()->size());
        state.offscreen = !shown.intersects(rect());
        state.invisible = !m_view->isVisible();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        if (type == QAccessible::HyperlinkInterface)
            return static_cast<QAccessibleHyperlinkInterface *>(this);
        return nullptr;
    }

    // The press action opens the link as a click on it would.
    QStringList actionNames() const override { return {pressAction()}; }
    QString localizedActionDescription(const QString &name) const override
    {
        return name == pressAction() ? QStringLiteral("Открыть ссылку") : QString();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid())
            m_view->openLink(range());
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        return name == pressAction() ? QStringList{QStringLiteral("Ctrl+Return")} : QStringList();
    }

    QString anchor() const override { return text(QAccessible::Name); }
    QString anchorTarget() const override { return text(QAccessible::Name); }
    int startIndex() const override { return isValid() ? int(range().start) : -1; }
    int endIndex() const override { return isValid() ? int(range().end()) : -1; }
    // isValid() above answers for both interfaces.

private:
    QPointer<RichEdit> m_view;
    QTextCursor m_start;
    QTextCursor m_end;
};

// The rich-text view: an editable, multi-line text (Qt's own text interfaces, over the
// document) whose children are its links.
class AccessibleRichEdit : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    explicit AccessibleRichEdit(RichEdit *view) : QAccessibleWidget(view, QAccessible::EditableText)
    {
    }
    ~AccessibleRichEdit() override
    {
        for (const QAccessible::Id id : std::as_const(m_links))
            QAccessible::deleteAccessibleInterface(id);
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return view()->toPlainText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        state.selectableText = true;
        state.editable = !view()->isReadOnly();
        state.readOnly = view()->isReadOnly();
        return state;
    }

    int childCount() const override { return int(view()->links().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<LinkRange> links = view()->links();
        if (index < 0 || index >= links.size())
            return nullptr;
        // The object already made for that link, wherever it has moved since.
        for (const QAccessible::Id id : std::as_const(m_links)) {
            auto *link = static_cast<AccessibleLink *>(QAccessible::accessibleInterface(id));
            if (link && link->range() == links[index] && link->isValid())
                return link;
        }
        auto *link = new AccessibleLink(view(), links[index]);
        m_links.append(QAccessible::registerAccessibleInterface(link));
        return link;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (const QAccessible::Id id : std::as_const(m_links)) {
            auto *link = static_cast<AccessibleLink *>(QAccessible::accessibleInterface(id));
            if (link == child)
                return link->isValid() ? int(view()->links().indexOf(link->range())) : -1;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *link = child(i);
            if (link && link->rect().contains(x, y))
                return link;
        }
        return nullptr;
    }

    // Text.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        const QTextCursor cursor = view()->textCursor();
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = cursor.selectionStart();
            *endOffset = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return view()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = view()->textCursor();
        cursor.clearSelection();
        view()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        view()->setTextCursor(span(startOffset, endOffset));
    }
    int cursorPosition() const override { return view()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        view()->setTextCursor(span(position, position));
    }
    QString text(int startOffset, int endOffset) const override
    {
        return span(startOffset, endOffset)
            .selectedText()
            .replace(QChar::ParagraphSeparator, u'\n');
    }
    int characterCount() const override { return view()->document()->characterCount() - 1; }
    QRect characterRect(int offset) const override
    {
        QTextCursor cursor = span(offset, offset);
        QRect rect = view()->cursorRect(cursor);
        cursor.movePosition(QTextCursor::NextCharacter);
        const QRect next = view()->cursorRect(cursor);
        if (next.top() == rect.top() && next.left() > rect.left())
            rect.setRight(next.left() - 1);
        return QRect(view()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint inViewport = view()->viewport()->mapFromGlobal(point);
        if (!view()->viewport()->rect().contains(inViewport))
            return -1;
        return view()->cursorForPosition(inViewport).position();
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        const QRect first = view()->cursorRect(span(startIndex, startIndex));
        const QRect last = view()->cursorRect(span(endIndex, endIndex));
        QScrollBar *bar = view()->verticalScrollBar();
        const int height = view()->viewport()->height();
        if (first.top() < 0)
            bar->setValue(bar->value() + first.top());
        else if (last.bottom() > height)
            bar->setValue(bar->value() + std::min(last.bottom() - height, first.top()));
    }
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // Editable text.
    void deleteText(int startOffset, int endOffset) override
    {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        if (view()->isReadOnly())
            return;
        QTextCursor cursor = span(startOffset, endOffset);
        cursor.insertText(text);
    }

private:
    RichEdit *view() const { return static_cast<RichEdit *>(widget()); }
    // A cursor over the text between two offsets, kept inside the text.
    QTextCursor span(int from, int to) const
    {
        const int end = characterCount();
        QTextCursor cursor(view()->document());
        cursor.setPosition(std::clamp(from, 0, end));
        cursor.setPosition(std::clamp(to, 0, end), QTextCursor::KeepAnchor);
        return cursor;
    }

    // Every link object handed out; those whose link is gone stay, reporting themselves
    // invalid, for as long as the view lives, since a client may still hold them.
    mutable QList<QAccessible::Id> m_links;
};

// A status bar: named by its accessible name, its text the message it shows (the address
// page's download progress), which Qt's own interface leaves out.
class AccessibleStatusBar : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit AccessibleStatusBar(QStatusBar *bar) : QAccessibleWidget(bar, QAccessible::StatusBar)
    {
        QObject::connect(bar, &QStatusBar::messageChanged, bar,
                         [bar, shown = bar->currentMessage()](const QString &message) mutable {
                             QAccessibleTextUpdateEvent event(bar, 0, shown, message);
                             QAccessible::updateAccessibility(&event);
                             shown = message;
                         });
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return message();
        return QAccessibleWidget::text(t);
    }

    // Text, read only.
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const int from = std::clamp(startOffset, 0, characterCount());
        return message().mid(from, std::clamp(endOffset, from, characterCount()) - from);
    }
    int characterCount() const override { return int(message().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QString message() const { return static_cast<QStatusBar *>(widget())->currentMessage(); }
};

// A message of a control, for assistive tools to speak. Qt 6.4 has no announcement event,
// its bridge to the accessibility bus drops Alert events, and a screen reader speaks a
// label's new name only while the label has the focus; a notification that is shown is what
// screen readers present by themselves, wherever the focus is.
class Announcement : public QAccessibleInterface
{
public:
    explicit Announcement(QWidget *source) : m_source(source) {}

    QString message;

    bool isValid() const override { return m_source; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_source ? m_source->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_source.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? message : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        return m_source ? QRect(m_source->mapToGlobal(QPoint(0, 0)), m_source->size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_source || !m_source->isVisible();
        return state;
    }

private:
    QPointer<QWidget> m_source;
};

// Qt asks for each class an object is of, the most derived first.
template <class Class> bool isClass(const QString &className)
{
    return className == QLatin1String(Class::staticMetaObject.className());
}

// The program's own class of window.
const QMetaObject *windowClass = nullptr;

QAccessibleInterface *platformAccessible(const QString &className, QObject *object)
{
    if (object && object == QCoreApplication::instance())
        return accessibleApplication();
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (isClass<RichEdit>(className))
        return new AccessibleRichEdit(static_cast<RichEdit *>(widget));
    if (isClass<PictureView>(className))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    if (isClass<CardView>(className))
        return new QAccessibleWidget(widget, QAccessible::Animation);
    if (isClass<QStatusBar>(className))
        return new AccessibleStatusBar(static_cast<QStatusBar *>(widget));
    // A plain QWidget reads out as a filler; a page is a window, named by its caption.
    if (windowClass && className == QLatin1String(windowClass->className()))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

void installAccessibleInterfaces(const QMetaObject *programWindowClass)
{
    windowClass = programWindowClass;
    QAccessible::installFactory(platformAccessible);
}

void announce(QWidget *source, const QString &message)
{
    if (!QAccessible::isActive())
        return;
    // One notification a control, made when it first has something to say.
    static QHash<const QWidget *, QAccessible::Id> announcements;
    QAccessible::Id id = announcements.value(source);
    if (!id) {
        id = QAccessible::registerAccessibleInterface(new Announcement(source));
        announcements.insert(source, id);
        QObject::connect(source, &QObject::destroyed, [source, id] {
            announcements.remove(source);
            QAccessible::deleteAccessibleInterface(id);
        });
    }
    auto *announcement = static_cast<Announcement *>(QAccessible::accessibleInterface(id));
    announcement->message = message;
    QAccessibleEvent shown(announcement, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

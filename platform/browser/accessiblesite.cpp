// SPDX-License-Identifier: MIT
#include "platform/browser/accessiblesite.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QWebEngineView>
#include <QWindow>

namespace {

QAccessibleInterface *standIn(QWebEngineView *browser, QAccessibleInterface *node);

QList<QAccessibleInterface *> standIns(QWebEngineView *browser, QList<QAccessibleInterface *> nodes)
{
    for (QAccessibleInterface *&node : nodes)
        node = standIn(browser, node);
    return nodes;
}

// One object of the site, as the engine reads it, but shown only while the browser is and
// focused only while the browser holds the keyboard. Its text, value and actions are the
// engine's own; a table's cells and headers, being objects of the site, are stand-ins too.
class SiteObject : public QAccessibleInterface,
                   public QAccessibleTableInterface,
                   public QAccessibleTableCellInterface
{
public:
    SiteObject(QWebEngineView *browser, QAccessible::Id source)
        : m_browser(browser), m_source(source)
    {
    }

    // The engine's object, while it has one.
    QAccessibleInterface *source() const
    {
        QAccessibleInterface *node =
            m_browser ? QAccessible::accessibleInterface(m_source) : nullptr;
        return node && node->isValid() ? node : nullptr;
    }

    bool isValid() const override { return source(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_browser ? m_browser->window()->windowHandle() : nullptr;
    }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface *, QAccessible::Relation>> related;
        if (QAccessibleInterface *node = source())
            related = node->relations(match);
        for (auto &relation : related)
            relation.first = standIn(m_browser, relation.first);
        return related;
    }
    QAccessibleInterface *focusChild() const override
    {
        QAccessibleInterface *node = source();
        return node && holdsKeyboard() ? standIn(m_browser, node->focusChild()) : nullptr;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *node = source();
        return node && shown() ? standIn(m_browser, node->childAt(x, y)) : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        QAccessibleInterface *node = source();
        return node ? standIn(m_browser, node->parent()) : nullptr;
    }
    QAccessibleInterface *child(int index) const override
    {
        QAccessibleInterface *node = source();
        return node ? standIn(m_browser, node->child(index)) : nullptr;
    }
    int childCount() const override { return source() ? source()->childCount() : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *object = dynamic_cast<const SiteObject *>(child);
        QAccessibleInterface *node = source();
        QAccessibleInterface *childNode = object ? object->source() : nullptr;
        return node && childNode && childNode->parent() == node ? node->indexOfChild(childNode)
                                                                : -1;
    }

    QString text(QAccessible::Text t) const override
    {
        return source() ? source()->text(t) : QString();
    }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (QAccessibleInterface *node = source())
            node->setText(t, text);
    }
    QRect rect() const override { return source() && shown() ? source()->rect() : QRect(); }
    QAccessible::Role role() const override
    {
        return source() ? source()->role() : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        QAccessibleInterface *node = source();
        if (!node) {
            state.invalid = true;
            return state;
        }
        state = node->state();
        state.invisible = state.invisible || !shown();
        state.focused = state.focused && holdsKeyboard();
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        QAccessibleInterface *node = source();
        void *own = node ? node->interface_cast(type) : nullptr;
        if (own && type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        if (own && type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return own;
    }

    // Table.
    QAccessibleInterface *caption() const override
    {
        return ownTable() ? standIn(m_browser, ownTable()->caption()) : nullptr;
    }
    QAccessibleInterface *summary() const override
    {
        return ownTable() ? standIn(m_browser, ownTable()->summary()) : nullptr;
    }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        return ownTable() ? standIn(m_browser, ownTable()->cellAt(row, column)) : nullptr;
    }
    int selectedCellCount() const override
    {
        return ownTable() ? ownTable()->selectedCellCount() : 0;
    }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        return ownTable() ? standIns(m_browser, ownTable()->selectedCells())
                          : QList<QAccessibleInterface *>();
    }
    QString columnDescription(int column) const override
    {
        return ownTable() ? ownTable()->columnDescription(column) : QString();
    }
    QString rowDescription(int row) const override
    {
        return ownTable() ? ownTable()->rowDescription(row) : QString();
    }
    int selectedColumnCount() const override
    {
        return ownTable() ? ownTable()->selectedColumnCount() : 0;
    }
    int selectedRowCount() const override
    {
        return ownTable() ? ownTable()->selectedRowCount() : 0;
    }
    int columnCount() const override { return ownTable() ? ownTable()->columnCount() : 0; }
    int rowCount() const override { return ownTable() ? ownTable()->rowCount() : 0; }
    QList<int> selectedColumns() const override
    {
        return ownTable() ? ownTable()->selectedColumns() : QList<int>();
    }
    QList<int> selectedRows() const override
    {
        return ownTable() ? ownTable()->selectedRows() : QList<int>();
    }
    bool isColumnSelected(int column) const override
    {
        return ownTable() && ownTable()->isColumnSelected(column);
    }
    bool isRowSelected(int row) const override
    {
        return ownTable() && ownTable()->isRowSelected(row);
    }
    bool selectRow(int row) override { return ownTable() && ownTable()->selectRow(row); }
    bool selectColumn(int column) override
    {
        return ownTable() && ownTable()->selectColumn(column);
    }
    bool unselectRow(int row) override { return ownTable() && ownTable()->unselectRow(row); }
    bool unselectColumn(int column) override
    {
        return ownTable() && ownTable()->unselectColumn(column);
    }
    void modelChange(QAccessibleTableModelChangeEvent *event) override
    {
        if (ownTable())
            ownTable()->modelChange(event);
    }

    // Table cell.
    bool isSelected() const override { return ownCell() && ownCell()->isSelected(); }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        return ownCell() ? standIns(m_browser, ownCell()->columnHeaderCells())
                         : QList<QAccessibleInterface *>();
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override
    {
        return ownCell() ? standIns(m_browser, ownCell()->rowHeaderCells())
                         : QList<QAccessibleInterface *>();
    }
    int columnIndex() const override { return ownCell() ? ownCell()->columnIndex() : 0; }
    int rowIndex() const override { return ownCell() ? ownCell()->rowIndex() : 0; }
    int columnExtent() const override { return ownCell() ? ownCell()->columnExtent() : 0; }
    int rowExtent() const override { return ownCell() ? ownCell()->rowExtent() : 0; }
    QAccessibleInterface *table() const override
    {
        return ownCell() ? standIn(m_browser, ownCell()->table()) : nullptr;
    }

private:
    bool shown() const { return m_browser && m_browser->isVisible(); }
    bool holdsKeyboard() const { return shown() && m_browser->hasFocus(); }
    QAccessibleTableInterface *ownTable() const
    {
        QAccessibleInterface *node = source();
        return node ? node->tableInterface() : nullptr;
    }
    QAccessibleTableCellInterface *ownCell() const
    {
        QAccessibleInterface *node = source();
        return node ? node->tableCellInterface() : nullptr;
    }

    QPointer<QWebEngineView> m_browser;
    QAccessible::Id m_source;
};

// Each object of a site has one stand-in, made when it is first asked for. Those whose object
// the engine has let go of are let go of in turn, whenever as many stand-ins have been made
// again as were kept: a client may hold one until then, and finds it invalid.
QAccessibleInterface *standIn(QWebEngineView *browser, QAccessibleInterface *node)
{
    // The view's own object, above the site's document, stays itself.
    if (!node || !browser || (node->object() && node->object()->isWidgetType()))
        return node;
    static QHash<QAccessible::Id, QAccessible::Id> standIns; // the engine's object, its stand-in
    static qsizetype kept = 0;
    const QAccessible::Id source = QAccessible::uniqueId(node);
    if (const QAccessible::Id known = standIns.value(source))
        return QAccessible::accessibleInterface(known);
    if (standIns.size() >= 2 * kept + 64) {
        for (auto it = standIns.begin(); it != standIns.end();) {
            if (QAccessible::accessibleInterface(it.key())) {
                ++it;
                continue;
            }
            QAccessible::deleteAccessibleInterface(it.value());
            it = standIns.erase(it);
        }
        kept = standIns.size();
    }
    const QAccessible::Id made =
        QAccessible::registerAccessibleInterface(new SiteObject(browser, source));
    standIns.insert(source, made);
    return QAccessible::accessibleInterface(made);
}

// The browser: its one child is the site's document.
class AccessibleBrowser : public QAccessibleWidget
{
public:
    explicit AccessibleBrowser(QWebEngineView *browser)
        : QAccessibleWidget(browser, QAccessible::Client)
    {
    }

    int childCount() const override { return document() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? document() : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child == document() ? 0 : -1;
    }
    QAccessibleInterface *focusChild() const override
    {
        if (QAccessibleInterface *focused = siteFocus())
            return focused;
        return QAccessibleWidget::focusChild();
    }
    // The keyboard in the site is at one of its objects, not at the view around them.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = state.focused && !siteFocus();
        return state;
    }

private:
    QAccessibleInterface *siteFocus() const
    {
        QAccessibleInterface *site = document();
        return site ? site->focusChild() : nullptr;
    }
    QWebEngineView *browser() const { return static_cast<QWebEngineView *>(widget()); }
    // Qt WebEngine gives each object of the site a plain QObject of its own, the document's a
    // child of the view; after a navigation the last one is the document shown.
    QAccessibleInterface *document() const
    {
        const QObjectList children = browser()->children();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            if ((*it)->metaObject() != &QObject::staticMetaObject)
                continue;
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(*it);
            if (node && node->isValid() && node->role() == QAccessible::WebDocument)
                return standIn(browser(), node);
        }
        return nullptr;
    }
};

// Qt lists every top-level window as a child of the application; one without a window of the
// window system is drawn into another window, if at all, and never comes to the screen itself.
class AccessibleApplication : public QAccessibleApplication
{
public:
    int childCount() const override { return int(windows().size()); }
    QAccessibleInterface *child(int index) const override
    {
        return QAccessible::queryAccessibleInterface(windows().value(index));
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(windows().indexOf(child->object())) : -1;
    }

private:
    static QObjectList windows()
    {
        QObjectList shown;
        const QWindowList windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows) {
            if (window->type() == Qt::Popup || window->type() == Qt::Desktop || !window->handle())
                continue;
            if (QAccessibleInterface *root = window->accessibleRoot(); root && root->object())
                shown.append(root->object());
        }
        return shown;
    }
};

// The browser showing an object of a site: Qt WebEngine gives each a plain QObject of its own,
// the document's a child of the view.
QWebEngineView *siteBrowser(QObject *object)
{
    if (!object || object->isWidgetType())
        return nullptr;
    QObject *above = object->parent();
    while (above && !above->isWidgetType())
        above = above->parent();
    return qobject_cast<QWebEngineView *>(above);
}

// The handler that was installed under this one, if any: events go on to it as they would have.
QAccessible::UpdateHandler handlerBelow = nullptr;

void passOn(QAccessibleEvent *event)
{
    if (handlerBelow)
        return handlerBelow(event);
    // Qt hands an event to the desktop's accessibility bridge itself when no handler is installed.
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(current);
}

// The event, told of another object, with what its class carries. The engine sends no kind with
// a class of its own but these; one it might is left untold rather than told without its class
// (Qt's bridge casts by kind).
void tellOf(QAccessibleInterface *object, QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::StateChanged: {
        QAccessibleStateChangeEvent told(
            object, static_cast<QAccessibleStateChangeEvent *>(event)->changedStates());
        return passOn(&told);
    }
    case QAccessible::ValueChanged: {
        QAccessibleValueChangeEvent told(
            object, static_cast<QAccessibleValueChangeEvent *>(event)->value());
        return passOn(&told);
    }
    case QAccessible::TextUpdated: {
        const auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
        QAccessibleTextUpdateEvent told(object, update->changePosition(), update->textRemoved(),
                                        update->textInserted());
        return passOn(&told);
    }
    case QAccessible::TextCaretMoved: {
        QAccessibleTextCursorEvent told(
            object, static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition());
        return passOn(&told);
    }
    case QAccessible::TextSelectionChanged: {
        const auto *selection = static_cast<QAccessibleTextSelectionEvent *>(event);
        QAccessibleTextSelectionEvent told(object, selection->selectionStart(),
                                           selection->selectionEnd());
        return passOn(&told);
    }
    case QAccessible::Focus:
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide:
    case QAccessible::ObjectReorder: {
        QAccessibleEvent told(object, event->type());
        return passOn(&told);
    }
    default:
        return;
    }
}

// The engine's events name its own objects: they are told of the stand-ins instead, and only
// while the site can be seen. A focus event is told only of an object that holds the focus: the
// engine tells of a field that takes the site's focus as it loads, while the keyboard is
// elsewhere, and of the document as the browser takes the keyboard, after the field in it.
void tellSiteEvents(QAccessibleEvent *event)
{
    QWebEngineView *browser = siteBrowser(event->object());
    if (!browser)
        return passOn(event);
    QAccessibleInterface *object =
        browser->isVisible() ? standIn(browser, event->accessibleInterface()) : nullptr;
    if (object && (event->type() != QAccessible::Focus || object->state().focused))
        tellOf(object, event);
}

QAccessibleInterface *siteAccessible(const QString &className, QObject *object)
{
    // Asked for the most derived class first: the program's browser is a web view too.
    Q_UNUSED(className);
    if (auto *view = qobject_cast<QWebEngineView *>(object))
        return new AccessibleBrowser(view);
    return nullptr;
}

} // namespace

QAccessibleInterface *accessibleApplication()
{
    return new AccessibleApplication;
}

void installSiteAccessibility()
{
    // Qt asks the factory installed last first.
    QAccessible::removeFactory(siteAccessible);
    QAccessible::installFactory(siteAccessible);
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(tellSiteEvents);
    if (previous != tellSiteEvents)
        handlerBelow = previous;
}

// SPDX-License-Identifier: MIT
#include "tools/driver/pagelayout.h"

#include "shell/contentpanel.h"

#include <QFile>
#include <QMap>
#include <QMargins>
#include <QXmlStreamReader>

#include <vector>

namespace {

// A widget of a layout file: its own geometry where it stands freely in its parent, or its
// size limits where its parent's layout places it.
struct Widget
{
    QString name;
    QString className;
    // An index into the Layout, -1 for an outermost widget. Indices stay right while the vector
    // grows during reading, where pointers would not.
    int parent = -1;
    bool laidOut = false; // an item of its parent's layout
    QRect geometry;
    // Qt's defaults for a widget without limits. Equal minimum and maximum heights are what makes
    // an item fixed in placeOf().
    QSize minimum{0, 0};
    QSize maximum{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    // Its own layout, if any: what it places, in order.
    QString layoutClass;
    QMargins layoutMargins;
    int spacing = 0;
    // Indices into the Layout in file order, which placeOf() takes as the order from top to
    // bottom.
    std::vector<int> items;
};

using Layout = std::vector<Widget>;

// Reads through the closing tag, so the caller's loop goes on with the next sibling. Text that is
// no number gives 0.
int number(QXmlStreamReader &xml)
{
    return xml.readElementText().toInt();
}

// The value of a <rect> or <size> element, whose fields are child elements.
QRect readRect(QXmlStreamReader &xml)
{
    // moveLeft() and moveTop() keep the size, so the fields may come in any order. A <size> has no
    // x or y and leaves the corner at 0, 0.
    QRect rect;
    while (xml.readNextStartElement()) {
        const auto field = xml.name();
        if (field == u"x")
            rect.moveLeft(number(xml));
        else if (field == u"y")
            rect.moveTop(number(xml));
        else if (field == u"width")
            rect.setWidth(number(xml));
        else if (field == u"height")
            rect.setHeight(number(xml));
        else
            xml.skipCurrentElement();
    }
    return rect;
}

// One <property> of a widget or a layout.
void readProperty(QXmlStreamReader &xml, Widget &widget, bool ofLayout)
{
    // Taken before the loop, because reading on to a child element replaces the current
    // attributes.
    const QString name = xml.attributes().value(QLatin1String("name")).toString();
    while (xml.readNextStartElement()) {
        const auto kind = xml.name();
        if (kind == u"rect" && name == u"geometry" && !ofLayout) {
            widget.geometry = readRect(xml);
        } else if (kind == u"size" && !ofLayout &&
                   (name == u"minimumSize" || name == u"maximumSize")) {
            (name == u"minimumSize" ? widget.minimum : widget.maximum) = readRect(xml).size();
        } else if (kind == u"number" && ofLayout) {
            // Read before the name is looked at, so that the element is consumed even when the
            // property is none of those below.
            const int value = number(xml);
            if (name == u"spacing")
                widget.spacing = value;
            else if (name == u"leftMargin")
                widget.layoutMargins.setLeft(value);
            else if (name == u"topMargin")
                widget.layoutMargins.setTop(value);
            else if (name == u"rightMargin")
                widget.layoutMargins.setRight(value);
            else if (name == u"bottomMargin")
                widget.layoutMargins.setBottom(value);
        } else {
            // Without the skip, the loop would step into the unread element's children and lose
            // its level.
            xml.skipCurrentElement();
        }
    }
}

// Reads the widgets inside the current element (a <widget> or a <layout> of `parent`).
void readChildren(QXmlStreamReader &xml, Layout &layout, int parent, bool inLayout)
{
    // Each call consumes exactly one element up to its closing tag. The recursion passes down
    // which widget owns what is found and whether a layout places it.
    while (xml.readNextStartElement()) {
        const auto element = xml.name();
        if (element == u"widget") {
            const int index = int(layout.size());
            Widget widget;
            widget.name = xml.attributes().value(QLatin1String("name")).toString();
            widget.className = xml.attributes().value(QLatin1String("class")).toString();
            widget.parent = parent;
            widget.laidOut = inLayout;
            // Added before its children are read, so a parent stands before its children and its
            // index is known to them. The recursion can move the vector's storage, so entries are
            // looked up by index each time.
            layout.push_back(widget);
            if (inLayout)
                layout[size_t(parent)].items.push_back(index);
            readChildren(xml, layout, index, false);
        } else if (element == u"layout" && parent >= 0) {
            layout[size_t(parent)].layoutClass =
                xml.attributes().value(QLatin1String("class")).toString();
            // The parent stays the same: a layout is no widget, and its margins, spacing and items
            // are recorded in the widget that owns it.
            readChildren(xml, layout, parent, true);
        } else if (element == u"item" && inLayout) {
            readChildren(xml, layout, parent, true);
        } else if (element == u"property" && parent >= 0) {
            readProperty(xml, layout[size_t(parent)], inLayout);
        } else {
            xml.skipCurrentElement();
        }
    }
}

// Parses a page's layout on first use and keeps it for later calls. A file that is absent,
// malformed or without widgets ends the program.
const Layout &layoutOf(Page page)
{
    static QMap<Page, Layout> read;
    if (!read.contains(page)) {
        QFile file(QStringLiteral(":/tornivo/pages/") + QLatin1String(pages::entry(page).layout));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The layout %s is not there", qPrintable(file.fileName()));
        QXmlStreamReader xml(&file);
        Layout layout;
        // With parent -1, properties and layouts directly under <ui> are skipped, and a widget
        // there becomes outermost.
        if (xml.readNextStartElement() && xml.name() == u"ui")
            readChildren(xml, layout, -1, false);
        if (xml.hasError() || layout.empty())
            qFatal("The layout %s does not read: %s", qPrintable(file.fileName()),
                   qPrintable(xml.errorString()));
        read.insert(page, layout);
    }
    return read[page];
}

// The margins a widget keeps inside itself by its own code, which its layout file cannot say:
// asked of such a widget itself.
QMargins ownMargins(const Widget &widget)
{
    if (widget.className == u"ContentPanel") {
        static const QMargins bevelsAndBorder = ContentPanel().contentsMargins();
        return bevelsAndBorder;
    }
    return {};
}

// Works upwards: the parent's place is found first, by recursion, and the widget is set inside it.
// The outermost widget fills the client area whatever geometry its file gives.
QRect placeOf(const Layout &layout, int index, QSize client)
{
    const Widget &widget = layout[size_t(index)];
    if (widget.parent < 0)
        return QRect(QPoint(0, 0), client);
    const Widget &parent = layout[size_t(widget.parent)];
    const QRect parentPlace = placeOf(layout, widget.parent, client);
    if (!widget.laidOut)
        return widget.geometry.translated(parentPlace.topLeft());

    // A column: the items of a fixed height keep it, the others share what is left.
    if (parent.layoutClass != u"QVBoxLayout")
        qFatal("The pages' driver reads no %s", qPrintable(parent.layoutClass));
    const QRect inside = parentPlace - ownMargins(parent) - parent.layoutMargins;
    const auto fixedHeight = [&layout](int item) {
        const Widget &w = layout[size_t(item)];
        // -1 marks an item that stretches. Widths are not compared, since every item gets the full
        // inner width.
        return w.minimum.height() == w.maximum.height() ? w.minimum.height() : -1;
    };
    // For example, 500 pixels inside, a spacing of 5 and items stretching, fixed 60 and fixed 20:
    // 500 - 10 - 80 leaves 410 for the first, and the tops are 0, 415 and 480 from the inner edge.
    int left = inside.height() - parent.spacing * int(parent.items.size() - 1);
    int stretching = 0;
    for (int item : parent.items) {
        if (fixedHeight(item) < 0)
            ++stretching;
        else
            left -= fixedHeight(item);
    }
    int top = inside.top();
    for (int item : parent.items) {
        // The division runs just for a stretching item, so the divisor is at least 1. Whole pixels
        // are shared: 411 between two gives 205 each.
        const int height = fixedHeight(item) < 0 ? left / stretching : fixedHeight(item);
        if (item == index)
            return QRect(inside.left(), top, inside.width(), height);
        top += height + parent.spacing;
    }
    return {};
}

} // namespace

namespace pagelayout {

// The first widget of that name in file order is taken; an unknown name ends the program.
QRect place(Page page, const QString &component, QSize client)
{
    const Layout &layout = layoutOf(page);
    for (int index = 0; index < int(layout.size()); ++index)
        if (layout[size_t(index)].name == component)
            return placeOf(layout, index, client);
    qFatal("The %s page has no component %s", pages::role(page), qPrintable(component));
}

QRect DeviceClient::place(Page page, const QString &component) const
{
    // The layout is worked out in logical pixels and the result scaled back. A size of 1500 x 900
    // at scale 1.5 is laid out as 1000 x 600, and a component at 10, 20 of 100 x 30 comes out at
    // 15, 30 of 150 x 45.
    const QRect logical = pagelayout::place(page, component, (QSizeF(size) / scale).toSize());
    return QRectF(QPointF(logical.topLeft()) * scale, QSizeF(logical.size()) * scale).toRect();
}

QPoint DeviceClient::centre(Page page, const QString &component) const
{
    const QRect logical = pagelayout::place(page, component, (QSizeF(size) / scale).toSize());
    // The centre is rounded to a logical pixel before scaling, so it can differ by a pixel from
    // the centre of place(): in a component at 10, 20 of 100 x 30 it is 59, 34, which at scale 1.5
    // gives 89, 51.
    return (QPointF(logical.center()) * scale).toPoint();
}

} // namespace pagelayout

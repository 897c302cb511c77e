// SPDX-License-Identifier: MIT
#include "platform/screen/framingfilter.h"

#include <QTest>

#include <xcb/xcb.h>

namespace {

// Runs a FramingFilter against made-up X events and checks how it treats them, with no X server
// behind it. Each table row gives a fixed server state, a list of steps, and the reported geometry
// and the map or withdraw requests expected at the end. The steps are played in order on one
// filter, so what an earlier step taught it decides how it takes a later event. Program actions go
// to the filter as direct calls, while events are built as xcb structures and their fate is read
// from the filter's return value and the type byte it leaves.
const xcb_window_t root = 1, frame = 2, page = 3, other = 4; // only page is the program's

// How the page stands, for the X server and for Qt, whenever the filter asks.
struct Now
{
    bool shown = true;
    uint8_t mapState = XCB_MAP_STATE_UNMAPPED;
    xcb_window_t parent = root;
};

// Gives the page a word so that expected requests read "map page"; a request for the frame would
// show as "map 2".
QString name(xcb_window_t id)
{
    return id == page ? QStringLiteral("page") : QString::number(id);
}

// Answers from a snapshot taken at construction: neither the steps nor the filter's own requests
// change it. A row's Now is therefore the state at every question, even where the events tell of
// an older one.
class FakeXServer : public FramingFilter::XServer
{
public:
    explicit FakeXServer(Now now) : m_now(now) {}

    bool isTopLevel(xcb_window_t id) const override { return id == page; }
    // The id is ignored here and in the state queries below, so in a viewable row the frame counts
    // as viewable just as the page does.
    bool isShown(xcb_window_t) const override { return m_now.shown; }
    // The :: is needed: inside the class, plain root names this function, not the constant.
    xcb_window_t root() const override { return ::root; }
    bool isViewable(xcb_window_t) const override
    {
        return m_now.mapState == XCB_MAP_STATE_VIEWABLE;
    }
    std::optional<uint8_t> mapState(xcb_window_t) const override { return m_now.mapState; }
    xcb_window_t parent(xcb_window_t) const override { return m_now.parent; }
    void map(xcb_window_t id) override { actions << "map " + name(id); }
    void withdraw(xcb_window_t id) override { actions << "withdraw " + name(id); }

    // Requests in the order the filter made them; they are only recorded, never carried out.
    QStringList actions;

private:
    Now m_now;
};

} // namespace

class FramingFilterTest : public QObject
{
    Q_OBJECT
public:
    // What the filter makes of an event: Qt gets it as it came, or as the window manager's own
    // report (the sent bit set), or not at all.
    enum Outcome { Passed, MarkedSent, Dropped, Altered };
    // Lets QCOMPARE print an outcome by its name when a row fails.
    Q_ENUM(Outcome)

private slots:
    void followsEvents_data();
    void followsEvents();
};

namespace {

// One thing that happens, in order: the program moves the hidden page or holds it, or the X
// server delivers an event, which the filter is to take so.
struct Step
{
    // Move and Hold become calls on the filter and their outcome is not looked at; the other kinds
    // are delivered as events.
    enum Kind { Move, Hold, Configure, SentConfigure, Map, Unmap, Reparent, Destroy } kind;
    FramingFilterTest::Outcome outcome = FramingFilterTest::Passed;
    QPoint place = {};
    xcb_window_t parent = XCB_WINDOW_NONE;
    bool shown = false;
    xcb_window_t window = page;
};
using Steps = QList<Step>;

// The helpers from here on fill Step by position, so a change in the order of its members must be
// followed in each of them.
Step move(int x, int y)
{
    return {Step::Move, FramingFilterTest::Passed, {x, y}};
}
Step hold(bool shown)
{
    return {Step::Hold, FramingFilterTest::Passed, {}, {}, shown};
}
Step configure(int x, int y, FramingFilterTest::Outcome outcome, xcb_window_t window = page)
{
    return {Step::Configure, outcome, {x, y}, {}, false, window};
}
Step sentConfigure(int x, int y)
{
    return {Step::SentConfigure, FramingFilterTest::Passed, {x, y}};
}
Step mapNotify()
{
    return {Step::Map};
}
Step unmapNotify()
{
    return {Step::Unmap};
}
Step destroyNotify()
{
    return {Step::Destroy};
}
Step reparent(xcb_window_t parent)
{
    return {Step::Reparent, FramingFilterTest::Passed, {}, parent};
}

// Delivers the event to the filter as Qt would.
template <class Event> FramingFilterTest::Outcome deliver(FramingFilter &filter, Event event)
{
    // Taken before the call, because the filter may rewrite the type in place.
    const uint8_t type = event.response_type;
    // True from a native event filter means the event is consumed, so Qt would not see it.
    if (filter.nativeEventFilter("xcb_generic_event_t", &event, nullptr))
        return FramingFilterTest::Dropped;
    // Checked before the sent bit: a configure event that came with it, 22 | 0x80 = 150, also
    // equals type | 0x80, yet it counts as passed when unchanged. Only one that came as 22 and
    // left as 150 is marked.
    if (event.response_type == type)
        return FramingFilterTest::Passed;
    return event.response_type == (type | 0x80) ? FramingFilterTest::MarkedSent
                                                : FramingFilterTest::Altered;
}

FramingFilterTest::Outcome deliver(FramingFilter &filter, const Step &step)
{
    switch (step.kind) {
    case Step::Configure:
    case Step::SentConfigure: {
        xcb_configure_notify_event_t event = {};
        // The X protocol sets the top bit of the type on events that a client sent with SendEvent,
        // as window managers do for their own reports.
        event.response_type = XCB_CONFIGURE_NOTIFY | (step.kind == Step::SentConfigure ? 0x80 : 0);
        event.event = event.window = step.window;
        event.x = int16_t(step.place.x());
        event.y = int16_t(step.place.y());
        // The size is the same for every report, hence the 800 by 600 in the expected geometry.
        event.width = 800;
        event.height = 600;
        return deliver(filter, event);
    }
    case Step::Map: {
        xcb_map_notify_event_t event = {};
        event.response_type = XCB_MAP_NOTIFY;
        event.event = event.window = step.window;
        return deliver(filter, event);
    }
    case Step::Unmap: {
        xcb_unmap_notify_event_t event = {};
        event.response_type = XCB_UNMAP_NOTIFY;
        event.event = event.window = step.window;
        return deliver(filter, event);
    }
    case Step::Reparent: {
        xcb_reparent_notify_event_t event = {};
        event.response_type = XCB_REPARENT_NOTIFY;
        event.event = event.window = step.window;
        event.parent = step.parent;
        return deliver(filter, event);
    }
    case Step::Destroy: {
        xcb_destroy_notify_event_t event = {};
        event.response_type = XCB_DESTROY_NOTIFY;
        event.event = event.window = step.window;
        return deliver(filter, event);
    }
    // Move and Hold are not events; followsEvents() handles them before it gets here.
    default:
        return FramingFilterTest::Altered;
    }
}

} // namespace

// QTest keeps column values as meta types, so these types must be declared, at global scope,
// before addColumn() and QFETCH use them.
Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(Now)
Q_DECLARE_METATYPE(std::optional<QRect>)

void FramingFilterTest::followsEvents_data()
{
    QTest::addColumn<Now>("now");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<std::optional<QRect>>("reported");
    QTest::addColumn<QStringList>("actions");
    // A typed empty value, since << accepts only the column's exact type and std::nullopt is
    // another.
    const std::optional<QRect> none;
    const Now viewable{true, XCB_MAP_STATE_VIEWABLE};

    // Where Qt takes a window to be.
    QTest::newRow("the root's child: its report is the window manager's own")
        << Now{} << Steps{configure(10, 20, MarkedSent)} << none << QStringList();
    QTest::newRow("given back to the root: its report is the window manager's own")
        << Now{} << Steps{reparent(frame), reparent(root), configure(10, 20, MarkedSent)} << none
        << QStringList();
    QTest::newRow("in a frame not yet on the screen: the frame's corner is dropped")
        << Now{} << Steps{reparent(frame), configure(0, 0, Dropped)} << none << QStringList();
    QTest::newRow("in a frame on the screen: the report is Qt's to take")
        << viewable << Steps{reparent(frame), configure(0, 0, Passed)} << none << QStringList();
    QTest::newRow("another window's report: untouched")
        << Now{} << Steps{configure(10, 20, Passed, other)} << none << QStringList();
    // The move makes (300, 200) the awaited place. The first (0, 0) differs from it and is
    // dropped, the matching report ends the wait, and the second (0, 0) counts as a real position
    // again.
    QTest::newRow("a hidden page's move: the old place is dropped until the new one is reported")
        << Now{}
        << Steps{move(300, 200), configure(0, 0, Dropped), configure(300, 200, MarkedSent),
                 configure(0, 0, MarkedSent)}
        << none << QStringList();
    // Without the map, this (0, 0) would be dropped as in the row above.
    QTest::newRow("a hidden page's move: a map ends it")
        << Now{} << Steps{move(300, 200), mapNotify(), configure(0, 0, MarkedSent)} << none
        << QStringList();
    QTest::newRow("the window manager's last report is kept")
        << Now{} << Steps{sentConfigure(50, 60), sentConfigure(70, 80)}
        << std::optional<QRect>(QRect(70, 80, 800, 600)) << QStringList();
    QTest::newRow("an unmap forgets the report")
        << Now{} << Steps{sentConfigure(50, 60), unmapNotify()} << none << QStringList();

    // A window manager that is behind the program.
    QTest::newRow("shown, left unmapped with the root: mapped again")
        << Now{} << Steps{hold(true), reparent(root)} << none << QStringList{"map page"};
    // Differs from the row above only in what the server side says now: the earlier hold(true)
    // alone must not map the page.
    QTest::newRow("shown, left unmapped with the root, hidden since: left so")
        << Now{false} << Steps{hold(true), reparent(root)} << none << QStringList();
    // The event names the root as parent, but the page is already in a frame by the time the
    // filter asks.
    QTest::newRow("shown, framed anew by now: left to the window manager")
        << Now{true, XCB_MAP_STATE_UNMAPPED, frame} << Steps{hold(true), reparent(root)} << none
        << QStringList();
    QTest::newRow("hidden, then mapped: withdrawn again")
        << Now{false, XCB_MAP_STATE_VIEWABLE} << Steps{hold(false), mapNotify()} << none
        << QStringList{"withdraw page"};
    // The same steps as above; only the present shown state keeps the page from being withdrawn.
    QTest::newRow("hidden, then mapped, shown since: left so")
        << viewable << Steps{hold(false), mapNotify()} << none << QStringList();

    // Whatever the filter knew of a destroyed window would mislead it on a new one of that id.
    QTest::newRow("destroyed: all forgotten")
        << Now{} << Steps{hold(true),      move(300, 200),
                          reparent(frame), sentConfigure(50, 60),
                          destroyNotify(), configure(0, 0, MarkedSent),
                          mapNotify()}
        << none << QStringList();
}

void FramingFilterTest::followsEvents()
{
    QFETCH(Now, now);
    QFETCH(Steps, steps);
    QFETCH(std::optional<QRect>, reported);
    QFETCH(QStringList, actions);

    auto server = std::make_unique<FakeXServer>(now);
    // The filter takes ownership of the fake, so this pointer is good only as long as the filter
    // lives.
    const FakeXServer *x = server.get();
    FramingFilter filter(std::move(server));
    QList<Outcome> outcomes, expected;
    for (const Step &step : steps) {
        if (step.kind == Step::Move) {
            filter.movingTo(step.window, step.place);
        } else if (step.kind == Step::Hold) {
            filter.hold(step.window, step.shown);
        } else {
            outcomes << deliver(filter, step);
            expected << step.outcome;
        }
    }
    // An index in a failure counts delivered events only, leaving out moves and holds.
    QCOMPARE(outcomes, expected);
    // QCOMPARE returns on a mismatch, so the values below are read only when both are there.
    QCOMPARE(filter.reportedGeometry(page).has_value(), reported.has_value());
    if (reported)
        QCOMPARE(*filter.reportedGeometry(page), *reported);
    // Compares order and number too; an empty list demands that the filter asked for nothing.
    QCOMPARE(x->actions, actions);
}

QTEST_APPLESS_MAIN(FramingFilterTest)
#include "tst_framingfilter.moc"

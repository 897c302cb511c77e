// SPDX-License-Identifier: MIT
#include "platform/browser/browser.h"

#include "platform/browser/accessiblesite.h"

#include <QApplication>
#include <QBuffer>
#include <QFocusEvent>
#include <QOpenGLWidget>
#include <QPainter>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWindow>

#include <csignal>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <functional>
#include <utility>

QuietPage::QuietPage(QWebEngineProfile *profile, QObject *parent) : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });
}

void QuietPage::javaScriptAlert(const QUrl &, const QString &) {}

bool QuietPage::javaScriptConfirm(const QUrl &, const QString &)
{
    return false;
}

bool QuietPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    return false;
}

QStringList QuietPage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    return {};
}

QWebEnginePage *QuietPage::createWindow(WebWindowType)
{
    return nullptr;
}

void QuietPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                         const QString &)
{
    // A site's console is no business of the user's terminal.
}

namespace {

// Text that is no address at all is loaded under this scheme, whose every request is
// answered with a plain page of the program's own that names the text as typed: the empty
// address that QUrl makes of it would show a blank page reported as a success, and the
// engine's error page would name this scheme, which is no business of the user's.
const QByteArray InvalidAddressScheme = QByteArrayLiteral("invalid-address");

QByteArray invalidAddressPage(const QString &typed)
{
    // Invisible characters, such as those that turn the direction of the text, are shown
    // as a browser shows them in an address, so that the text reads as it is.
    QString shown;
    for (const QChar c : typed) {
        if (c.category() == QChar::Other_Format || c.category() == QChar::Other_Control)
            shown += QString::fromLatin1(QUrl::toPercentEncoding(QString(c)));
        else
            shown += c;
    }
    return QStringLiteral(
               "<!DOCTYPE html><html lang=\"ru\"><head><meta charset=\"utf-8\">"
               "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
               "style-src 'unsafe-inline'\"><title>Это не адрес</title><style>"
               "body { margin: 40px; font: 16px sans-serif; color: #202020; background: #fff; "
               "overflow-wrap: anywhere }</style></head><body><h1>Это не адрес</h1>"
               "<p>По тексту «%1» нельзя загрузить сайт. Проверьте, как написан адрес.</p>"
               "</body></html>")
        .arg(shown.toHtmlEscaped())
        .toUtf8();
}

class InvalidAddressHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        auto *page = new QBuffer;
        connect(job, &QObject::destroyed, page, &QObject::deleteLater);
        page->setData(invalidAddressPage(job->requestUrl().path(QUrl::FullyDecoded)));
        page->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html; charset=utf-8"), page);
    }
};

// Schemes must be known before the engine starts, which is after the application object.
void registerInvalidAddressScheme()
{
    QWebEngineUrlScheme scheme(InvalidAddressScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerInvalidAddressScheme)

Browser::Browser(QWidget *parent)
    : QWebEngineView(parent),
      m_watchdog({[this] { return page()->renderProcessPid(); },
                  [this](std::function<void()> answered) {
                      // The isolated world keeps the questions out of the site's sight.
                      page()->runJavaScript(
                          QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                          [answered = std::move(answered)](const QVariant &) { answered(); });
                  },
                  [](qint64 pid) { return ::kill(pid_t(pid), SIGKILL) == 0; },
                  [this] { return m_engineStarted && page()->isLoading(); }})
{
    // Ahead of Qt WebEngine's own, which its view has just installed.
    installSiteAccessibility();
    // The engine's view arrives as its page is first shown and has its window composed through
    // OpenGL: a window made for plain drawing would then be replaced by a new native one, which
    // the window manager may have put on the screen already. A hidden OpenGL child has the
    // window made for OpenGL from the start.
    (new QOpenGLWidget(this))->hide();

    connect(this, &QWebEngineView::loadProgress, this,
            [this](int percent) { emit progressChange(percent, 100); });
    connect(this, &QWebEngineView::loadStarted, this, [this] { m_rendererGone = false; });
    connect(this, &QWebEngineView::loadFinished, this, [this] {
        if (!m_rendererGone) {
            holdFocus(false);
            emit documentComplete();
        }
        // A load replaced by the next one finishes too, while that one is under way.
        QTimer::singleShot(0, this, [this] {
            if (!page()->isLoading())
                m_watchdog.loadsEnded();
        });
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && now->window() == window() && !holds(now))
            m_focusOutside = now;
    });
}

void Browser::startEngine()
{
    if (m_engineStarted)
        return;
    m_engineStarted = true;
    // The engine and its profile take longer to set up than the rest of the program's start:
    // the page's first frame is on the screen by now (see showEvent()).
    setPage(new QuietPage(profile(), this));
    if (isVisible()) {
        // As the view tells the page when it is shown.
        QShowEvent shown;
        QWebEngineView::showEvent(&shown);
        update();
    }
    connect(page(), &QWebEnginePage::renderProcessTerminated, this, [this] {
        m_rendererGone = true;
        holdFocus(true);
        m_watchdog.rendererEnded();
    });
    // A site behind the other pages is held still: its scripts and animations would take the
    // processor from the page in front. A load in flight goes on; the page is held once it ends.
    // Shown again, the engine makes it active at once, as it was. A held page still answers the
    // watchdog's questions: its silence means a hang, as ever.
    connect(page(), &QWebEnginePage::visibleChanged, this, &Browser::followVisibility);
    connect(page(), &QWebEnginePage::loadingChanged, this, &Browser::followVisibility);
}

Browser::~Browser()
{
    // The view's own end hides the page: nothing of this browser is left to follow it.
    if (m_engineStarted)
        disconnect(page(), nullptr, this, nullptr);
}

void Browser::giveBackFreedMemory()
{
#ifdef __GLIBC__
    // A big site's frames take hundreds of megabytes in this process; once the next document
    // has replaced them they are free, but the C library keeps freed pages for later use
    // unless asked (a site of 5,000 frames: 560 MiB held, 340 MiB once trimmed).
    malloc_trim(0);
#endif
}

void Browser::paintEvent(QPaintEvent *event)
{
    // Until the engine draws its empty page, the area is as empty and as white. Not once it
    // does: the site is drawn beneath the window's own drawing, which would hide it.
    if (!m_engineStarted)
        QPainter(this).fillRect(rect(), Qt::white);
    else
        QWebEngineView::paintEvent(event);
}

void Browser::showEvent(QShowEvent *event)
{
    // The engine is started once the window's first frame is on the screen (eventFilter()):
    // the user's first act is to type. Until then there is no page for the view to tell it is
    // shown, and the view would make one of Qt's own to tell.
    if (!m_engineStarted) {
        QWidget::showEvent(event);
        if (window()->windowHandle())
            window()->windowHandle()->installEventFilter(this);
        return;
    }
    QWebEngineView::showEvent(event);
    // The last site's frames are freed once its renderer has let them go, which a page held
    // still behind the others does only when shown again.
    QTimer::singleShot(0, this, &Browser::giveBackFreedMemory);
}

void Browser::hideEvent(QHideEvent *event)
{
    if (!m_engineStarted) {
        QWidget::hideEvent(event);
        return;
    }
    QWebEngineView::hideEvent(event);
    // Once the page that hid it is on the screen: with a big site just left, this takes
    // tens of milliseconds.
    QTimer::singleShot(0, this, &Browser::giveBackFreedMemory);
}

void Browser::holdFocus(bool hold)
{
    if (hold == m_holdingFocus)
        return;
    m_holdingFocus = hold;
    // Focus events go to the browser's inner view, which the engine replaces with a renderer.
    if (hold)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool Browser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == window()->windowHandle() &&
        window()->windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        // Queued: the window draws its first frame as it takes this event.
        QTimer::singleShot(0, this, &Browser::startEngine);
    }
    // While the focus is held outside: the engine's focus changes, and keys that come while the
    // focus is on its way back.
    const QEvent::Type type = event->type();
    const bool focus = type == QEvent::FocusIn || type == QEvent::FocusOut;
    const bool key =
        type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
    if ((!focus && !key) || !watched->isWidgetType())
        return QWebEngineView::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    if (focus && static_cast<QFocusEvent *>(event)->reason() == Qt::OtherFocusReason) {
        if (type == QEvent::FocusOut && m_holdingFocus && widget == m_focusOutside &&
            holds(QApplication::focusWidget())) {
            // Taken for a moment, given back below: the box the user types in keeps its
            // selection (a Ctrl+A just typed), as if it had never lost the focus.
            return true;
        }
        if (type == QEvent::FocusIn && holds(widget)) {
            // Given back once the engine's focus change is over.
            m_givingFocusBack = true;
            QTimer::singleShot(0, this, [this] {
                m_givingFocusBack = false;
                if (m_focusOutside)
                    m_focusOutside->setFocus(Qt::OtherFocusReason);
            });
        }
    }
    if (key && m_givingFocusBack && m_focusOutside && holds(widget)) {
        // Typed just as the engine took the focus (a Ctrl+A, the start of an address): the
        // user typed them where the focus was, and a new renderer would swallow them.
        QCoreApplication::sendEvent(m_focusOutside, event);
        return true;
    }
    return QWebEngineView::eventFilter(watched, event);
}

bool Browser::holds(const QWidget *widget) const
{
    return widget && (widget == this || isAncestorOf(widget));
}

QWebEngineProfile *Browser::profile()
{
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    if (!profile->urlSchemeHandler(InvalidAddressScheme))
        profile->installUrlSchemeHandler(InvalidAddressScheme, new InvalidAddressHandler(profile));
    return profile;
}

void Browser::navigate(const QString &address)
{
    const QString text = address.trimmed();
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid()) {
        url = QUrl();
        url.setScheme(QString::fromLatin1(InvalidAddressScheme));
        url.setPath(text);
    }
    startEngine();
    m_watchdog.sendLoad([this, url] { loadNow(url); });
}

void Browser::followVisibility()
{
    // Frozen is for a hidden page only; Discarded would load the site again when shown.
    const bool still = !page()->isVisible() && !page()->isLoading();
    page()->setLifecycleState(still ? QWebEnginePage::LifecycleState::Frozen
                                    : QWebEnginePage::LifecycleState::Active);
}

void Browser::loadNow(const QUrl &url)
{
    // This load's completion is a document of its own, whatever became of the last renderer:
    // after a renderer died mid-load, the engine may not report this load's start.
    m_rendererGone = false;
    load(url);
}

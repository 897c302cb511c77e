// SPDX-License-Identifier: MIT
#include "platform/browser.h"

#include <QCoreApplication>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <algorithm>
#include <csignal>
#include <utility>

QuietPage::QuietPage(QObject *parent) : QWebEnginePage(parent)
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(profile(), &QWebEngineProfile::downloadRequested, this,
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

// A load asked for in this last part of the hang limit ends a silent renderer at once.
constexpr int LastSecondMs = 1000;

// Text that is no address at all is loaded under this scheme, whose every request fails as
// an invalid address: the engine then shows its own error page naming the text, where the
// empty address that QUrl makes of it would show a blank page reported as a success.
const QByteArray InvalidAddressScheme = QByteArrayLiteral("invalid-address");

class InvalidAddressHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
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

Browser::Browser(QWidget *parent) : QWebEngineView(parent)
{
    setPage(new QuietPage(this));
    QWebEngineProfile *profile = page()->profile();
    if (!profile->urlSchemeHandler(InvalidAddressScheme))
        profile->installUrlSchemeHandler(InvalidAddressScheme, new InvalidAddressHandler(profile));

    connect(this, &QWebEngineView::loadProgress, this,
            [this](int percent) { emit progressChange(percent, 100); });
    connect(page(), &QWebEnginePage::renderProcessTerminated, this, [this] {
        m_rendererGone = true;
        rendererEnded();
    });
    connect(this, &QWebEngineView::loadStarted, this, [this] { m_rendererGone = false; });
    connect(this, &QWebEngineView::loadFinished, this, [this] {
        if (!m_rendererGone)
            emit documentComplete();
    });

    connect(&m_askTimer, &QTimer::timeout, this, &Browser::askRenderer);
    setHangLimit(HangLimitMs);
}

Browser::~Browser() = default;

void Browser::setHangLimit(int ms)
{
    m_hangLimitMs = ms;
    m_askTimer.start(std::max(1, ms / 20));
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
    // Continue comes back at Timer2's tick, ten seconds after the last load was asked for. A
    // renderer silent for nearly all of that time is hung past any block a site may make: the
    // user's new load does not wait out the last second of the limit.
    if (!m_ending && m_silence.isValid() && m_silence.hasExpired(m_hangLimitMs - LastSecondMs))
        endRenderer();
    if (m_ending || m_silence.isValid())
        m_heldLoad = url; // the latest wins
    else
        loadNow(url);
}

void Browser::loadNow(const QUrl &url)
{
    // This load's completion is a document of its own, whatever became of the last renderer:
    // after a renderer died mid-load, the engine may not report this load's start.
    m_rendererGone = false;
    m_heldLoad.reset();
    load(url);
}

void Browser::askRenderer()
{
    // Asked while hidden too: a hung renderer behind the other pages would burn a core.
    const qint64 pid = page()->renderProcessPid();
    if (m_ending || pid <= 0) // no renderer until the next load
        return;
    if (pid != m_askedPid) {
        // A new renderer owes no answers; those asked of the old may be lost with it.
        m_askedPid = pid;
        rendererAnswered();
    }
    if (m_silence.isValid() && m_silence.hasExpired(m_hangLimitMs)) {
        endRenderer();
        return;
    }
    if (!m_silence.isValid())
        m_silence.start();
    // Each time a new question: any answer will do, so one that is lost counts for nothing.
    // The isolated world keeps the questions out of the site's sight.
    const std::weak_ptr<bool> alive = m_alive;
    page()->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                          [this, alive](const QVariant &) {
                              if (!alive.expired())
                                  rendererAnswered();
                          });
}

void Browser::rendererAnswered()
{
    m_silence.invalidate();
    if (m_heldLoad && !m_ending)
        loadNow(*std::exchange(m_heldLoad, std::nullopt));
}

void Browser::endRenderer()
{
    // Answers to the questions already sent never come from a killed renderer: nothing waits
    // for them. A load waits for the engine to report the end (a load sent before that is
    // lost with the renderer).
    m_silence.invalidate();
    const qint64 pid = page()->renderProcessPid();
    if (pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0)
        m_ending = true;
}

void Browser::rendererEnded()
{
    m_ending = false;
    m_silence.invalidate();
    if (m_heldLoad) {
        // Loaded from the event loop, once the engine has finished with the dead renderer.
        QTimer::singleShot(0, this, [this] {
            if (m_heldLoad)
                loadNow(*std::exchange(m_heldLoad, std::nullopt));
        });
    }
}

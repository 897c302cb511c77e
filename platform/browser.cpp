#include "platform/browser.h"

#include <QWebEngineDownloadRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineProfile>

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

Browser::Browser(QWidget *parent) : QWebEngineView(parent)
{
    setPage(new QuietPage(this));
    connect(this, &QWebEngineView::loadProgress, this,
            [this](int percent) { emit progressChange(percent, 100); });
    connect(page(), &QWebEnginePage::renderProcessTerminated, this,
            [this] { m_rendererGone = true; });
    connect(this, &QWebEngineView::loadStarted, this, [this] { m_rendererGone = false; });
    connect(this, &QWebEngineView::loadFinished, this, [this] {
        if (!m_rendererGone)
            emit documentComplete();
    });
}

void Browser::navigate(const QString &address)
{
    // This load's completion is a document of its own, whatever became of the last renderer:
    // after a renderer died mid-load, the engine may not report this load's start.
    m_rendererGone = false;
    load(QUrl(address, QUrl::TolerantMode));
}

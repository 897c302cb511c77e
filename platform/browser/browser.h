// SPDX-License-Identifier: MIT
#pragma once

#include "platform/browser/watchdog.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>

// The page behind the embedded browser. A site loaded into tornivo gets no way to open a
// dialog, a window, a file chooser or a download, nor any permission: it answers all of
// these itself, so nothing is left open on the screen or written to disk.
class QuietPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit QuietPage(QWebEngineProfile *profile, QObject *parent = nullptr);

protected:
    void javaScriptAlert(const QUrl &origin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &origin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &origin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceID) override;
};

// The embedded web browser: navigation to an address as typed, two notifications of its
// loads, and a watch on the site's renderer process (platform/browser/watchdog.h).
class Browser : public QWebEngineView
{
    Q_OBJECT
public:
    explicit Browser(QWidget *parent = nullptr);
    ~Browser() override;

    // Sets up the engine and the page a site loads in, which takes longer than the rest of the
    // program's start: done once the browser's window has shown its first frame, or at the
    // first load if that comes sooner. Before that the area is empty, and page() would make a
    // page of Qt's own instead.
    void startEngine();
    bool engineStarted() const { return m_engineStarted; }

    // The profile every browser loads in: Qt's default one, which keeps nothing on disk, able
    // to show text that is no address. Made on first use.
    static QWebEngineProfile *profile();

    // Loads the address as typed, white space around it aside (it is never part of an
    // address). Text that is no address at all shows the engine's own error page. A load
    // waits until the renderer answers a question asked after it (a round trip), or until it
    // has been ended: a load sent into a hung renderer, or at its end, never completes. One
    // asked for in the last second of the limit ends the renderer at once.
    void navigate(const QString &address);

    // How long a renderer may keep a load waiting; it is asked twenty times within that time.
    // The owner sets it to the time after which it lets the user ask for a load again: a load
    // asked for in the last second of it ends a silent renderer at once. A renderer nothing
    // waits for (busy with a big page) is given much longer. No renderer is watched before.
    void setHangLimit(int ms) { m_watchdog.setHangLimit(ms); }
    int hangLimit() const { return m_watchdog.hangLimit(); }

signals:
    // Download progress, current and maximum (the engine reports percent of 100).
    void progressChange(int progress, int progressMax);
    // A document has finished loading (also when it failed and shows an error page; not when
    // the renderer died, which ends the load with no document).
    void documentComplete();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void loadNow(const QUrl &url);
    void holdFocus(bool hold);
    // The browser itself or a widget inside it (the engine's view).
    bool holds(const QWidget *widget) const;
    void giveBackFreedMemory();
    void followVisibility();

    bool m_engineStarted = false;
    // The renderer died: the load it ends has completed no document.
    bool m_rendererGone = false;
    // Once a renderer has ended, the engine gives the page the keyboard focus as soon as the
    // next one is ready, as a browser does for a tab it restores. Until a document completes,
    // focus moved into the browser other than by the user goes back to where it was outside.
    bool m_holdingFocus = false;
    QPointer<QWidget> m_focusOutside;
    // The focus is on its way back outside: keys that come meanwhile were typed there.
    bool m_givingFocusBack = false;
    Watchdog m_watchdog;
};

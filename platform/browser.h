// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>
#include <optional>

// The page behind the embedded browser. A site loaded into tornivo gets no way to open a
// dialog, a window, a file chooser or a download, nor any permission: it answers all of
// these itself, so nothing is left open on the screen or written to disk.
class QuietPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit QuietPage(QObject *parent = nullptr);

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

// The embedded web browser: navigation to an address as typed, the two notifications the
// address page listens to, and a watch on the site's renderer process. A site whose script
// never yields would otherwise make its own site unloadable and keep a core busy until the
// program ends; so the renderer is asked a trivial question at short intervals, and one that
// has not answered for HangLimitMs is ended. The engine starts a new one with the next load.
class Browser : public QWebEngineView
{
    Q_OBJECT
public:
    // Heavy pages keep their renderer from answering for a few seconds (4 s for 30 MB of
    // HTML), and a site's script may legitimately block for up to 8 s.
    static constexpr int HangLimitMs = 10000;

    explicit Browser(QWidget *parent = nullptr);
    ~Browser() override;

    // Loads the address as typed, white space around it aside (it is never part of an
    // address). Text that is no address at all shows the engine's own error page. A load
    // asked for while the renderer does not answer waits until it does, or until it has been
    // ended: a load sent into a hung renderer, or at its end, never completes. One asked for
    // in the last second of the limit ends the renderer at once.
    void navigate(const QString &address);

    // How long a renderer may stay silent; it is asked twenty times within that time.
    void setHangLimit(int ms);

signals:
    // Download progress, current and maximum (the engine reports percent of 100).
    void progressChange(int progress, int progressMax);
    // A document has finished loading (also when it failed and shows an error page; not when
    // the renderer died, which ends the load with no document).
    void documentComplete();

private:
    void askRenderer();
    void rendererAnswered();
    void endRenderer();
    void rendererEnded();
    void loadNow(const QUrl &url);

    // The renderer died: the load it ends has completed no document.
    bool m_rendererGone = false;
    int m_hangLimitMs = HangLimitMs;
    QTimer m_askTimer;
    // Runs from the first question the renderer has left unanswered.
    QElapsedTimer m_silence;
    // The renderer has been told to end; the engine has not yet reported its end.
    bool m_ending = false;
    // The renderer last asked.
    qint64 m_askedPid = 0;
    std::optional<QUrl> m_heldLoad;
    // Answers can come after this browser is gone (when the engine drops the page); they
    // look here first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

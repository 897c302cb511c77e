#pragma once

#include <QWebEnginePage>
#include <QWebEngineView>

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

// The embedded web browser: navigation to an address as typed, and the two notifications
// the address page listens to.
class Browser : public QWebEngineView
{
    Q_OBJECT
public:
    explicit Browser(QWidget *parent = nullptr);

    // Loads the address exactly as given: no trimming, no completion.
    void navigate(const QString &address);

signals:
    // Download progress, current and maximum (the engine reports percent of 100).
    void progressChange(int progress, int progressMax);
    // A document has finished loading (also when it failed and shows an error page; not when
    // the renderer died, which ends the load with no document).
    void documentComplete();

private:
    // The renderer died: the load it ends has completed no document.
    bool m_rendererGone = false;
};

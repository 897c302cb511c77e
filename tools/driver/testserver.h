// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QUrl>

// A small HTTP server on 127.0.0.1 for the tests' own pages. Each path answers with a fixed
// body, optionally after a delay; unknown paths answer 404. Every request is counted.
class TestServer : public QTcpServer
{
    Q_OBJECT
public:
    struct Page
    {
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
        int delayMs = 0;
        QByteArray extraHeaders; // each line ending in "\r\n"
        QByteArray status = "200 OK";
    };

    explicit TestServer(QObject *parent = nullptr);

    void serve(const QString &path, const Page &page) { m_pages.insert(path, page); }
    void serve(const QString &path, const QByteArray &html)
    {
        Page page;
        page.body = html;
        serve(path, page);
    }
    QUrl url(const QString &path) const;
    int requests(const QString &path) const { return m_requests.value(path); }

    // An HTML page that fills the browser's view with a solid colour, framed on all four
    // sides by a border of another colour, with no scroll bars.
    static QByteArray framedPage(const QString &inside, const QString &border, int borderWidth = 4);

private:
    void answer(class QTcpSocket *socket);

    QHash<QString, Page> m_pages;
    QHash<QString, int> m_requests;
};

// SPDX-License-Identifier: MIT
#include "tools/driver/testserver.h"

#include <QTcpSocket>
#include <QTimer>

// Gives a connection one HTTP response and then closes it. Bytes gather in a property on the
// socket until the blank line ending the headers arrives; the path then picks the page and raises
// its count, and a timer sends the reply. All of this runs from signals, so the thread's event
// loop must be turning.
TestServer::TestServer(QObject *parent) : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // Port 0 lets the system pick a free port, so addresses have to come from url().
    listen(QHostAddress::LocalHost, 0);
}

QUrl TestServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
}

QByteArray TestServer::framedPage(const QString &inside, const QString &border, int borderWidth)
{
    // The two colours fill %1 and %2 together; the width then takes %3, the lowest marker left.
    return QStringLiteral("<!DOCTYPE html><html><head><style>"
                          "html,body{margin:0;padding:0;overflow:hidden;height:100%}"
                          "body{box-sizing:border-box;background:%1;border:%3px solid %2}"
                          "</style></head><body></body></html>")
        .arg(inside, border)
        .arg(borderWidth)
        .toUtf8();
}

void TestServer::answer(QTcpSocket *socket)
{
    if (socket->property("answered").toBool())
        return;
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    socket->setProperty("answered", true);

    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() > 1 ? QString::fromUtf8(requestLine[1]) : QString();
    // The query is cut off, so "/a?x=1" is counted and looked up as "/a".
    const QString route = path.section(QLatin1Char('?'), 0, 0);
    m_requests[route] += 1;

    QByteArray response;
    int delay = 0;
    if (m_pages.contains(route)) {
        const Page &page = m_pages[route];
        delay = page.delayMs;
        response = "HTTP/1.1 " + page.status + "\r\nContent-Type: " + page.contentType +
                   "\r\nContent-Length: " + QByteArray::number(page.body.size()) +
                   "\r\nCache-Control: no-store\r\nConnection: close\r\n" + page.extraHeaders +
                   "\r\n" + page.body;
    } else {
        response = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
                   "Connection: close\r\n\r\nnot found";
    }
    // With the socket as context, the reply is dropped if the socket is deleted during the delay.
    // disconnectFromHost() lets the written bytes go out before closing.
    QTimer::singleShot(delay, socket, [socket, response] {
        socket->write(response);
        socket->disconnectFromHost();
    });
}

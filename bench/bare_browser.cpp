// SPDX-License-Identifier: MIT
// The reference for tornivo's start-up and memory: a bare program that only shows an
// embedded browser in a window of the same size, with the same process settings, and loads
// the address it is given.
#include "app/startup.h"

#include <QApplication>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    prepareProcess();
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(734, 525);
    // The page's title as the window's, so that the benchmark sees when the page has loaded.
    QObject::connect(&view, &QWebEngineView::titleChanged, &view, &QWidget::setWindowTitle);
    view.show();
    if (argc > 1)
        view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    return app.exec();
}

// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <stdexcept>

// An error that ends the handler it is raised in; the application shows its message in
// the error box and the event loop goes on.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

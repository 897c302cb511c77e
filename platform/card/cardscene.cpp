// SPDX-License-Identifier: MIT
#include "platform/card/cardscene.h"

#include <QPixmap>
#include <QtMath>

#include <algorithm>
#include <cmath>

// Turns planes and the camera into the matrices a frame is drawn with: placement() for a plane,
// viewMatrix() and projection() for the camera. turn() rewrites a plane's axes in place, so angles
// add up from call to call.
void ScenePlane::turn(float degrees)
{
    // Rodrigues' rotation by -degrees about the unit Up.
    const double radians = qDegreesToRadians(double(degrees));
    const float c = float(std::cos(radians));
    // The minus sign sets the sense of the turn: with up (0, 1, 0), 90 degrees takes direction (0,
    // 0, -1) to (1, 0, 0).
    const float s = float(std::sin(-radians));
    const QVector3D axis = up.normalized();
    const auto rotated = [&](QVector3D v) {
        return v * c + QVector3D::crossProduct(axis, v) * s +
               axis * (QVector3D::dotProduct(axis, v) * (1.0f - c));
    };
    // Normalized each time, or rounding errors would grow over many small turns.
    up = rotated(up).normalized();
    direction = rotated(direction).normalized();
}

QMatrix4x4 ScenePlane::placement() const
{
    QMatrix4x4 m;
    m.setColumn(0, QVector4D(QVector3D::crossProduct(up, direction), 0));
    m.setColumn(1, QVector4D(up, 0));
    m.setColumn(2, QVector4D(direction, 0));
    m.setColumn(3, QVector4D(position, 1));
    return m;
}

void ScenePlane::setPicture(const QPixmap &picture)
{
    texture = textureOf(picture);
}

QImage ScenePlane::textureOf(const QPixmap &picture)
{
    // mirrored() always builds a new image, so nothing stays shared with the source.
    return picture.toImage().convertToFormat(QImage::Format_RGB888).mirrored();
}

QMatrix4x4 SceneCamera::projection(QSize view) const
{
    const double m = std::max(view.width(), view.height());
    // Lengths are in units of the view's longer side: 720 by 432 gives right 0.5 and top 0.3, and
    // 50 mm a near plane of about 0.525.
    const double nearPlane = focalLength * 2.0 * 96.0 / (25.4 * m);
    const double right = view.width() / (2.0 * m);
    const double top = view.height() / (2.0 * m);
    QMatrix4x4 p;
    p.frustum(float(-right), float(right), float(-top), float(top), float(nearPlane),
              float(nearPlane + depthOfView));
    return p;
}

QMatrix4x4 SceneCamera::viewMatrix() const
{
    QMatrix4x4 v;
    v.lookAt(position, position + direction, up);
    return v;
}

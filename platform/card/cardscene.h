// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QMatrix4x4>
#include <QSize>
#include <QVector3D>

class QPixmap;

// One face of the card: a rectangle in its own x-y plane, centred on its position, its front
// towards its Direction, carrying its own copy of a picture.
struct ScenePlane
{
    explicit ScenePlane(QVector3D facing) : direction(facing) {}

    QVector3D position;
    QVector3D direction;
    QVector3D up{0, 1, 0};
    float width = 2.0f;
    float height = 1.3f;
    // The picture as 8-bit RGB rows, bottom row first, ready to become a texture.
    QImage texture;

    // Turns the plane about its own Up: clockwise seen from the tip of Up for a positive
    // angle, so a face looking at the camera turns to the viewer's left.
    void turn(float degrees);
    // The plane's own axes in the world: x along Up x Direction, y along Up, z along Direction.
    QMatrix4x4 placement() const;
    // Takes a copy of the picture at once; later drawing into the source changes nothing here.
    void setPicture(const QPixmap &picture);
    // The texture a plane makes of a picture.
    static QImage textureOf(const QPixmap &picture);
};

// A perspective camera whose focal length is in millimetres of a 96 dots-per-inch view.
struct SceneCamera
{
    QVector3D position{0, 0, -2};
    QVector3D direction{0, 0, 1};
    QVector3D up{0, 1, 0};
    float focalLength = 50.0f;
    float depthOfView = 100.0f;

    QMatrix4x4 projection(QSize view) const;
    QMatrix4x4 viewMatrix() const;
};

// SPDX-License-Identifier: MIT
#pragma once

#include "platform/card/cardscene.h"

#include <QByteArray>
#include <QList>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>

#include <memory>
#include <vector>

class QOpenGLTexture;

// Draws the card's frame with whatever OpenGL context is current: white background, the
// camera's frustum, back faces culled, depth test "less", each face showing its texture's
// colour alone. Create, use and destroy it with the same context current.
class CardRenderer : protected QOpenGLFunctions
{
public:
    CardRenderer();
    ~CardRenderer();
    CardRenderer(const CardRenderer &) = delete;
    CardRenderer &operator=(const CardRenderer &) = delete;

    // Draws the planes in order into a viewport of device pixels; the frustum follows the
    // view's logical size, so the card covers the same share of the view at any scale. A
    // plane's texture is built at the first draw after its picture changed, mipmaps included.
    void render(QSize viewport, QSize view, const QList<const ScenePlane *> &planes,
                const SceneCamera &camera);

    // Builds the texture of a picture a plane is about to show, so that the first frame that
    // shows it has only to draw. Kept until another picture is prepared, or it is forgotten.
    void prepare(const QImage &picture);
    void forgetPrepared();
    // Lets go of the faces' textures and their pictures; each face builds its texture again
    // (or takes the prepared one) when it is next drawn.
    void forgetFaces();

    QByteArray rendererName() const { return m_rendererName; }
    // 0 when the textures get no anisotropic filtering.
    float maximumAnisotropy() const { return m_anisotropy; }

    // Anisotropy 2 where the graphics system offers it, but none on a software renderer:
    // there it slows every frame down and stalls a nearly edge-on frame for minutes.
    static float anisotropyFor(const QByteArray &rendererName, bool offered);

private:
    struct Face
    {
        qint64 pictureKey = 0;
        QImage picture; // shares the plane's rows, to tell equal pictures apart
        std::shared_ptr<QOpenGLTexture> texture;
    };
    QOpenGLTexture *textureFor(size_t face, const QImage &picture);
    std::shared_ptr<QOpenGLTexture> buildTexture(const QImage &picture) const;
    void freeDeletedTextures();

    QOpenGLShaderProgram m_program;
    QOpenGLBuffer m_corners;
    QOpenGLVertexArrayObject m_vao;
    std::vector<Face> m_faces;
    Face m_prepared;
    QByteArray m_rendererName;
    float m_anisotropy = 0;
    int m_maxTextureSize = 0;
    int m_matrixLocation = -1;
};

// SPDX-License-Identifier: MIT
#include "platform/card/cardrenderer.h"

#include <QOpenGLTexture>

#include <array>

namespace {

// Draws textured rectangles with one shader program and one four-corner buffer, both set up once
// by the constructor. For a frame, render() clears the viewport, then asks textureFor() for each
// plane's texture and draws the corners under that plane's matrix. A texture is built only when
// neither an earlier face nor the prepared slot holds an equal picture. Faces and the prepared
// slot share textures, so one is freed when its last holder lets go.
const char *const VertexShader = R"(
attribute vec2 corner;
attribute vec2 texCoord;
uniform mat4 matrix;
varying vec2 st;
void main()
{
    st = texCoord;
    gl_Position = matrix * vec4(corner, 0.0, 1.0);
}
)";

// GL ES gives fragment shaders no default float precision, so without the guarded line this would
// not compile there. Alpha is 1 whatever the texture holds.
const char *const FragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D picture;
varying vec2 st;
void main()
{
    gl_FragColor = vec4(texture2D(picture, st).rgb, 1.0);
}
)";

// x, y of a plane of width and height 1 in its own coordinates, then s, t; counter-clockwise
// seen from the front.
constexpr std::array<GLfloat, 16> UnitCorners = {
    0.5f, 0.5f, 1, 1, -0.5f, 0.5f, 0, 1, -0.5f, -0.5f, 0, 0, 0.5f, -0.5f, 1, 0,
};

} // namespace

CardRenderer::CardRenderer()
{
    initializeOpenGLFunctions();
    m_rendererName = QByteArray(reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
    m_anisotropy = anisotropyFor(m_rendererName,
                                 QOpenGLTexture::hasFeature(QOpenGLTexture::AnisotropicFiltering));
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);

    m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, VertexShader);
    m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, FragmentShader);
    // Locations take effect at the next link, so they are fixed before it; the 0 and 1 used below
    // rely on them.
    m_program.bindAttributeLocation("corner", 0);
    m_program.bindAttributeLocation("texCoord", 1);
    m_program.link();
    m_program.bind();
    m_program.setUniformValue("picture", 0);
    m_matrixLocation = m_program.uniformLocation("matrix");

    m_vao.create();
    // The vertex array object records the attribute set-up made while it is bound, so a draw needs
    // only to bind it again.
    QOpenGLVertexArrayObject::Binder binder(&m_vao);
    m_corners.create();
    m_corners.bind();
    m_corners.allocate(UnitCorners.data(), int(sizeof UnitCorners));
    m_program.enableAttributeArray(0);
    m_program.enableAttributeArray(1);
    m_program.setAttributeBuffer(0, GL_FLOAT, 0, 2, 4 * sizeof(GLfloat));
    // Each corner is four floats, 16 bytes; s and t start after x and y, at byte 8.
    m_program.setAttributeBuffer(1, GL_FLOAT, 2 * sizeof(GLfloat), 2, 4 * sizeof(GLfloat));
    m_corners.release();
    m_program.release();
}

CardRenderer::~CardRenderer() = default;

float CardRenderer::anisotropyFor(const QByteArray &rendererName, bool offered)
{
    // Mesa's software renderers: llvmpipe, softpipe, and swrast, which calls itself
    // "Software Rasterizer".
    static const char *const software[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer"};
    const QByteArray name = rendererName.toLower();
    for (const char *word : software)
        if (name.contains(word))
            return 0;
    return offered ? 2.0f : 0;
}

void CardRenderer::render(QSize viewport, QSize view, const QList<const ScenePlane *> &planes,
                          const SceneCamera &camera)
{
    glViewport(0, 0, viewport.width(), viewport.height());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);

    const QMatrix4x4 viewProjection = camera.projection(view) * camera.viewMatrix();
    // Grows only: after a frame of two planes, a frame of one keeps the second face's texture for
    // later.
    m_faces.resize(std::max(m_faces.size(), size_t(planes.size())));
    m_program.bind();
    QOpenGLVertexArrayObject::Binder binder(&m_vao);
    for (qsizetype i = 0; i < planes.size(); ++i) {
        const ScenePlane &plane = *planes[i];
        QOpenGLTexture *texture = textureFor(size_t(i), plane.texture);
        if (!texture)
            continue;
        QMatrix4x4 matrix = viewProjection * plane.placement();
        // Scaling is multiplied in last and so reaches the corners first: with a width of 2, x =
        // 0.5 becomes 1 before the plane is placed.
        matrix.scale(plane.width, plane.height);
        m_program.setUniformValue(m_matrixLocation, matrix);
        texture->bind(0);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
    m_program.release();
}

QOpenGLTexture *CardRenderer::textureFor(size_t index, const QImage &picture)
{
    Face &face = m_faces[index];
    // The face keeps its old texture and key, so the same picture coming back is drawn without a
    // build.
    if (picture.isNull())
        return nullptr;
    if (face.texture && face.pictureKey == picture.cacheKey())
        return face.texture.get();
    face.pictureKey = picture.cacheKey();
    face.picture = picture;
    // Both faces carry copies of the same picture: one texture serves both, built once, which
    // halves the work of the first frame after a new picture.
    for (size_t other = 0; other < index; ++other)
        if (m_faces[other].texture && m_faces[other].picture == picture) {
            face.texture = m_faces[other].texture;
            return face.texture.get();
        }
    if (m_prepared.texture && m_prepared.picture == picture)
        face.texture = m_prepared.texture;
    else
        face.texture = buildTexture(picture);
    return face.texture.get();
}

void CardRenderer::prepare(const QImage &picture)
{
    // A null picture leaves the earlier prepared one in place.
    if (picture.isNull() || (m_prepared.texture && m_prepared.picture == picture))
        return;
    m_prepared.picture = picture;
    m_prepared.texture = buildTexture(picture);
}

void CardRenderer::forgetPrepared()
{
    // Emptied before the draw below, which can only let go of a texture already deleted. A face
    // that took this texture still keeps it alive.
    m_prepared = {};
    freeDeletedTextures();
}

void CardRenderer::forgetFaces()
{
    m_faces.clear();
    freeDeletedTextures();
}

void CardRenderer::freeDeletedTextures()
{
    // A software renderer (llvmpipe) keeps the storage of the last texture it drew or built
    // mipmaps with until its next draw, also once the texture is deleted: a draw of nothing (a
    // triangle shrunk to a point) with no texture bound lets it go.
    const QMatrix4x4 toAPoint(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_program.bind();
    // Each corner lands on (0, 0, 0, 1), so no pixel changes; render() sets the matrix anew for
    // each plane it draws.
    m_program.setUniformValue(m_matrixLocation, toAPoint);
    QOpenGLVertexArrayObject::Binder binder(&m_vao);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    m_program.release();
}

std::shared_ptr<QOpenGLTexture> CardRenderer::buildTexture(const QImage &picture) const
{
    QImage rows = picture;
    if (rows.width() > m_maxTextureSize || rows.height() > m_maxTextureSize)
        rows = rows.scaled(std::min(rows.width(), m_maxTextureSize),
                           std::min(rows.height(), m_maxTextureSize), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    auto texture = std::make_shared<QOpenGLTexture>(QOpenGLTexture::Target2D);
    texture->setFormat(QOpenGLTexture::RGB8_UNorm);
    texture->setSize(rows.width(), rows.height());
    // The level count follows from the size, so it is asked for after setSize(), and it must be
    // set before storage is allocated: 720 by 432 gives 10 levels, from 720 down to 1.
    texture->setMipLevels(texture->maximumMipLevels());
    texture->allocateStorage(QOpenGLTexture::RGB, QOpenGLTexture::UInt8);
    // QImage pads its rows to four bytes, which is OpenGL's default unpack alignment.
    texture->setData(QOpenGLTexture::RGB, QOpenGLTexture::UInt8, rows.constBits());
    // setData() filled only the largest level; the minifying filter below reads the smaller ones
    // too.
    texture->generateMipMaps();
    texture->setMinMagFilters(QOpenGLTexture::LinearMipMapLinear, QOpenGLTexture::Linear);
    texture->setWrapMode(QOpenGLTexture::Repeat);
    if (m_anisotropy > 0)
        texture->setMaximumAnisotropy(m_anisotropy);
    return texture;
}

// SPDX-License-Identifier: MIT
// The card's frame drawn with nothing but Xlib, GLX and fixed-function OpenGL, as fast as the
// machine allows: the benchmark's independent limit for the scene page's frame rate.
//
//   card_reference X Y [--shader] [--rgba] [--pot]
//
// Opens a 720 x 432 window at X, Y and reads one number of milliseconds a line from its
// standard input; for each it draws the spinning card (300 degrees a second) that long and
// prints "frames seconds", after a first line that names the renderer. It ends at the end of its
// input. The options change one thing at a time, to find where a difference goes: --shader draws
// through a GLSL program instead of the fixed-function decal, --rgba keeps the texture as RGBA,
// --pot resamples it to powers of two.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int Width = 720, Height = 432;
constexpr double SpinSpeed = 300; // degrees a second

double seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A picture of the capture's size with some detail, so that every mipmap level differs.
std::vector<unsigned char> picture(int width, int height, int channels)
{
    std::vector<unsigned char> rows(size_t(width) * height * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char *pixel = &rows[(size_t(y) * width + x) * channels];
            const bool stripe = ((x + y) / 24) % 2 == 0;
            pixel[0] = x < width / 2 ? 255 : 0;
            pixel[1] = stripe ? 160 : 40;
            pixel[2] = y < height / 2 ? 200 : 20;
            if (channels == 4)
                pixel[3] = 255;
        }
    return rows;
}

GLuint shaderProgram()
{
    const char *vertex =
        "attribute vec2 corner; attribute vec2 texCoord; varying vec2 st;\n"
        "void main() { st = texCoord;\n"
        "  gl_Position = gl_ModelViewProjectionMatrix * vec4(corner, 0.0, 1.0); }\n";
    const char *fragment =
        "uniform sampler2D picture; varying vec2 st;\n"
        "void main() { gl_FragColor = vec4(texture2D(picture, st).rgb, 1.0); }\n";
    const GLuint program = glCreateProgram();
    for (auto [type, source] : {std::pair{GLenum(GL_VERTEX_SHADER), vertex},
                                std::pair{GLenum(GL_FRAGMENT_SHADER), fragment}}) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
    }
    glBindAttribLocation(program, 0, "corner");
    glBindAttribLocation(program, 1, "texCoord");
    glLinkProgram(program);
    return program;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s X Y [--shader] [--rgba] [--pot]\n", argv[0]);
        return 2;
    }
    bool useShader = false, rgba = false, powersOfTwo = false;
    for (int i = 3; i < argc; ++i) {
        useShader |= std::strcmp(argv[i], "--shader") == 0;
        rgba |= std::strcmp(argv[i], "--rgba") == 0;
        powersOfTwo |= std::strcmp(argv[i], "--pot") == 0;
    }

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    int attributes[] = {
        GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8,   GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE,
        8,        GLX_DEPTH_SIZE,   24,           None};
    XVisualInfo *visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (!visual) {
        std::fprintf(stderr, "no visual\n");
        return 1;
    }
    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes settings{};
    settings.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    settings.event_mask = ExposureMask;
    const Window window = XCreateWindow(display, root, std::atoi(argv[1]), std::atoi(argv[2]),
                                        Width, Height, 0, visual->depth, InputOutput,
                                        visual->visual, CWColormap | CWEventMask, &settings);
    XStoreName(display, window, "card reference");
    XMapWindow(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == Expose)
            break;
    }
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    glXMakeCurrent(display, window, context);
    std::printf("%s\n", reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
    std::fflush(stdout);

    // No wait for the vertical retrace, where the driver lets it be switched off.
    const char *extensions = glXQueryExtensionsString(display, visual->screen);
    if (std::strstr(extensions, "GLX_EXT_swap_control")) {
        auto setInterval = reinterpret_cast<void (*)(Display *, GLXDrawable, int)>(
            glXGetProcAddress(reinterpret_cast<const GLubyte *>("glXSwapIntervalEXT")));
        setInterval(display, window, 0);
    } else if (std::strstr(extensions, "GLX_MESA_swap_control")) {
        auto setInterval = reinterpret_cast<int (*)(unsigned)>(
            glXGetProcAddress(reinterpret_cast<const GLubyte *>("glXSwapIntervalMESA")));
        setInterval(0);
    }

    // The texture: 8-bit RGB (or RGBA), mipmapped, linear within and between levels, repeat.
    const int textureWidth = powersOfTwo ? 1024 : Width, textureHeight = powersOfTwo ? 512 : Height;
    const int channels = rgba ? 4 : 3;
    const std::vector<unsigned char> rows = picture(textureWidth, textureHeight, channels);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_RGB8, textureWidth, textureHeight, 0,
                 rgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glEnable(GL_TEXTURE_2D);

    // The drawing state, set once: the view, the frustum from a 50 mm lens on a 96 dpi view,
    // the camera at (0, 0, -2) looking along +z, culling, depth test "less".
    glViewport(0, 0, Width, Height);
    glClearColor(1, 1, 1, 1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    const double larger = Width > Height ? Width : Height;
    const double nearPlane = 50.0 * 2 * 96 / (25.4 * larger);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-Width / (2 * larger), Width / (2 * larger), -Height / (2 * larger),
              Height / (2 * larger), nearPlane, nearPlane + 100);
    glMatrixMode(GL_MODELVIEW);

    const GLfloat corners[] = {1, 0.65f, 1, 1, -1, 0.65f, 0, 1, -1, -0.65f, 0, 0, 1, -0.65f, 1, 0};
    if (useShader) {
        glUseProgram(shaderProgram());
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), corners);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), corners + 2);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
    }

    double angle = 0; // degrees the card has turned from rest
    double last = seconds();
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        const double span = std::atof(line) / 1000;
        const double start = seconds();
        long frames = 0;
        double now = start;
        last = start;
        while (now - start < span) {
            angle += SpinSpeed * (now - last);
            last = now;
            const double radians = angle * M_PI / 180;
            // Rest: the first plane faces -z, towards the camera; a positive angle turns
            // it clockwise seen from above.
            const float dx = float(std::sin(radians)), dz = float(-std::cos(radians));
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            for (const float side : {1.0f, -1.0f}) {
                // A plane's axes: x = up x direction, y = up, z = direction.
                const float x = side * dx, z = side * dz;
                const GLfloat placement[16] = {z, 0, -x, 0, 0, 1, 0, 0, x, 0, z, 0, 0, 0, 0, 1};
                glLoadIdentity();
                glScalef(-1, 1, -1); // the camera's look-at: right is world -x
                glTranslatef(0, 0, 2);
                glMultMatrixf(placement);
                if (useShader) {
                    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
                } else {
                    glBegin(GL_QUADS);
                    for (int corner = 0; corner < 4; ++corner) {
                        glTexCoord2f(corners[corner * 4 + 2], corners[corner * 4 + 3]);
                        glVertex2f(corners[corner * 4], corners[corner * 4 + 1]);
                    }
                    glEnd();
                }
            }
            glXSwapBuffers(display, window);
            ++frames;
            now = seconds();
        }
        std::printf("%ld %.6f\n", frames, now - start);
        std::fflush(stdout);
    }
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}

// SPDX-License-Identifier: MIT
// The program as it starts and runs, with one of its parts switched off, so that the benchmark
// can tell what each part adds to the program's memory. TORNIVO_BENCH_WITHOUT names the part:
//   page-opengl  the hidden OpenGL child of each page (the pages are composed without OpenGL,
//                but the address page, which its browser composes so)
//   page-font    the Tahoma face the program registers (the system's sans-serif face instead)
//   card         the card's OpenGL context (nothing drawn on the card, no shaders, no textures)
//   caret-blink  the blinking of the text cursor (the address page is repainted at each blink,
//                and Qt copies the whole page as it composes it with the browser)
// TORNIVO_BENCH_TRIM=1 has glibc give its free memory back to the system whenever a page is
// left (and so after a renderer ended behind it), to see whether the program should.
// Nothing else differs from the program; this program is the benchmark's own and never
// installed.
#include "app/startup.h"
#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/form_3d/form_3d.h"
#include "pages/forms.h"
#include "pages/preview/preview.h"
#include "pages/theend/theend.h"
#include "platform/card/cardview.h"

#include <QApplication>
#include <QFontDatabase>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QTimer>

#include <malloc.h>

namespace {

// Trims once the page that was left is hidden and the next one shown.
class TrimOnHide : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow())
            QTimer::singleShot(0, [] { malloc_trim(0); });
        return QObject::eventFilter(watched, event);
    }
};

void removeHiddenOpenGl(QWidget *page)
{
    // Before the page's native window is made: Qt chooses how to compose a window then.
    qDeleteAll(page->findChildren<QOpenGLWidget *>(Qt::FindDirectChildrenOnly));
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray without = qgetenv("TORNIVO_BENCH_WITHOUT");
    Program program(argc, argv);
    if (without == "page-font")
        QFontDatabase::removeAllApplicationFonts();
    if (without == "caret-blink")
        QApplication::setCursorFlashTime(0);
    createMainForm();
    if (without == "page-opengl")
        removeHiddenOpenGl(frmMain);
    TrimOnHide trim;
    const bool trimming = qEnvironmentVariableIntValue("TORNIVO_BENCH_TRIM") == 1;
    QTimer::singleShot(0, [&without, &trim, trimming] {
        createHiddenForms();
        if (trimming)
            for (QWidget *page :
                 std::initializer_list<QWidget *>{frmMain, frm3D, frmPreview, frmTheEnd})
                page->installEventFilter(&trim);
        if (without == "page-opengl")
            for (QWidget *page : std::initializer_list<QWidget *>{frm3D, frmPreview, frmTheEnd})
                removeHiddenOpenGl(page);
        if (without == "card") {
            // A context that cannot be made: the view then never draws, nor warms up. GLX
            // falls back to a context it can make for any OpenGL version asked for, but makes
            // none for OpenVG.
            for (auto *context : frm3D->findChildren<QOpenGLContext *>()) {
                QSurfaceFormat impossible = context->format();
                impossible.setRenderableType(QSurfaceFormat::OpenVG);
                context->setFormat(impossible);
            }
        }
    });
    const int status = program.application().run();
    destroyForms();
    return status;
}

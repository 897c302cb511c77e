#include "app/application.h"
#include "app/forms.h"
#include "app/startup.h"

int main(int argc, char *argv[])
{
    prepareProcess();
    Application app(argc, argv);
    registerPageFont();
    app.setTitle(QStringLiteral("tornivo v1.04 - Раскрутка сайта"));
    createForms();
    app.run();
    destroyForms();
    return 0;
}

#include "app/application.h"
#include "app/forms.h"
#include "app/startup.h"

int main(int argc, char *argv[])
{
    prepareProcess();
    Application app(argc, argv);
    app.setTitle(Application::ProductTitle);
    createForms();
    app.run();
    destroyForms();
    return 0;
}

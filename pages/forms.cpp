// SPDX-License-Identifier: MIT
#include "pages/forms.h"

#include "pages/SDIMAIN/SDIMAIN.h"
#include "pages/form_3d/form_3d.h"
#include "pages/preview/preview.h"
#include "pages/theend/theend.h"
#include "shell/application.h"
#include "shell/startupphases.h"

// Holds the program's page windows in global pointers, each null until its page is built and null
// again once destroyForms() has deleted it.
TfrmMain *frmMain = nullptr;
Tfrm3D *frm3D = nullptr;
TfrmPreview *frmPreview = nullptr;
TfrmTheEnd *frmTheEnd = nullptr;

void createForms()
{
    createMainForm();
    createHiddenForms();
}

void createMainForm()
{
    frmMain = new TfrmMain;
    // Without an Application instance the page is still created, only not registered.
    if (auto *app = Application::instance())
        app->setMainWindow(frmMain);
    noteStartupPhase("address page");
}

void createHiddenForms()
{
    // Overwrites the pointers without deleting what they held, so run it once before
    // destroyForms().
    frm3D = new Tfrm3D;
    noteStartupPhase("scene page");
    frmPreview = new TfrmPreview;
    noteStartupPhase("preview page");
    frmTheEnd = new TfrmTheEnd;
    noteStartupPhase("farewell page");
}

void destroyForms()
{
    // Deleting null does nothing, so this also works if createHiddenForms() never ran.
    delete frmTheEnd;
    frmTheEnd = nullptr;
    delete frmPreview;
    frmPreview = nullptr;
    delete frm3D;
    frm3D = nullptr;
    delete frmMain;
    frmMain = nullptr;
}

// SPDX-License-Identifier: MIT
#pragma once

// The four page windows, created hidden at start-up and alive until the program ends.
// The pages reach each other through these.
class TfrmMain;
class Tfrm3D;
class TfrmPreview;
class TfrmTheEnd;

extern TfrmMain *frmMain;
extern Tfrm3D *frm3D;
extern TfrmPreview *frmPreview;
extern TfrmTheEnd *frmTheEnd;

// Creates the pages in start-up order (address, scene, preview, farewell); the address page
// becomes the application's main window.
void createForms();
// The same in two steps, so that the address page can be on its way to the screen while the
// hidden pages are built: the address page, then the other three.
void createMainForm();
void createHiddenForms();
// Destroys them in the reverse order, after the event loop has ended.
void destroyForms();

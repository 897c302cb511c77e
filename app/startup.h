#pragma once

// Process-wide settings that must be in place before the application object exists:
// nothing written to disk by the graphics stack, one OpenGL format for every view
// (no multisampling, no wait for the vertical retrace), contexts shared with the browser, and a
// quiet console unless TORNIVO_DEBUG is set.
void prepareProcess();

// Makes the page font available: Debian's Tahoma face when it is installed. The application
// object does this as it starts.
void registerPageFont();

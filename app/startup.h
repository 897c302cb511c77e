#pragma once

#include <QLoggingCategory>

// Process-wide settings that must be in place before the application object exists:
// nothing written to disk by the graphics stack, one OpenGL format for every view
// (no multisampling, no wait for the vertical retrace) and contexts shared with the browser.
void prepareProcess();

// Makes the page font available: Debian's Tahoma face when it is installed. The application
// object does this as it starts.
void registerPageFont();

// How long each phase of start-up took, logged under "tornivo.startup" when that category is
// switched on (QT_LOGGING_RULES="tornivo.startup.debug=true"): one line "phase NAME MS" for the
// time since prepareProcess() or the previous phase.
Q_DECLARE_LOGGING_CATEGORY(startupLog)
void noteStartupPhase(const char *phase);

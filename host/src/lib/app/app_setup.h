#pragma once

#include "lib/app/app.h"

namespace tobaro {

// The setup hook: registers the logging, updater and process plugins, in
// that order, then runs the local backend launcher and registers the
// backend slot with the server it started (or empty).
noresult setup_application(App& app);

// The run-event callback: acts on the exit request only.
void on_run_event(App& app, RunEvent event);

}  // namespace tobaro

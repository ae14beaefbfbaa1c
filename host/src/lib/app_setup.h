#pragma once

#include "lib/app.h"

namespace tobaro {

// The setup hook: registers the logging, updater and process plugins, in
// that order, then fills the backend slot. The local backend launcher is
// not built yet, so the slot is put empty; the launcher will put the
// server's child process there instead.
noresult setup_application(App& app);

// The run-event callback: acts on the exit request only.
void on_run_event(App& app, RunEvent event);

}  // namespace tobaro

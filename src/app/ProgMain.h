#pragma once
// The program block: start-up and end of every layer, and the services that
// lower layers reach through hooks.

// Set while the program starts, until its deferred start-up has finished.
extern bool ProgIsStarting;

// Starts the core, the services and the folders of subsystems 3 and up in
// dependency order and installs the cross-layer hooks. Needs the
// application object. The program and the test environments call it once.
void ProgInit();
// Removes the hooks and ends every layer in reverse order.
void ProgDone();
// The folders of subsystems 3 and up, in dependency order (the last step of
// ProgInit, the first of ProgDone).
void ProgInitFolders();
void ProgDoneFolders();

// Handles the events waiting for the application and returns, so that long
// work on the main thread keeps the windows alive.
void ProgProcessMessages();

// Every hook through which a lower layer calls a higher one, set in one place
// (ProgInit calls it before any form exists); ProgRemoveHooks empties them.
void ProgInstallHooks();
void ProgRemoveHooks();

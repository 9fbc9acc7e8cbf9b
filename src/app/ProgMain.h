#pragma once
// Services of the program block that lower layers reach through hooks.

// Handles the events waiting for the application and returns, so that long
// work on the main thread keeps the windows alive.
void ProgProcessMessages();

// Installs ProgProcessMessages into the message-pump hooks of the core
// (TimerIdleHook). Called by the program block before any form exists.
void ProgInstallHooks();

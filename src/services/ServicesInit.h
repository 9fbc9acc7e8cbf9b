#pragma once
// Start-up and end of the application services, in dependency order, after
// the core modules. Needs the application object.
void ServicesInit();
void ServicesDone();

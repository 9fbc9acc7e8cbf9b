#pragma once
// Start and end of the renderer and the palette modules.
void RenderInit();
void RenderDone();

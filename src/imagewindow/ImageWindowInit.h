#pragma once
// Start and end of the image-window modules, in dependency order.
void ImageWindowInit();
void ImageWindowDone();

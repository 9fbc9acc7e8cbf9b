#pragma once
// Start-up and end of the image-buffer modules, in dependency order, after the
// services (ProgInit).
void ImageBufferInit();
void ImageBufferDone();

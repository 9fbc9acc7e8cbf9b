#include "imagewindow/ImageWindowInit.h"

#include "imagewindow/DrawImg_L.h"

void ImageWindowInit() { DrawImgInit(); }

void ImageWindowDone() { DrawImgDone(); }

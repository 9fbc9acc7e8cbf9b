// The door to the image windows is allowed.
#include "imagewindow/ImgWnd_U.h"

void EngineShow() { ImgWndShow(ImgWndDefaultLeft); }

// Past the door: refused.
#include "imagewindow/ImgWnd_F.h"

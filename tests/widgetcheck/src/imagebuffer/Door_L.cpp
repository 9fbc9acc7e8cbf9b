// The image buffers reach their windows through hooks, not the door: refused.
#include "imagewindow/ImgWnd_U.h"

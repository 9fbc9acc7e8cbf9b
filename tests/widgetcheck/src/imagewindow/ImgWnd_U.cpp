// The one door to the image-window form.
#include "imagewindow/ImgWnd_F.h"

// A view file of the model may not reach past the window door either.
#include "imagewindow/ImgWnd_U_Impl.h"

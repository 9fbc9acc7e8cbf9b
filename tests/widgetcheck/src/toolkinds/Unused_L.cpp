// The door taken, nothing of it used (a forward-declared class does not count): refused.
#include "imagewindow/ImgWnd_U.h"

void Unused(QWidget *) {}

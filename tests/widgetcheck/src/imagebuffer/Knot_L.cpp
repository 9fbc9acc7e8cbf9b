// The image buffers with the tool kinds: the knot, allowed.
#include "toolkinds/ImgToolMode_L.h"

#pragma once
// Tool-mode selection and creation: the layer between an image window's
// tool controls and the tool model; it shows each image's tool-mode bar
// configuration on the window's tool-mode bar. The procedures are declared
// widget-free in ImgToolModeRes_L.h for the model.
#include "toolkinds/ImgToolModeRes_L.h"

// The measurement windows draw with the graph viewer, a folder before them: allowed.
#include "graphs/Graph_F.h"

// Logic with Qt Core only: allowed.
#include "core/Plain_L.h"

#include <QtCore/QString>

// A form: allowed.
#include "services/Some_F.h"

#include <QtWidgets/QWidget>

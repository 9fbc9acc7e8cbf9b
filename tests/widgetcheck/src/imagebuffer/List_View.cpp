// The view side of a logic module: allowed.
#include <QtWidgets/QListWidget>

// Services may use widgets.
#include <QtWidgets/QLabel>

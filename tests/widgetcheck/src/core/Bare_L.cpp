// A bare Qt Widgets name: refused.
#include <QWidget>

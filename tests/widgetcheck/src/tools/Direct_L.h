// A logic header with a Qt Widgets header: refused.
#pragma once
#include <QtWidgets/QDialog>

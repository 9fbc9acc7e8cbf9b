#pragma once
// The tests' precompiled header: the widgets' one, GoogleTest, and the
// printers of Qt values.
#include "../../cmake/pch_gui.h"
#include <gtest/gtest.h>
#include "QtPrinters.h"

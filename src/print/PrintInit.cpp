/*
 * Starts two modules in order and ends them in reverse.
 */
#include "print/PrintInit.h"

#include "print/Spreadsheet_L.h"
#include "print/TxtBuff_F.h"

void PrintInit()
{
    TxtBuffInit();
    SpreadsheetInit();
}

void PrintDone()
{
    SpreadsheetDone();
    TxtBuffDone();
}

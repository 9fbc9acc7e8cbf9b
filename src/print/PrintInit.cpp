#include "print/PrintInit.h"

#include "print/TxtBuff_F.h"

void PrintInit()
{
    TxtBuffInit();
}

void PrintDone()
{
    TxtBuffDone();
}

// Offenders the named-codes check must find (never compiled).
void Bare(TBuff *B, int32_t T)
{
    if (B->ContrastMode == 9)
        B->ContrastMode = 8;
    if (T != 0 && B->TypeTool == 5)
        ImgBuffSetContrastMode(B, 8, -1);
}

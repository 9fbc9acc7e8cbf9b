// What the named-codes check must let pass (never compiled).
struct TBuff {
    int32_t ContrastMode = 0;
};
void Named(TBuff *B)
{
    if (B->ContrastMode == cmTool || B->TypeTool != ttLine)
        B->ContrastMode = cmManual;
    ImgBuffSetContrastMode(B, cmManual, -1);
}

// The display names of the tool types.
#include "tools/ImgTool_L.h"

#include "services/LanguageTranslator_L.h"

#include <array>

QString ImgToolTypeName(int32_t TypeCode)
{
    static const std::array<const char *, ToolTypeCount> Names = {
        "<$Cursor$>",   "<$Line$>",          "<$Rectangle$>", "<$Stripe$>",  "<$Polygon$>",
        "<$Marker$>",   "<$Double Circle$>", "<$Blob$>",      "<$Metric$>",  "<$LineStripe$>",
        "<$Circle$>",   "<$Sector$>",        "<$Ellipse$>",   "<$Polyline$>", nullptr,
        nullptr,        "<$Grid$>",          nullptr,         "<$Analyze Particles$>",
        "<$Color Grid$>", "<$Legend$>",      "<$WaterMark$>"};
    if (TypeCode < 0 || TypeCode >= ToolTypeCount || !Names[size_t(TypeCode)])
        return {};
    return LngTranslate(QString::fromLatin1(Names[size_t(TypeCode)]));
}

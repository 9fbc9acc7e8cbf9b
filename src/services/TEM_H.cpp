/*
 * Holds the microscope settings in global variables, which TEMInit fills with start values and
 * TEMDone empties. The small accessors read and write this state directly, without checks or
 * locking, so TEMInit has to run before their values mean anything.
 */
#include "services/TEM_H.h"

tTEMparams TEMparams;
tTEM_DataSet TEM_DataSet;
QStringList TemTypeNames;

namespace {
QString g_MagnText;
} // namespace

void TEMInit()
{
    // Assigning a fresh struct resets every field, so a second start keeps nothing of the first;
    // the start values that differ follow.
    TEMparams = tTEMparams{};
    TEMparams.MagnifyVal = QStringLiteral("1");
    TEM_DataSet = tTEM_DataSet{};
    TEM_DataSet.TypeTEM = 0;
    TEM_DataSet.TimeWaitSndTEM = 2000;
    TEM_DataSet.TimeWaitRcvTEM = 2000;
    g_MagnText = QStringLiteral("None");
    // The list is replaced whole, so a repeated start does not append the names twice.
    TemTypeNames = QStringList{
        QStringLiteral("NONE"),          QStringLiteral("ZEISS912"),  QStringLiteral("ZEISS902"),
        QStringLiteral("JEOL"),          QStringLiteral("ZEISS906"),  QStringLiteral("ZEISS912AB"),
        QStringLiteral("ZEISS922"),      QStringLiteral("ZEISS900A"), QStringLiteral("ZEISS900Handy"),
        QStringLiteral("LIBRA"),         QStringLiteral("CENTRA"),    QStringLiteral("ZEISSEM10"),
        QStringLiteral("ZEISS900N"),     QStringLiteral("ZEISS910"),
    };
}

void TEMDone()
{
    // Back to the structs' own defaults, without the values TEMInit adds.
    TEMparams = tTEMparams{};
    TEM_DataSet = tTEM_DataSet{};
    g_MagnText.clear();
    TemTypeNames.clear();
}

// This text is kept apart from TEMparams.MagnifyVal: setting one leaves the other as it was.
QString TEMGetMagnValue() { return g_MagnText; }
void TEMSetMagnValue(const QString &Text) { g_MagnText = Text; }
QString TEMGetCamLenValue() { return QString(); }
void TEMSetCamLenValue(const QString &) {}
// Reads the field of the global TEMparams, so a direct change to that struct shows here as well.
int32_t TEMGetImagingMode() { return TEMparams.ImagingMode; }
void TEMSetImagingMode(int32_t Mode) { TEMparams.ImagingMode = Mode; }
double TEMGetHighVoltage() { return TEMparams.VoltageVal; }

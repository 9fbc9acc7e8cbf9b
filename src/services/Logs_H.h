/*
 * Constant tables that give a message code its prefix text, colour and font style. Each category
 * is one array of entries, and LogMonMsgLists ties the arrays to their first codes, so an entry's
 * code follows from its position in the array. LogMonFindMsg walks that list and turns a code into
 * its entry. The tables are compile-time constants without state, so a lookup needs no set-up.
 * Inserting or moving an entry shifts the codes behind it, and both sides of the log have to agree
 * on them.
 */
#pragma once
// The message-code catalogue shared with the log monitor: the category and
// prefix text of every line type and message code, and how the monitor shows
// it. The program only sends the codes; the tables are declared here so that
// both sides agree on them.
#include <cstddef>
#include <cstdint>

struct TLogMonMsg {
    const char *MsgStr; // prefix text (UTF-8); trailing blanks belong to it
    bool MsgShow;       // whether the monitor shows it
    uint32_t FontColor; // 0x00BBGGRR
    uint8_t FontStyles; // bit 0 bold, 1 italic, 2 underline, 3 strike-out
};

// One category's entries: entry i belongs to code FirstIndex + i.
using PLogMonMsgArray = const TLogMonMsg *;

// A category covers the codes FirstIndex to FirstIndex + Count - 1. MsgList points at the
// category's table and does not own it, so the table has to outlive this record; the tables here
// are namespace constants.
struct TLogMonMsgList {
    const char *Caption;
    int32_t FirstIndex;
    int32_t Count;
    PLogMonMsgArray MsgList;
};

// Red goes into the low byte and blue into the third, the order FontColor uses. Olive, (128, 128,
// 0), gives 128 + 128 * 256 = 32896, or 0x008080. The parts are not masked, so each must stay
// within 0 to 255 or it spills into the next colour.
constexpr uint32_t LogMonRGB(uint32_t R, uint32_t G, uint32_t B) { return R | (G << 8) | (B << 16); }
constexpr uint8_t LogMonBold = 0x01;

namespace logmon_detail {
constexpr uint32_t Black = 0;
constexpr uint32_t Green = LogMonRGB(0, 128, 0);
constexpr uint32_t Purple = LogMonRGB(128, 0, 128);
constexpr uint32_t Violet = LogMonRGB(128, 0, 255);
constexpr uint32_t Olive = LogMonRGB(128, 128, 0);
constexpr uint32_t Red = LogMonRGB(255, 0, 0);
} // namespace logmon_detail

// Line types: the codes are the line types 0..4.
inline constexpr TLogMonMsg LogMonMsgTypes[] = {
    {"Warning", true, LogMonRGB(255, 0, 255), LogMonBold},
    {"Error", true, LogMonRGB(255, 0, 0), LogMonBold},
    {"Information", true, LogMonRGB(0, 0, 128), LogMonBold},
    {"Confirmation", true, LogMonRGB(0, 0, 255), LogMonBold},
    {"Normal", true, logmon_detail::Black, 0},
};

// An entry that is shown in a plain font. Colour is written behind logmon_detail::, so it has to
// be one of the names declared there; bold entries are spelled out in full instead.
#define LOGMON_ENTRY(Text, Colour) {Text, true, logmon_detail::Colour, 0}

// Codes start at 1 here, so a code is the position counted from one: "OpenDlg  : " is the 23rd
// entry and "SaveDlg  : " the 26th, the numbers LogMsgOpenDlg and LogMsgSaveDlg repeat. New
// entries belong at the end, or those constants point at other texts.
inline constexpr TLogMonMsg LogMonMsgControls[] = {
    LOGMON_ENTRY("WndShow  : ", Green),     LOGMON_ENTRY("WndHide  : ", Green),
    {"WndActive: ", true, logmon_detail::Green, LogMonBold},
    LOGMON_ENTRY("WndDestroy: ", Green),    LOGMON_ENTRY("BtnClick : ", Green),
    LOGMON_ENTRY("BtnMousUp: ", Green),     LOGMON_ENTRY("cbxSelect: ", Green),
    LOGMON_ENTRY("MenuClick: ", Green),     LOGMON_ENTRY("CheckBox : [v] ", Green),
    LOGMON_ENTRY("CheckBox : [ ] ", Green), LOGMON_ENTRY("RadioBtn : (\u2022) ", Green),
    LOGMON_ENTRY("RadioBtn : ( ) ", Green), LOGMON_ENTRY("TreeView : ", Green),
    LOGMON_ENTRY("ListView : ", Green),     LOGMON_ENTRY("tbtnClick: ", Green),
    LOGMON_ENTRY("bitClick : ", Green),     LOGMON_ENTRY("checkList: ", Green),
    LOGMON_ENTRY("checkList: [v] ", Green), LOGMON_ENTRY("checkList: [ ] ", Green),
    LOGMON_ENTRY("ListBox  : ", Green),     LOGMON_ENTRY("UpDown   : ", Green),
    LOGMON_ENTRY("ColorDlg : ", Green),     LOGMON_ENTRY("OpenDlg  : ", Green),
    LOGMON_ENTRY("PopupMenu: ", Green),     LOGMON_ENTRY("PageCtrl : ", Green),
    LOGMON_ENTRY("SaveDlg  : ", Green),     LOGMON_ENTRY("EdtChange: ", Green),
    LOGMON_ENTRY("PnlClick : ", Green),     LOGMON_ENTRY("LablClick: ", Green),
    LOGMON_ENTRY("StTxtClck: ", Green),     LOGMON_ENTRY("GrdSelect: ", Green),
    LOGMON_ENTRY("tbtnMsDn : ", Green),     LOGMON_ENTRY("tbtnMsUp : ", Green),
};

inline constexpr TLogMonMsg LogMonMsgSensor[] = {
    LOGMON_ENTRY("Set New Sensor: ", Black), LOGMON_ENTRY("Sensor Changed: ", Black),
    LOGMON_ENTRY("Sensor Info: ", Black),    LOGMON_ENTRY("Exposure : ", Black),
    LOGMON_ENTRY("Trigger  : ", Black),      LOGMON_ENTRY("Timming  : ", Black),
    LOGMON_ENTRY("Binning  : ", Black),      LOGMON_ENTRY("Offset   : ", Black),
    LOGMON_ENTRY("SetParams: ", Black),
};

inline constexpr TLogMonMsg LogMonMsgTem[] = {
    LOGMON_ENTRY("TEM Changed: ", Purple),
    LOGMON_ENTRY("TEM SEND : ", Purple),
    LOGMON_ENTRY("TEM RECV : ", Purple),
    LOGMON_ENTRY("TEM ERROR: ", Purple),
};

inline constexpr TLogMonMsg LogMonMsgScan[] = {
    LOGMON_ENTRY("Scan Started: ", Black), LOGMON_ENTRY("Scan Made: ", Black),
    LOGMON_ENTRY("Scan Stopped: ", Black), LOGMON_ENTRY("Make OneScan ", Black),
    LOGMON_ENTRY("SearchMode Changed: ", Black),
};

inline constexpr TLogMonMsg LogMonMsgImage[] = {
    LOGMON_ENTRY("ImgActive : ", Black),  LOGMON_ENTRY("ToolCreate: ", Black),
    LOGMON_ENTRY("ToolMove  : ", Black),  LOGMON_ENTRY("ToolSelect: ", Black),
    LOGMON_ENTRY("ToolDelete: ", Black),
};

inline constexpr TLogMonMsg LogMonMsgImgBuffer[] = {
    LOGMON_ENTRY("Select Images: ", Black), LOGMON_ENTRY("Image Loaded : ", Black),
    LOGMON_ENTRY("File  Loaded : ", Black), LOGMON_ENTRY("Curr Metric  : ", Black),
    LOGMON_ENTRY("Active Image : ", Black), LOGMON_ENTRY("BufferChanged: ", Black),
};

inline constexpr TLogMonMsg LogMonMsgDevice[] = {
    LOGMON_ENTRY("Device : ", Black),
    LOGMON_ENTRY("DevInit: ", Black),
};

inline constexpr TLogMonMsg LogMonMsgMemManager[] = {
    LOGMON_ENTRY("ArrNew : ", Violet),  LOGMON_ENTRY("ArrFree: ", Violet),
    LOGMON_ENTRY("MemNew : ", Violet),  LOGMON_ENTRY("MemFree: ", Violet),
    LOGMON_ENTRY("Mem: ", Violet),
};

// Codes start at 1000 and the bold last entry has index 11, hence LogMsgAbnormalTerminate = 1011.
// An entry added in front of it would move it to 1012 while the constant stayed behind.
inline constexpr TLogMonMsg LogMonMsgCustom[] = {
    LOGMON_ENTRY("Display  : ", Black),      LOGMON_ENTRY("Screen   : ", Black),
    LOGMON_ENTRY("HardDrive: ", Black),      LOGMON_ENTRY("Config Updated: ", Black),
    LOGMON_ENTRY("FilmMode ON", Black),      LOGMON_ENTRY("FilmMode OFF", Black),
    LOGMON_ENTRY("Master Mode ON", Black),   LOGMON_ENTRY("Master Mode OFF", Black),
    LOGMON_ENTRY("Memory   : ", Black),      LOGMON_ENTRY("Script : ", Black),
    LOGMON_ENTRY("Adapter  : ", Black),
    {"Abnormal terminate ", true, logmon_detail::Red, LogMonBold},
};

inline constexpr TLogMonMsg LogMonMsgDialogs[] = {
    LOGMON_ENTRY("Message : ", Black),
    LOGMON_ENTRY("Answer  : ", Black),
    LOGMON_ENTRY("Details : ", Black),
};

inline constexpr TLogMonMsg LogMonMsgTelemetry[] = {LOGMON_ENTRY("Memory ", Olive)};

inline constexpr TLogMonMsg LogMonMsgTrace[] = {LOGMON_ENTRY("***", Black)};

#undef LOGMON_ENTRY

// N is deduced from the array, so Count follows the table when entries are added and cannot
// disagree with it. The array comes in by reference because the result keeps a pointer to its
// first element.
template <int N>
constexpr TLogMonMsgList LogMonList(const char *Caption, int32_t First, const TLogMonMsg (&A)[N])
{
    return {Caption, First, N, A};
}

// The categories, line types first. Message codes are those of the other
// categories.
inline constexpr TLogMonMsgList LogMonMsgLists[] = {
    LogMonList("Messages Types", 0, LogMonMsgTypes),
    LogMonList("Controls", 1, LogMonMsgControls),
    LogMonList("Sensor", 100, LogMonMsgSensor),
    LogMonList("TEM", 200, LogMonMsgTem),
    LogMonList("Scan", 300, LogMonMsgScan),
    LogMonList("Image", 400, LogMonMsgImage),
    LogMonList("ImgBuffer", 500, LogMonMsgImgBuffer),
    LogMonList("Device", 600, LogMonMsgDevice),
    LogMonList("MemManager", 700, LogMonMsgMemManager),
    LogMonList("Custom", 1000, LogMonMsgCustom),
    LogMonList("Dialogs", 64900, LogMonMsgDialogs),
    LogMonList("Telemetry", 65000, LogMonMsgTelemetry),
    LogMonList("Trace", 65500, LogMonMsgTrace),
};

// Message codes the program sends.
constexpr uint16_t LogMsgOpenDlg = 23;
constexpr uint16_t LogMsgSaveDlg = 26;
constexpr uint16_t LogMsgAbnormalTerminate = 1011;

// The catalogue entry of a message code (not a line type); nullptr for a code
// no category holds.
constexpr const TLogMonMsg *LogMonFindMsg(uint16_t Code)
{
    // Starts at 1 to pass over the line types, whose numbers 0 to 4 overlap the Controls codes.
    // Code 3 therefore finds "WndActive: " and not "Confirmation", and code 0 finds nothing.
    for (size_t I = 1; I < sizeof LogMonMsgLists / sizeof LogMonMsgLists[0]; ++I) {
        const TLogMonMsgList &L = LogMonMsgLists[I];
        // The upper bound is the first code behind the category. For 1011 the Custom range 1000 to
        // 1011 matches and entry 11 is returned; 1012 lies in the gap before Dialogs and ends in
        // nullptr. The ranges do not overlap, so the order of the categories does not affect the
        // result.
        if (Code >= L.FirstIndex && Code < L.FirstIndex + L.Count)
            return &L.MsgList[Code - L.FirstIndex];
    }
    return nullptr;
}

#pragma once
// Records of the measuring and annotation tools placed on images, the stored
// 645-byte tool record with the points and texts that follow it, the editing
// state shared by all image windows, and the program-wide tool constants.
// Creating, editing and drawing tools belong to the tool subsystems.
#include "core/BufPxl_H.h"
#include "core/Type_H.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TByteReader;
class TByteWriter;
struct tImgBuff;
struct tColorPointArr;

// Tool type codes 0..21 (0 Cursor, 1 Line, 2 Rectangle, 3 Stripe, 4 Polygon,
// 5 Marker, 6 Double Circle, 7 Blob, 8 Metric, 9 LineStripe, 10 Circle,
// 11 Sector, 12 Ellipse, 13 Polyline, 16 Grid, 18 Analyze Particles,
// 19 Color Grid, 20 Legend, 21 WaterMark); -1 marks a free slot of a list.
constexpr int32_t ToolTypeFree = -1;
constexpr int32_t ToolTypeCount = 22;
// A tool list never holds more entries than this.
constexpr int32_t ToolListMaxCount = 10000;

struct TMarkerToolParams {
    bool bPntrVis = false;  // the pointer is shown
    bool bPntrFill = false; // filled pointer
    int32_t nPntrWidth = 0;
    bool bBorderVis = false; // border around the text
    bool bTextVis = false;
    bool operator==(const TMarkerToolParams &) const = default;
};

// One tool. Boolean32 fields are int32 (0 false, any other value true).
struct TToolImg {
    int32_t TypeTool = 0;
    int32_t SubType = 0;
    int32_t FlagsTool = 0;
    TDynDoublePointArr DblCoord; // points in image pixel coordinates
    int32_t iActPoint = 0;
    uint32_t Color = 0;          // 0x00BBGGRR
    uint32_t BkgColor = 0;
    bool BkgColorVisible = false;
    std::array<double, 4> Params{}; // meaning per tool type
    QString TxtParam;
    QString WideParam;
    QString TxtLegend;
    QString FontName;
    QString TxtLegLen;
    QString TxtLegArea;
    QString TxtLegSum;
    QString Tag;
    QString SpcTag;
    int32_t FontSize = 0;
    uint8_t FontStyle = 0; // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    uint32_t FontColor = 0;
    double RotAngle = 0;
    int32_t GroupIndex = 0;
    uint32_t ToolUID = 0;
    int32_t Select = 0;  // Boolean32
    int32_t Active = 0;  // Boolean32
    int32_t Visible = 0; // Boolean32
    int32_t Hitplace = 0;
    int32_t Enable = 0;  // non-zero: the tool can be edited
    int32_t bCanResizeLength = 0; // Boolean32
    int32_t bCanResizeWidth = 0;  // Boolean32
    int32_t bCanMove = 0;         // Boolean32
    int32_t bCanRotate = 0;       // Boolean32
    double OldParam1 = 0;
    TDoublePoint OldPoint1;
    TDoublePoint OldPoint2;
    bool IsCreating = false;
    tBufPxl BufPxl;
    std::array<double, 2> LineCoeffA{}; // A0, A1
    std::array<double, 2> LineCoeffB{}; // B0, B1
    tSizeWH szTxt{};                    // text extent as last drawn
    std::array<uint8_t, 32> FixParamPnt{};
    std::array<int32_t, 2> FixParamInt{};
    std::array<double, 2> FixParamDbl{};
    int32_t nShowMode = 0;
    TMarkerToolParams MarkerParams;
    // Not owned: the buffer the tool was copied or dragged from. Only valid
    // while that drag or paste runs; the tool code clears it afterwards.
    tImgBuff *pImgBuffFrom = nullptr;
    int32_t nImageFrom = 0;
    int32_t NumSegments = 0;
    bool bSegmentsChanged = false;
    int32_t nSegmentsPalette = 0;
    bool bUseSegmentsPalette = false;
    // The nodes of a Color Grid. Each tool owns its own: every copy of a
    // tool (assignment, clipboard, undo history) gets a node set of its own
    // through ToolOwnColorPoints. Never stored in Params or a stream.
    std::shared_ptr<tColorPointArr> ColorPoints;
};

// Gives the tool a node set of its own, a copy of the one it refers to.
void ToolOwnColorPoints(TToolImg &Tool);

// A plain, non-owning reference to a tool.
using PToolImg = TToolImg *;

// The owning entry of a tool list. Copying an entry copies the tool, so a
// list copied into the undo history or the tool clipboard never shares a tool
// with the list it came from. An empty entry holds no tool.
class TToolImgPtr {
public:
    TToolImgPtr() = default;
    TToolImgPtr(std::nullptr_t) {}
    explicit TToolImgPtr(std::unique_ptr<TToolImg> Tool) : FTool(std::move(Tool)) {}
    explicit TToolImgPtr(const TToolImg &Tool) : FTool(std::make_unique<TToolImg>(Tool))
    {
        ToolOwnColorPoints(*FTool);
    }
    TToolImgPtr(const TToolImgPtr &Other)
        : FTool(Other.FTool ? std::make_unique<TToolImg>(*Other.FTool) : nullptr)
    {
        if (FTool)
            ToolOwnColorPoints(*FTool);
    }
    TToolImgPtr(TToolImgPtr &&) noexcept = default;
    TToolImgPtr &operator=(const TToolImgPtr &Other)
    {
        if (this != &Other) {
            FTool = Other.FTool ? std::make_unique<TToolImg>(*Other.FTool) : nullptr;
            if (FTool)
                ToolOwnColorPoints(*FTool);
        }
        return *this;
    }
    TToolImgPtr &operator=(TToolImgPtr &&) noexcept = default;

    PToolImg get() const { return FTool.get(); }
    TToolImg &operator*() const { return *FTool; }
    PToolImg operator->() const { return FTool.get(); }
    explicit operator bool() const { return FTool != nullptr; }
    operator PToolImg() const { return FTool.get(); }
    void reset() { FTool.reset(); }

private:
    std::unique_ptr<TToolImg> FTool;
};

// The tool list of an image; the list owns its tools.
using tToolImgArr = std::vector<TToolImgPtr>;

// The stored form of one tool (645 bytes, packed, little-endian; see
// ImgTool_H.cpp for the byte layout). The two ANSI texts are Windows-1252
// bytes of at most 255 characters.
struct tToolImgFile {
    int32_t TypeTool = 0;
    int32_t SubType = 0;
    int32_t FlagsTool = 0;
    int32_t iActPoint = 0;
    uint32_t Color = 0;
    std::array<double, 4> Params{};
    QByteArray TxtFileParam;
    QByteArray FontName;
    int32_t FontSize = 0;
    uint8_t FontStyle = 0;
    int32_t Select = 0;
    int32_t Active = 0;
    int32_t NumPoint = 0;
    uint32_t FontColor = 0;
    uint32_t BkgColor = 0;
    double RotAngle = 0;
    int32_t GroupIndex = 0;
    int32_t TagLen = 0;  // UTF-16 code units of Tag
    int32_t WideLen = 0; // of WideParam
    int32_t SpcLen = 0;  // of SpcTag
    bool BkgColorVisible = false;
    TMarkerToolParams MarkerParams;
    int32_t NumSegments = 0;
    std::array<uint8_t, 19> DataReserv{};
};
using tToolsImgFile = std::vector<tToolImgFile>;

constexpr int32_t ToolImgFileSize = 645;
// Longest text of the record's two length-prefixed ANSI fields.
constexpr int32_t ToolImgFileShortStrMax = 255;

// The record of a tool: points counted, texts converted to ANSI and cut at
// 255 characters, string lengths taken, reserve zero.
tToolImgFile ToolImgFileFromTool(const TToolImg &Tool);
// Puts the stored fields back into Tool (TxtFileParam into TxtParam) and makes
// it editable: Enable 1, the four bCan... switches true. Points, the texts
// that follow the record and Visible are left to the caller.
void ToolImgFileToTool(const tToolImgFile &Rec, TToolImg &Tool);

// Writes exactly ToolImgFileSize bytes.
void ToolImgFileWrite(TByteWriter &W, const tToolImgFile &Rec);
// Reads one record when at least ToolImgFileSize bytes are left; otherwise
// returns false and changes neither Rec nor the reader's position.
bool ToolImgFileRead(TByteReader &R, tToolImgFile &Rec);

// What a record says follows it: points, then Tag and WideParam code units.
struct tToolImgFileTail {
    int32_t NumPoint = 0;
    int32_t TagLen = 0;
    int32_t WideLen = 0;
};
// Reads only those counts of the next record and passes over the rest of it
// unread (a stream checked before it is decoded); false as ToolImgFileRead.
bool ToolImgFileReadTail(TByteReader &R, tToolImgFileTail &Tail);

// A text after the record: an int32 count of UTF-16 code units, then the
// units (nothing after a count of 0).
void ToolWriteWideStr(TByteWriter &W, const QString &S);
// Reads such a text. A negative count or one beyond the bytes left is
// refused (false) before anything is allocated; the position is then unchanged.
bool ToolReadWideStr(TByteReader &R, QString &S);

// Readout of the active tool.
struct tInfoTool {
    QString ToolUnitName;
    QString ToolCoordInf;
    int32_t ToolX1 = 0, ToolY1 = 0, ToolX2 = 0, ToolY2 = 0;
    int32_t ToolX3 = 0, ToolY3 = 0, ToolX4 = 0, ToolY4 = 0;
    double ToolZ = 0;
    double ToolMetricX1 = 0, ToolMetricY1 = 0, ToolMetricX2 = 0, ToolMetricY2 = 0;
    double ToolDeltaX_R1 = 0, ToolDeltaY_R2 = 0;
    double ToolAngle = 0, ToolPerimeter = 0, ToolLength = 0, ToolArea = 0;
    double ToolThickness = 0, ToolSum = 0, ToolMin = 0, ToolMax = 0;
    std::array<double, 4> ToolParams{};
    double ToolSegm1Len = 0, ToolSegm2Len = 0;
};

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// Bits of tImgToolState::KeyShiftState: the modifier keys and the buttons
// held at the event.
enum : uint16_t {
    ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64
};

// tImgToolState::MouseEvent: the last mouse event of tool editing.
enum TToolMouseEvent : int32_t { meIdle = 0, mePress = 1, meMove = 2, meRelease = 3 };

// The tool mode of an image (ImgGetToolMode): normal editing, waiting for
// the first click of a new tool, a new tool being drawn (dragged out or
// built point by point), and the third point of a Double Circle arc or a
// Sector being placed.
enum TImgToolMode : int32_t { tmNone = 0, tmCreateWait = 1, tmCreating = 2, tmCreatingArc = 3 };

// Hit places (tImgToolState::MouseToolPos, TToolImg::Hitplace) are each
// kind's own (hp... in its header). Common to all: 0 is no particular part,
// and a new tool is grabbed at 5, its far end, which the drag that creates
// it moves.
constexpr int32_t hpNone = 0;
constexpr int32_t hpNewToolEnd = 5;
// A kind's hit place while Ctrl is held is its plain place plus this: the
// kinds whose ends slide along their axis with Ctrl tell the two drags apart.
constexpr int32_t hpCtrl = 77;

// The single global editing state (held by the tool subsystem).
struct tImgToolState {
    bool MousePressed = false;
    int32_t MouseEvent = meIdle; // TToolMouseEvent
    TMouseButton MouseButton = mbLeft;
    int32_t MouseImgX = 0, MouseImgY = 0;
    int32_t hMouseImg = 0;
    TRect MouseZoomRect;
    bool ZoomRectMode = false;
    tBufPxl ZoomRectPxls;
    int16_t ZoomRectCursor = 0;
    bool CursorCaptureMode = false;
    int32_t MouseToolType = 0, MousePlgnGrp = 0, MouseToolInd = 0, MouseToolPos = 0;
    bool MouseCaptureMode = false;
    int32_t MouseCaptureX = 0, MouseCaptureY = 0;
    int32_t MouseScrollImgX = 0, MouseScrollImgY = 0;
    uint16_t KeyShiftState = 0; // ss... bits, compared as a whole set
    bool KeyPressed = false;
    uint16_t KeyEvent = 0;
    int32_t hKeyImg = 0;
    int32_t KeyToolType = 0;
    bool IsStripePolyline = false;
    int32_t DefCursorType = 0, LastCursorType = 0, PolylineType = 0, LineType = 0;
    bool LineLenEnable = false, LineRotateEnable = false;
    int32_t PolygoneType = 0, LineStripeType = 0, PolylinePntNum = 0, NumLnToolCurs = 0;
    double LnStripeWidth = 0, EllipseWidth = 0;
    int32_t DblCirType = 0;
    uint32_t MarkerColor = 0, MarkerBkgColor = 0, MarkerFontColor = 0;
    QString MarkerFontName;
    int32_t MarkerFontSize = 0;
    uint8_t MarkerFontStyle = 0;
    bool MarkerBkgVisible = false, MarkerPntVisible = false, MarkerPntFill = false;
    int32_t MarkerPntWidth = 0;
    bool MarkerTextVisible = false, MarkerBorderVisible = false;
};

// Undo history: snapshots of all tools of an image.
struct tToolHistoryItem {
    tToolImgArr arrImgTools;
};
struct tToolHistory {
    std::vector<tToolHistoryItem> HistoryBuff;
    int32_t nActBufItem = 0; // the current snapshot
};

struct tPolygoneGroup {
    int32_t hGroup = 0;
    QString GroupName;
    uint32_t Color = 0;
    int32_t Selected = 0; // Boolean32
};

// A node of a colour grid.
struct tColorPoint {
    uint32_t Color = 0;
    TPoint Point;
    bool Visible = false;
    QString stCaption;
};
struct tColorPointArr {
    std::vector<tColorPoint> ClrPoints;
    int32_t nActNode = 0;
    int32_t clIndColorDefault = 0;
    bool bIsAddedMode = false;
};

// Program-wide values; ImgToolInit gives them their initial values.
extern int32_t ToolPickDistance; // hit-test distance in window pixels
// Size of grab handles and label offsets in window pixels (7); while one
// tool is drawn it holds the size divided by the zoom, at least 1.
extern int32_t ToolHandleSize;
extern uint32_t ToolMarkerColor;
// The colours of the eight polygon groups (and affine-grid groups), group 0
// first: yellow, lime, red, blue, fuchsia, aqua and two dark mixed tones.
extern std::array<uint32_t, 8> ToolGroupColors;
// The colour of a polygon group; $00FFFF for a number no group has.
uint32_t PolygnGroupColor(int32_t Group);
extern uint32_t ToolSelectedPenColor; // pen of selected tools, $FFFFFF
// The grabbed part of the active tool and the active marker, grid and colour
// grid are marked in it; red ($0000FF) at start.
extern uint32_t ToolActiveColor;
extern std::array<int32_t, 14> ToolSizeSteps;
extern QString ToolFontName;
extern tToolImgArr ToolClipboard;
extern std::vector<tSizeWH> ToolLastSizeWH; // per tool type

void ImgToolInit();
void ImgToolDone();

// Point accessors. Indexes and counts out of range raise ERangeError.
int32_t ToolGetPointCount(const TToolImg &Tool);
// New points are (0, 0).
void ToolSetPointCount(TToolImg &Tool, int32_t N);
// Point I rounded to the nearest integer, halves to even.
TPoint ToolGetPoint(const TToolImg &Tool, int32_t I);
void ToolSetPoint(TToolImg &Tool, int32_t I, const TPoint &P);
TDynPointArr ToolGetPoints(const TToolImg &Tool);

#pragma once
// The program's event and message ids, one enum per channel, each id written
// down once: who raises it, its parameters and what it means to the receiver.
// Posted events wait in the channel's queue (collapsed with an equal waiting
// one); sent events are handled before the call returns (EventProc_L).
// EventProc_L also has the typed posting helpers of the buffer and window
// channels.
#include <cstdint>

// Buffer channel "ImgBufferServer" (tImgBuff::BufferServerID). nPrm1 is the
// buffer, nPrm2 the image index, unless a line says otherwise; posted unless
// it says "sent". The main window routes them to its forms.
enum TBufEvent : int32_t {
    // Sent after a resize: nPrm2 the count, nPrm3 width, nPrm4 height, fPrm5
    // 1.0 when the data type changed. Indexes beyond the count are clamped.
    EvtBufResized = 1000,
    // The image became active; 1009 and 1006 follow.
    EvtBufImgActivated = 1001,
    // The image was resized or copied into: its window is placed again.
    EvtBufImgResized = 1003,
    // The image was cleared: the image information window is refreshed.
    EvtBufImgCleared = 1005,
    // What the image window's status line and zoom text show changed: after an
    // activation, new statistics, or the current tool's readout was stored.
    EvtBufStatusChanged = 1006,
    // The tools of the image changed (fitted, kept inside, pasted, edited):
    // the curves of its current tool are recomputed.
    EvtBufToolsChanged = 1007,
    // A tool changed (nPrm3 the tool or -1, nPrm4 -1 for a final change or
    // the summary switch): its readout and the measurement rows are rebuilt.
    EvtBufToolChanging = 1008,
    // Follows 1008, an activation and a deletion of tools.
    EvtBufToolChanged = 1009,
    // All images were cleared (nPrm2 the active image), or an image was copied
    // or pasted: the Brightness & Contrast form redraws its histogram.
    EvtBufHistRefresh = 1011,
    // The image's item of the Buffers window's list is repainted.
    EvtBufListItemRepaint = 1012,
    // The image's pixels or display changed (nPrm3 a parameter; every
    // parameter passes to the extension library): renders again.
    EvtBufImgDataChanged = 1013,
    // The buffer's contrast mode was set; 1013 follows for every mode but 0.
    EvtBufContrastModeSet = 1014,
    // Contrast mode 4 (the magnifier's) was set: the window renders again.
    EvtBufMagnifierContrast = 1015,
    // The image's magnifier is refreshed.
    EvtBufMagnifierRefresh = 1016,
    // The display range or histogram changed: scroll bars, histogram form.
    EvtBufRangeChanged = 1018,
    // A window shows another image, or the rulers changed (sent then): the
    // window is placed again, forced when nPrm3 is 1.
    EvtBufShowImage = 1019,
    // The default name pattern changed (nPrm2 0).
    EvtBufBaseNameChanged = 1020,
    // The image's name (its file name) was set or cleared.
    EvtBufImgNameChanged = 1022,
    // The Tools Properties form is shown (no parameters).
    EvtBufShowToolProps = 1024,
    // After a paste or the last file of an open: the active image is
    // activated again.
    EvtBufPasted = 1025,
    // The active index changed: the image becomes the acquisition target.
    EvtBufActiveChanged = 1026,
    // Sent after the image's angle unit changed (nPrm3 the unit).
    EvtBufAngleUnitChanged = 1027,
    // The scale-bar switch changed (nPrm2 0, nPrm3 the switch).
    EvtBufScaleVisible = 1028,
    // Sent to clear the image's overlay (nPrm3 low byte set) or to copy the
    // graph window's chart into it (nPrm4 the overlay kind).
    EvtBufOverlay = 1029,
    // Panel switches of the Buffers window (nPrm2's low byte); the Settings
    // dialog's check box follows.
    EvtBufPanelCalculator = 1030,
    EvtBufPanelHistogram = 1031,
    EvtBufPanelMinMaxEdits = 1032,
    EvtBufPanelPercentHist = 1033,
    EvtBufPanelPreview = 1034,
    // Sent after the buffer's data type changed (nPrm2 the type).
    EvtBufDataTypeChanged = 1035,
    // A contrast mode was chosen (nPrm3 the mode): cursor, range, magnifier.
    EvtBufContrastModeChosen = 1036,
    // Display range fPrm5 .. fPrm6 for the selected images, else the active.
    // Before and after the Buffers window paints its histogram (no receiver).
    EvtBufHistogPaintBegin = 1037,
    EvtBufHistogPaintEnd = 1038,
    EvtBufApplyRange = 1039,
    // The image's statistics are marked invalid and computed again.
    EvtBufStatRecompute = 1040,
    // Print (nPrm3, nPrm4 passed on).
    EvtBufPrint = 1041,
    // Save the image (nPrm3 -2 export, nPrm4 -3 last switch); nPrm2 < 0 and
    // nPrm3 -1: save the buffer's images as a group.
    EvtBufSave = 1042,
    // Save all images as one multi-page TIFF (nPrm2 -3: as a series).
    EvtBufSaveSeries = 1044,
    // Save the images as a movie.
    EvtBufSaveMovie = 1045,
    // Copy the image to the clipboard (nPrm3 passed on).
    EvtBufCopyToClipboard = 1046,
    // The metric unit changed (nPrm3 the unit): 1067 spreads it.
    EvtBufMetricUnitChanged = 1048,
    // Scan menu commands (no receiver in this edition): start (nPrm3 0 first,
    // 1 current, 2 next), sync (nPrm3 on), cycle (nPrm3 limited, nPrm4 count),
    // series (nPrm3 on), limit count.
    EvtBufScanStart = 1047,
    EvtBufScanSync = 1049,
    EvtBufScanCycle = 1050,
    EvtBufScanSeries = 1051,
    EvtBufScanLimitCount = 1053,
    // The Buffers window is shown and focused; with P3 1 it is shown and
    // raised while the keyboard stays with the window that asked (Tab in an
    // image window steps the tool type there).
    EvtBufShowBuffers = 1052,
    // The image was acquired or loaded: display range from its statistics.
    EvtBufImgLoaded = 1054,
    // The show-image-indexes switch follows the buffer's window mode.
    EvtBufShowIndexes = 1055,
    // The windows were arranged; the image was replaced or cleared (both only
    // passed to the extension library).
    EvtBufWindowsArranged = 1056,
    EvtBufImgReplaced = 1057,
    // The image's tools, overlays and caption are redrawn (posts 2029).
    EvtBufRedrawOverlay = 1058,
    // Buffers window: the min/max control panel (nPrm2's low byte).
    EvtBufPanelMinMax = 1059,
    // Search panel of image windows (nPrm1 the current buffer): the ROI button
    // (sent, no other parameter), one scan, and a search (nPrm2 the search
    // 0..2, nPrm3 1).
    EvtBufSearchRoi = 1060,
    EvtBufSearchOneScan = 1061,
    EvtBufSearch = 1063,
    // Sent: a setting of the Buffers window's list layout changed; nPrm2
    // which one (TBufListSetting), nPrm3 its new value. The receiver stores
    // it and lays the list out again.
    EvtBufListLayout = 1064,
    // A snapshot of the image's window is saved.
    EvtBufSnapshot = 1065,
    // Two indexes exchanged places (nPrm2 and nPrm3).
    EvtBufSwapped = 1066,
    // Spreads a metric unit (nPrm3 the unit, nPrm4 the summary switch) to
    // every image of the buffer and announces the active tool as changed.
    EvtBufMetricUnitSpread = 1067,
    // The main window's magnification box is disabled / enabled.
    EvtBufMagnBoxDisable = 1068,
    EvtBufMagnBoxEnable = 1069,
    // Buffers window: the default-image-name group (nPrm2's low byte).
    EvtBufPanelDefaultName = 1070,
    // Tools were pasted (nPrm1 the buffer only).
    EvtBufToolsPasted = 1072,
    // The image's values changed: the microscope information panel is redrawn.
    EvtBufImgValuesChanged = 1073,
    // The index panels are shown in the windows of a one-window-per-image buffer.
    EvtBufShowIndexPanels = 1074,
    // Buffers window: the graph preview switch (nPrm2's low byte).
    EvtBufPanelGraphPreview = 1075,
    // The selection of images was changed with the mouse.
    EvtBufSelectionChanged = 1076,
    // Every image of the active buffer gets its min/max histogram rebuilt.
    EvtBufMinMaxHistStale = 1077,
    // The image's window is shown, created when absent.
    EvtBufShowWindow = 1078,
};

// The settings that buffer event 1064 carries.
enum TBufListSetting : int32_t {
    BufListShowPreview = 0, // ImgListShowPreview: 0 or 1
    BufListPreviewSize = 1, // ImgListPreviewIndex: 0 (none) .. 9
    BufListShowSize = 2,    // ImgListShowDetails: 0 or 1
    BufListTextHeight = 3,  // ImgListTextHeight
};

// Window channel "IMGWND_SERVER" (tImgBuff::WindowServerID). nPrm1 is the
// buffer, nPrm2 the image index, unless a line says otherwise; posted unless
// it says "sent".
enum TWndEvent : int32_t {
    // Sent after the window was set up: placed again, the configuration's
    // tool type restored.
    EvtWndCreated = 2001,
    // Sent before the window is freed.
    EvtWndDestroying = 2002,
    // Sent when the window became active: selection, grids, summary.
    EvtWndActivated = 2003,
    // The window was shown for the first time.
    EvtWndFirstShown = 2004,
    // The window was hidden.
    EvtWndHidden = 2005,
    // Mouse on the image, sent: up (nPrm3 x, nPrm4 y), move (x, y, fPrm5 and
    // fPrm6 the previous x and y), down (x, y, fPrm5 the button).
    EvtWndMouseUp = 2006,
    EvtWndMouseMove = 2007,
    EvtWndMouseDown = 2008,
    // The magnifier was shown / closed.
    EvtWndMagnifierShown = 2009,
    EvtWndMagnifierClosed = 2010,
    // Sent: the curves of the current tool are added to the graph.
    EvtWndGraph = 2011,
    // Sent: the image information window is shown.
    EvtWndShowInfo = 2013,
    // Render the image's window again (full repaint).
    EvtWndRender = 2014,
    // The window was resized or its zoom stepped: placed again.
    EvtWndResized = 2015,
    // A zoom rectangle was finished.
    EvtWndZoomRect = 2016,
    // Open a file into the image / save the image.
    EvtWndOpenFile = 2017,
    EvtWndSaveFile = 2018,
    // The buffer's threshold mode is switched on / off.
    EvtWndThresholdOn = 2022,
    EvtWndThresholdOff = 2023,
    // The metric unit becomes nPrm3 (passed on as a command).
    EvtWndMetricUnit = 2024,
    // The calibration form opens on its Metric page (no parameters).
    EvtWndShowCalibration = 2025,
    // A tool was edited through the window's controls: renders again.
    EvtWndToolEdited = 2026,
    // Redraw the image's tools, overlays and caption.
    EvtWndRedrawOverlay = 2029,
    // The image was rendered into its back buffer.
    EvtWndRendered = 2030,
    // A tool type was selected (nPrm3 the show-measurement switch).
    EvtWndToolTypeSelected = 2100,
    // Redraw the tool layer of the image; answered with 2029.
    EvtWndRedrawTools = 2101,
    // The active tool is moved into the visible part of the window.
    EvtWndToolIntoView = 2102,
    // A tool was made active (nPrm3 its index): the tool-colour buttons are
    // built again.
    EvtWndToolActivated = 2103,
    // Sent on every move with a button held.
    EvtWndToolDragging = 2104,
    // Sent when the creation of a tool ended.
    EvtWndToolCreateEnded = 2105,
    // A polygon was pressed, moved or changed by a key (sent; posted after a
    // Ctrl-click).
    EvtWndPolygonChanged = 2107,
    // A palette or colour item of a grid tool changed.
    EvtWndGridColors = 2108,
    // A free polygon is complete (nPrm3 the tool index).
    EvtWndPolygonComplete = 2109,
    // Sent by the tool kinds: the tool-mode toolbar changed.
    EvtWndToolModeBar = 2110,
    // The image-window view check boxes of the Settings dialog are set again.
    EvtWndViewSwitches = 2111,
    // The buffer's bottom panel was shown or hidden.
    EvtWndBottomPanel = 2112,
    // A key went down / up (nPrm3 the key code, nPrm4 the shift state).
    EvtWndKeyDown = 2113,
    EvtWndKeyUp = 2114,
    // Sent: a tool is about to be removed (nPrm3 its unique id, -1 for all
    // tools of the image).
    EvtWndToolRemoving = 2115,
    // A tool was created (nPrm2 its type, nPrm3 its index).
    EvtWndToolCreated = 2116,
    // A key changed the tools, or the active point of a polygon changed.
    EvtWndToolsKeyed = 2117,
    // The current tool type, or the sub-type of the active tool, changed.
    EvtWndCurrToolTypeChanged = 2118,
    // A release ended a drag of a captured tool (nPrm3 its type, nPrm4 its
    // index).
    EvtWndToolReleased = 2119,
    // The image's tool mode changed (nPrm3 the new-tool type, nPrm4 the mode).
    EvtWndToolModeChanged = 2120,
    // Sent: a tool was removed (nPrm3 its type).
    EvtWndToolRemoved = 2121,
    // A colour item of a tool type changed (nPrm3 the tool type).
    EvtWndToolColors = 2122,
};

// Command channel "COMMON_SERVER", handled by the main window. nPrm1 is a
// buffer or 0 for the active buffer, nPrm2 the image index, unless a line
// says otherwise. Its mask is 0: a waiting command of the same id is replaced
// whatever its parameters.
enum TCmdEvent : int32_t {
    // Sent while a configuration is applied; no receiver acts on it.
    EvtCmdConfigApplying = 3001,
    // One main-timer tick runs at once.
    EvtCmdTimerTick = 3004,
    // Posted at start and on every device change; nothing acts on it.
    EvtCmdDeviceChange = 3015,
    // The default metric unit becomes nPrm3.
    EvtCmdMetricUnit = 3016,
    // The image is activated and its window shown.
    EvtCmdShowImage = 3017,
    // The magnification changed: the current scale is looked up.
    EvtCmdMagnification = 3025,
    // nPrm2 the address of a caption text, freed by the handler.
    EvtCmdCaption = 3026,
    // Brightness / contrast 0 .. 200 (nPrm3) of the image, -1 all images.
    EvtCmdBrightness = 3028,
    EvtCmdContrast = 3029,
    // Display range from the statistics / from the bit depth.
    EvtCmdAutoRange = 3030,
    EvtCmdBitDepthRange = 3031,
    // Display range fPrm5 .. fPrm6 for the image, -1 the targets.
    EvtCmdSetRange = 3032,
    // The Brightness & Contrast form is closed.
    EvtCmdCloseContrast = 3036,
    // The image windows of the active configuration are restored.
    EvtCmdRestoreWindows = 3040,
    // The Measurement window is shown (nPrm2 a tool type to make current).
    EvtCmdShowMeasurement = 3101,
    // The panorama window is shown (nPrm2 show, nPrm3 1 refresh).
    EvtCmdShowPanorama = 3103,
    // The statistics report of the active buffer.
    EvtCmdStatReport = 3105,
    // The Brightness & Contrast form is shown.
    EvtCmdShowContrast = 3109,
    // The database window is shown.
    EvtCmdShowDatabase = 3112,
    // The calibration form is shown (nPrm2 odd: Metric page visible; nPrm3
    // 1 Metric, 2 Intensity page active).
    EvtCmdShowCalibration = 3118,
    // The magnification table is shown.
    EvtCmdMagnTable = 3119,
    // Render the image into a back buffer: the part in nPrm3 (left, top) and
    // nPrm4 (right, bottom) as EvtPairPrm values, all -1 for the whole image;
    // fPrm5 the zoom code, fPrm6 the bitmap.
    EvtCmdRenderInto = 3127,
    // The main menu's calibration item is made visible.
    EvtCmdShowCalibrationItem = 3201,
    // The focusing button gets its glyph.
    EvtCmdFocusGlyph = 3202,
    // The text/report window's text is saved, printed, copied.
    EvtCmdTextSave = 3206,
    EvtCmdTextPrint = 3207,
    EvtCmdTextCopy = 3208,
    // The image information report: copy, print, spreadsheet, word
    // processor, WordPad; copy the comment selection.
    EvtCmdInfoCopy = 3210,
    EvtCmdInfoPrint = 3211,
    EvtCmdInfoSpreadsheet = 3212,
    EvtCmdInfoWordProcessor = 3213,
    EvtCmdInfoWordPad = 3214,
    EvtCmdInfoCommentCopy = 3215,
    // The graph buffer's active spectrum, its selected spectra as one group,
    // or as a series, are saved (no parameters).
    EvtCmdSpcSaveActive = 3220,
    EvtCmdSpcSaveGroup = 3221,
    EvtCmdSpcSaveSeries = 3222,
    // A graph viewer's chart (nPrm2 its handle) is printed / copied.
    EvtCmdGraphPrint = 3223,
    EvtCmdGraphCopy = 3225,
    EvtCmdGraphCopyAgain = 3226, // as 3225
    // Sent by the deferred start-up: last-session check and restore.
    EvtCmdLastSession = 3235,
    // The files of the pending command text are opened.
    EvtCmdOpenPending = 3236,
    // The start has opened its files: once what that posted is delivered (an
    // opened image shown), the layout's windows are stacked (nPrm2 counts the
    // rounds waited).
    EvtCmdStartShown = 3237,
    // Posted when a configuration has been applied; no receiver acts on it.
    EvtCmdConfigApplied = 3238,
};

// The command channel's id; -1 until the main window registers it. Every
// layer posts commands on it, so it lives with the ids.
inline intptr_t CommonServerID = -1;

// Panorama channel "Panorama_ServerEP".
enum TPanoramaEvent : int32_t {
    EvtPanActivateTile = 3, // activate image nPrm2 of buffer nPrm1
    EvtPanIgnored = 4,      // has no receiver
};

// File finder channel "FileFinderEventServer".
enum TFinderEvent : int32_t {
    EvtFinderAddToGallery = 1, // sent: the finder's result list joins the active gallery
    EvtFinderUnused = 2,       // has no receiver
};

// Window messages of the main form (PlatPostMessage).
enum TMainMessage : int32_t {
    // Run the deferred start-up.
    MainMsgDeferredStartUp = 2048,
    // Save the images of buffer WParam as a group.
    MainMsgSaveGroup = 3024,
    // WParam, when not 0, is a parameterless procedure called on the main thread.
    MainMsgCallProc = 3072,
    // Broadcast to every registered window: WParam 10 the service view
    // changed, 11 enable or disable the Settings dialog, 12 a configuration
    // was applied, 13 show the information button; 15 follows 12 and no
    // receiver acts on it.
    MainMsgBroadcast = 1124,
};

// Messages of the property grid's receiver form: WParam 0, LParam the
// grid's client id; each delivers the pending row or group to the client.
enum TGridMessage : int32_t {
    GridMsgBeforeValueChange = 1677,
    GridMsgAfterValueChange = 1678,
    GridMsgGroupOpen = 1680,
    GridMsgGroupClose = 1681,
};

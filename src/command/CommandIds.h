#pragma once
// The numbers of the user actions the dispatcher runs, named by their menu
// path. The numbers are what "Keys.txt", the toolbar layouts, the panels and
// other programs (through cmd_RegisterCallback) know, so they never change;
// a family of consecutive ids is named by its first and last id.
namespace CommandId
{
enum : int
{
    // ---- File
    FileClose = 2, FileOpen = 3, FileOpenLast = 4,
    RecentFirst = 6, RecentLast = 105,                 ///< "File/Recent Files", entry n is RecentFirst + n
    ImportGCode = 106, ImportDXF = 107, ImportHPGL = 108, ImportGerber = 109, ImportNCDrill = 110, ImportCSV = 111,
    ExportGCode = 112, ExportDXF = 113, ExportCSV = 114,
    FileSettings = 115, ImportSettings = 116, ExportSettings = 117, BackupProfile = 118,
    LanguageFirst = 120, LanguageLast = 151,           ///< "File/Language", language n is LanguageFirst + n
    FileExit = 152,

    // ---- View
    ViewTop = 155, ViewSide = 156, ViewFront = 157, ViewPerspective = 158,
    ViewZoomIn = 159, ViewZoomOut = 160, ViewZoomPosition = 161, ViewZoomPart = 162,
    ViewFollowPosition = 163, ViewCenterZero = 164,
    ShowGrid = 166, ShowAxesLines = 167, ShowAxesCenter = 168, ShowLimits = 169, ShowExtents = 170,
    ShowToolpathHistory = 171, ShowGauges = 172, ShowHoover = 173, ShowCompleted = 174, ShowDepthTest = 175,
    ShowMultisample = 176, ShowObjects = 177,
    PanelPosition = 179, Panel3D = 180, PanelGCode = 181,
    ViewResetWindows = 182,

    // ---- Program
    ProgramReload = 185, ProgramEdit = 186,
    LinesNext = 188, LinesNextPage = 189, LinesPrevious = 190, LinesPreviousPage = 191,
    LinesForward = 192, LinesReverse = 193, FindComment = 194, FindToolChange = 195, FindSpindle = 196,
    OptionalBlock = 197,
    MdiSelect = 199, MdiShowHistory = 200, MdiClearHistory = 201,
    BookmarkNext = 203, BookmarkPrevious = 204, BookmarkAll = 205, BookmarkToggle = 206, BookmarkClear = 207,
    BookmarkToolBlock = 209, BookmarkSpindleBlock = 210,
    Transformation = 211, TransformShift = 212, TransformScale = 213, TransformRotate = 214,
    TransformMirror = 215, TransformPoints = 216, TransformUndo = 217, TransformReset = 218, TransformWarp = 219,
    CopyXYZToUVW = 220, CopyUVWToXYZ = 221, SwapXYZUVW = 222,
    CopyToClipboard = 223, PasteFromClipboard = 224,

    // ---- Machine
    EmergencyStop = 227, ProgramStart = 228, ProgramStop = 229, ProgramPause = 230,
    MachineOptions = 231,                              ///< the "Machine/Options" menu itself
    SingleStep = 232, OptionalPause = 233, IgnoreLimits = 234,
    TraverseReset = 238, TraverseIncrease = 239, TraverseDecrease = 240,
    FeedReset = 243, FeedIncrease = 244, FeedDecrease = 245, FeedShow = 246,
    SpindleOverrideReset = 249, SpindleOverrideIncrease = 250, SpindleOverrideDecrease = 251, SpindleOverrideShow = 252,
    MachineAdvanced = 253,                             ///< the "Machine/Advanced" menu itself
    StartLoop = 254,
    StartFromSelected = 256, StartBookmarkToBookmark = 257, StartBeginningToBookmark = 258, StartBookmarkToEnd = 259,
    Mist = 260, Flood = 261, Spindle = 262, SpindleCW = 263, SpindleCCW = 264,
    OutputFirst = 266, OutputLast = 273,               ///< "Machine/Outputs", output n is OutputFirst + n
    ToolChangeFirst = 277, ToolChangeLast = 532,       ///< tool n is ToolChangeFirst - 1 + n
    ToolSelectFirst = 578, ToolSelectLast = 833,       ///< tool n is ToolSelectFirst - 1 + n
    EditToolTable = 878,
    ScriptFirst = 880, ScriptLast = 1009,              ///< the script-running commands lie here
    MoveTo = 881, AbsoluteTo = 904, WorkTo = 925, OffsetTo = 945, ToolOffsetTo = 961, CoordSystemTo = 990,

    // ---- Camera
    CameraShow = 1011, CameraMark = 1013, CameraRead1 = 1014, CameraRead2 = 1015, CameraSetOffsetDialog = 1016,
    CameraSetOffset = 1017, CameraCalibrateScale = 1018,

    // ---- User defined
    UserDefinedFirst = 1020, UserDefinedLast = 1119,   ///< slot n is UserDefinedFirst + n
    UserDefinedReload = 1120,

    // ---- Controller
    ControllerReconnect = 1122, ControllerReset = 1123, ControllerFirmwareUpdate = 1124,
    ControllerSetParameters = 1126, ControllerCheckMemory = 1127, ControllerRevertToV1 = 1128,
    ControllerRevertToV2 = 1129, ControllerSetSerial = 1130, ControllerProgramBatch = 1131,

    // ---- Help
    HelpUserManual = 1134, HelpGCodeManual = 1135, HelpCheckForUpdates = 1139, HelpShowLog = 1140, HelpAbout = 1141,

    // ---- Jog
    JogFirst = 1144, JogLast = 1195,                   ///< axis, diagonal and step jogs
    JogSpeedValue = 1196, JogSpeedIncrease = 1197, JogSpeedDecrease = 1198,

    DebugTest = 1201,
};
}

#pragma once
// The numbers of the user actions the dispatcher runs, named by their menu
// path. The numbers are what "Keys.txt", the toolbar layouts, the panels and
// other programs (through cmd_RegisterCallback) know, so they never change;
// a family of consecutive ids is named by its first and last id. A name
// ending in "Menu" is a menu or sub-menu header. This is the one place a
// command's number is written (tests/layers checks it); it lies in core
// because the interpreter and the engine name a few commands too (the start
// script, the jog inputs).
namespace CommandId
{
enum : int
{
    None = 0,                                          ///< no command (a key or MDI text bound to nothing)

    // ---- File
    FileMenu = 1,
    FileClose = 2, FileOpen = 3, FileOpenLast = 4,
    RecentMenu = 5,
    RecentFirst = 6, RecentLast = 105,                 ///< "File/Recent Files", entry n is RecentFirst + n
    ImportGCode = 106, ImportDXF = 107, ImportHPGL = 108, ImportGerber = 109, ImportNCDrill = 110, ImportCSV = 111,
    ExportGCode = 112, ExportDXF = 113, ExportCSV = 114,
    FileSettings = 115, ImportSettings = 116, ExportSettings = 117, BackupProfile = 118,
    LanguageMenu = 119,
    LanguageFirst = 120, LanguageLast = 151,           ///< "File/Language", language n is LanguageFirst + n
    FileExit = 152,

    // ---- View
    ViewMenu = 154,
    ViewTop = 155, ViewSide = 156, ViewFront = 157, ViewPerspective = 158,
    ViewZoomIn = 159, ViewZoomOut = 160, ViewZoomPosition = 161, ViewZoomPart = 162,
    ViewFollowPosition = 163, ViewCenterZero = 164,
    ShowMenu = 165,
    ShowGrid = 166, ShowAxesLines = 167, ShowAxesCenter = 168, ShowLimits = 169, ShowExtents = 170,
    ShowToolpathHistory = 171, ShowGauges = 172, ShowHoover = 173, ShowCompleted = 174, ShowDepthTest = 175,
    ShowMultisample = 176, ShowObjects = 177,
    PanelMenu = 178,
    PanelPosition = 179, Panel3D = 180, PanelGCode = 181,
    ViewResetWindows = 182,

    // ---- Program
    ProgramMenu = 184,
    ProgramReload = 185, ProgramEdit = 186,
    LinesMenu = 187,
    LinesNext = 188, LinesNextPage = 189, LinesPrevious = 190, LinesPreviousPage = 191,
    LinesForward = 192, LinesReverse = 193, FindComment = 194, FindToolChange = 195, FindSpindle = 196,
    OptionalBlock = 197,
    MdiMenu = 198,
    MdiSelect = 199, MdiShowHistory = 200, MdiClearHistory = 201,
    BookmarksMenu = 202,
    BookmarkNext = 203, BookmarkPrevious = 204, BookmarkAll = 205, BookmarkToggle = 206, BookmarkClear = 207,
    BookmarkSetMenu = 208,
    BookmarkToolBlock = 209, BookmarkSpindleBlock = 210,
    Transformation = 211, TransformShift = 212, TransformScale = 213, TransformRotate = 214,
    TransformMirror = 215, TransformPoints = 216, TransformUndo = 217, TransformReset = 218, TransformWarp = 219,
    CopyXYZToUVW = 220, CopyUVWToXYZ = 221, SwapXYZUVW = 222,      ///< axis mode n is CopyXYZToUVW - 1 + n
    CopyToClipboard = 223, PasteFromClipboard = 224,

    // ---- Machine
    MachineMenu = 226,
    EmergencyStop = 227, ProgramStart = 228, ProgramStop = 229, ProgramPause = 230,
    MachineOptions = 231,                              ///< the "Machine/Options" menu itself
    SingleStep = 232, OptionalPause = 233, IgnoreLimits = 234,
    OverrideMenu = 235,
    TraverseMenu = 236, TraverseValue = 237, TraverseReset = 238, TraverseIncrease = 239, TraverseDecrease = 240,
    FeedMenu = 241, FeedValue = 242, FeedReset = 243, FeedIncrease = 244, FeedDecrease = 245, FeedShow = 246,
    SpindleOverrideMenu = 247, SpindleOverrideValue = 248,
    SpindleOverrideReset = 249, SpindleOverrideIncrease = 250, SpindleOverrideDecrease = 251, SpindleOverrideShow = 252,
    MachineAdvanced = 253,                             ///< the "Machine/Advanced" menu itself
    StartLoop = 254,
    StartFromSelected = 256, StartBookmarkToBookmark = 257, StartBeginningToBookmark = 258, StartBookmarkToEnd = 259,
    Mist = 260, Flood = 261, Spindle = 262, SpindleCW = 263, SpindleCCW = 264,
    OutputsMenu = 265,
    OutputFirst = 266, OutputLast = 273,               ///< "Machine/Outputs", output n is OutputFirst + n
    ToolsMenu = 274, ToolActive = 275,
    ToolChangeMenu = 276,
    ToolChangeFirst = 277, ToolChangeLast = 532,       ///< tool n is ToolChangeMenu + n
    ToolSelectMenu = 577,
    ToolSelectFirst = 578, ToolSelectLast = 833,       ///< tool n is ToolSelectMenu + n
    EditToolTable = 878,
    ScriptFirst = 880, ScriptLast = 1009,              ///< the script-running commands lie here

    // Each "Axis To Zero" menu is followed by its eleven axes X Y Z A B C U V W XY UV.
    MoveMenu = 879,
    MoveToZero = 880, MoveTo = 881, MoveToValue = 882, MoveAxisToZero = 883,
    MoveAxisToZeroFirst = 884, MoveAxisToZeroLast = 894, MoveAxisXYToZero = 893,
    MoveToG28 = 895, MoveToG30 = 896, MoveToSelectedLine = 897, MoveToSelectedLineXY = 898,
    MovePositionToCamera = 899, MoveCameraToPosition = 900, MoveCameraToSelectedLineXY = 901,
    AbsoluteMenu = 902,
    AbsoluteToZero = 903, AbsoluteTo = 904, AbsoluteToValue = 905, AbsoluteAxisToZero = 906,
    AbsoluteAxisToZeroFirst = 907, AbsoluteAxisToZeroLast = 917,
    AbsoluteToG28 = 918, AbsoluteToG30 = 919, AbsoluteAsG28 = 920, AbsoluteAsG30 = 921, ResetTHC = 922,
    WorkMenu = 923,
    WorkToZero = 924, WorkTo = 925, WorkToValue = 926, WorkAxisToZero = 927,
    WorkAxisToZeroFirst = 928, WorkAxisToZeroLast = 938, WorkAxisZToZero = 930, WorkAxisXYToZero = 937,
    WorkMeasure = 939, WorkSelectedLine = 940, WorkSelectedLineXY = 941, WorkCameraXY = 942,
    OffsetMenu = 943,
    OffsetToZero = 944, OffsetTo = 945, OffsetToValue = 946, OffsetAxisToZero = 947,
    OffsetAxisToZeroFirst = 948, OffsetAxisToZeroLast = 958,
    ToolOffsetMenu = 959,
    ToolOffsetToZero = 960, ToolOffsetTo = 961, ToolOffsetToValue = 962, ToolOffsetAxisToZero = 963,
    ToolOffsetAxisToZeroFirst = 964, ToolOffsetAxisToZeroLast = 974,
    ToolOffsetFromTable = 975, ToolOffsetMeasure = 976,
    CoordSystemMenu = 977, CoordSystemActive = 978,
    CoordSystemSelectMenu = 979,
    CoordSystemSelectFirst = 980, CoordSystemSelectLast = 988,   ///< system n is CoordSystemSelectMenu + n
    CoordSystemToZero = 989, CoordSystemTo = 990, CoordSystemToValue = 991, CoordSystemAxisToZero = 992,
    CoordSystemAxisToZeroFirst = 993, CoordSystemAxisToZeroLast = 1003,
    Home = 1004,
    MeasureMenu = 1005,
    MeasureCoordSystem = 1006, MeasureWorkOffset = 1007, MeasureCircleCenter = 1008, MeasureSurface = 1009,

    // ---- Camera
    CameraMenu = 1010,
    CameraShow = 1011, CameraSetOffsetMenu = 1012,
    CameraMark = 1013, CameraRead1 = 1014, CameraRead2 = 1015, CameraSetOffsetDialog = 1016,
    CameraSetOffset = 1017, CameraCalibrateScale = 1018,

    // ---- User defined
    UserDefinedMenu = 1019,
    UserDefinedFirst = 1020, UserDefinedLast = 1119,   ///< slot n is UserDefinedFirst + n
    UserDefinedReload = 1120,

    // ---- Controller
    ControllerMenu = 1121,
    ControllerReconnect = 1122, ControllerReset = 1123, ControllerFirmwareUpdate = 1124,
    ControllerAdvanced = 1125,
    ControllerSetParameters = 1126, ControllerCheckMemory = 1127, ControllerRevertToV1 = 1128,
    ControllerRevertToV2 = 1129, ControllerSetSerial = 1130, ControllerProgramBatch = 1131,

    // ---- Help
    HelpMenu = 1133,
    HelpUserManual = 1134, HelpGCodeManual = 1135, HelpCheckForUpdates = 1139, HelpShowLog = 1140, HelpAbout = 1141,

    // ---- Jog
    JogMenu = 1143,
    JogFirst = 1144, JogLast = 1195,                   ///< axis, diagonal and step jogs
    JogAxisFirst = 1144, JogAxisLast = 1161,           ///< X- X+ Y- Y+ ... W+: axis n's minus is JogAxisFirst + 2n
    JogDiagonalFirst = 1162, JogDiagonalLast = 1169,
    JogStepFirst = 1170, JogStepLast = 1187,           ///< the axis jogs again, one step each
    JogDiagonalStepFirst = 1188, JogDiagonalStepLast = 1195,
    JogSpeedValue = 1196, JogSpeedIncrease = 1197, JogSpeedDecrease = 1198,

    DebugTest = 1201,
    LastId = 1202,                                     ///< the table holds ids 0 .. LastId
};

/// The jogs that move while their key or input is held: the axis and
/// diagonal jogs and the single-axis step jogs. The engine polls their inputs
/// and the main window their keys, rather than running them once.
constexpr bool IsHeldJog(int id) { return id >= JogAxisFirst && id <= JogStepLast; }
}

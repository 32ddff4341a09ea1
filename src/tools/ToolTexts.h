/*
 * Numbers of the texts that msg and msgf look up for the tool descriptions and graduation, grouped
 * by use: list and file notices, dialog captions, bases of the list-text blocks, refusals of the
 * editing operations, and graduation notices and dialog captions. Each base constant starts a run
 * of consecutive texts that callers index into, so no other number may fall inside such a run.
 */
#pragma once
// Numbers of the texts of the tool descriptions and of graduation
// (resources/strings/tools.*.txt).

namespace kvelt::tools::ToolMsg {

inline constexpr int ToolListEmpty = 17409;
inline constexpr int AllModulesSelected = 17410;
inline constexpr int ExportToolQuestion = 17424;
inline constexpr int ExportModuleQuestion = 17425;
inline constexpr int ToolAlreadyInList = 17426;
inline constexpr int ModuleAlreadyInList = 17427;
inline constexpr int ToolFileBroken = 17428;
inline constexpr int ModuleFileBroken = 17429;
inline constexpr int ModuleToolMissing = 17430;
inline constexpr int ToolsFileBroken = 17431;
inline constexpr int FileCannotBeCreated = 56900;

// Dialog captions.
inline constexpr int DialogTitle = 17440;
inline constexpr int ToolsList = 17441;
inline constexpr int ModulesList = 17442;
inline constexpr int ChannelsList = 17443;
inline constexpr int ReadingsList = 17444;
inline constexpr int Voltage = 17445;
inline constexpr int Polarity = 17446;
inline constexpr int Threshold = 17447;
inline constexpr int Gain = 17448;
inline constexpr int Telemetry = 17449;
inline constexpr int Length = 17450;
inline constexpr int Current = 17451;
inline constexpr int ComputerHandling = 17452;
inline constexpr int UnitHandling = 17453;
inline constexpr int Basic = 17454;
inline constexpr int Additional = 17455;
inline constexpr int MeasurePoint = 17456;
inline constexpr int Add = 17457;
inline constexpr int Delete = 17458;
inline constexpr int Up = 17459;
inline constexpr int Down = 17460;
inline constexpr int ExportTool = 17461;
inline constexpr int ExportModule = 17462;
inline constexpr int ImportTool = 17463;
inline constexpr int ImportModule = 17464;
inline constexpr int Ok = 17465;
inline constexpr int Cancel = 17466;
inline constexpr int NewTool = 17467;
inline constexpr int NewModule = 17468;
inline constexpr int ExportFolder = 17469;
inline constexpr int ToolFilesFilter = 17470;
inline constexpr int ModuleFilesFilter = 17471;
inline constexpr int NameCaption = 17472;
inline constexpr int MnemonicCaption = 17473;
inline constexpr int ChannelNumberCaption = 17474;
inline constexpr int NegativeShort = 17475;
inline constexpr int PositiveShort = 17476;
inline constexpr int DiscardChanges = 17477;
inline constexpr int NewReading = 17478;

// listText adds the index to this base, so telemetry indices 0..12 use 17480..17492, matching
// kTelemetryCount.
inline constexpr int TelemetryBase = 17480;        // 13 texts
// Computer handling indices 0..12 use 17500..17512.
inline constexpr int ComputerHandlingBase = 17500; // 13 texts
// Unit handling indices 0..2 use 17520..17522.
inline constexpr int UnitHandlingBase = 17520;     // 3 texts

// Refusals of the editing operations.
inline constexpr int TooManyTools = 17530;
// The too-many refusals are formatted with the limit, and the duplicate refusals with the refused
// name.
inline constexpr int TooManyModules = 17531;
inline constexpr int TooManyReadings = 17532;
inline constexpr int TooManyChannels = 17533;
inline constexpr int DuplicateTool = 17534;
inline constexpr int DuplicateModule = 17535;
// Formatted with the highest allowed basic channel, or 0 when the module has no channels; the
// additional refusal is formatted with the reading count.
inline constexpr int BasicOutOfRange = 17536;
inline constexpr int AdditionalOutOfRange = 17537;
// Formatted with the mnemonic of the first reading that still refers to the channel or reading.
inline constexpr int ChannelInUse = 17538;
inline constexpr int ReadingInUse = 17539;
// Raised when a reading is added to a module that has no channels.
inline constexpr int NoChannels = 17540;
// Raised when the trimmed mnemonic is longer than three units.
inline constexpr int MnemonicTooLong = 17541;
inline constexpr int DeleteToolQuestion = 17542;
inline constexpr int DeleteModuleQuestion = 17543;
inline constexpr int NameNotForFile = 17544;

// Graduation.
inline constexpr int GradNotAvailable = 17411;   // %s module name
inline constexpr int GradInvalidSize = 17412;    // %s module name
inline constexpr int GradIdentical = 17413;
inline constexpr int GradModifiedQuestion = 17417;
inline constexpr int FileExistsReplace = 56901;  // %s file

// Graduation dialog.
inline constexpr int GradDialogTitle = 17545;
inline constexpr int GradModules = 17546;
inline constexpr int GradReadings = 17547;
inline constexpr int GradPoints = 17548;
inline constexpr int GradInterpolation = 17549;
// The three method texts take 17550..17552, so the next caption starts at 17553.
inline constexpr int MethodPolynomial = 17550;   // 3 texts: polynomial, spline, linear
inline constexpr int PointDialogTitle = 17553;
inline constexpr int Standard = 17554;
inline constexpr int NewCode = 17555;
inline constexpr int OldCode = 17556;
inline constexpr int Edit = 17557;
inline constexpr int Save = 17558;
inline constexpr int Close = 17559;
inline constexpr int Certificate = 17560;
inline constexpr int FactoryNumberButton = 17561;
inline constexpr int ModuleDialogTitle = 17562;
inline constexpr int FactoryNumberSelect = 17563;
inline constexpr int NewModuleNumber = 17564;
inline constexpr int Number = 17565;
inline constexpr int Index = 17566;
inline constexpr int Code = 17567;
inline constexpr int SecondStandard = 17568;
inline constexpr int SecondCode = 17569;

} // namespace kvelt::tools::ToolMsg

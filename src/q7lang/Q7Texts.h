#pragma once
// Numbers of the texts of the Q7-program language (resources/strings/q7lang.*.txt).

namespace kvelt::q7lang::Q7Msg {

// Check pass and text form.
inline constexpr int UnknownOperator = 56320;
inline constexpr int DuplicateLabel = 56321;
inline constexpr int DuplicateEntry = 56322;
inline constexpr int BadInputCount = 56323;
inline constexpr int InvalidName = 56324;
inline constexpr int DuplicateName = 56325;
inline constexpr int BadArraySize = 56326;
inline constexpr int ReservedNameA = 56372;

// Flow control.
inline constexpr int LabelNotFound = 56327;
inline constexpr int GosubTooDeep = 56328;
inline constexpr int ReturnWithoutGosub = 56329;
inline constexpr int ElseNotFound = 56350;
inline constexpr int EndifNotFound = 56351;
inline constexpr int LoopTooDeep = 56360;
inline constexpr int EndforNotFound = 56364;

// Expressions.
inline constexpr int InputUninitialized = 56332;
inline constexpr int MissingChar = 56333;   // %c: the missing character
inline constexpr int ConstantOverflow = 56334;
inline constexpr int UnknownName = 56335;
inline constexpr int IndexOutOfBounds = 56336;
inline constexpr int UnknownFunction = 56341;
inline constexpr int UnknownMethod = 56342;
inline constexpr int MissingParameter = 56343;
inline constexpr int CurveUninitialized = 56344;
inline constexpr int MethodFailed = 56346;
inline constexpr int TypeMismatch = 56347;
inline constexpr int DivisionByZero = 56348;
inline constexpr int UnknownCondition = 56359;
inline constexpr int InputOnLeft = 56371;

// Dialogs, curves and Plottings (statements plugged in by their own modules).
inline constexpr int BadScale = 56338;
inline constexpr int PlaceTaken = 56340;
inline constexpr int BadOffset = 56349;
inline constexpr int DialogNesting = 56352;
inline constexpr int NoDialog = 56353;
inline constexpr int EmptyDialog = 56354;
inline constexpr int BadPrimitiveType = 56355;
inline constexpr int BadDepth = 56357;
inline constexpr int InputCurveNotAllowed = 56363;
inline constexpr int BadDepthStrip = 56366;
inline constexpr int BadParameters = 56368;
inline constexpr int BadCurveType = 56373;
inline constexpr int ResearchNotSelected = 56374;
inline constexpr int ListTooLong = 56376;
// The forms of dialogs shown for programs.
inline constexpr int GetNumCaption = 17760;     // "Operator GET_NUM"
inline constexpr int NotANumber = 17761;        // refusal of OK in GET_NUM without a valid number

// Files, buffers and Run information.
inline constexpr int BadModuleNumber = 56339;
inline constexpr int BadBufferCell = 56356;
inline constexpr int BadLineNumber = 56367;
inline constexpr int NoWorkingWell = 56370;
inline constexpr int RunInfoNotRead = 56375;
inline constexpr int NotStringArray = 56377;
inline constexpr int FileCannotBeCreated = 56900;  // %s: the path

// The run and the program window.
inline constexpr int ErrorPrefix = 56575;        // "ERROR!!! when executing the Q7-program\n\n"
inline constexpr int CompletionError = 56398;
inline constexpr int SaveChanges = 17670;        // %s: the document title
inline constexpr int AbortRunning = 17671;       // %s: the document title
inline constexpr int TempCurveNotRead = 17672;
inline constexpr int TempCurveNotSaved = 17673;
inline constexpr int AnotherRunning = 17674;
inline constexpr int ConvertedFromAnsi = 17675;  // %s: the file name

// Curves and Plottings.
inline constexpr int FromInterpreter = 17679;    // the title of a Plotting a program opens

// The program editor.
inline constexpr int FileNotWritten = 56905;     // %s: the path
inline constexpr int SaveAsTitle = 8732;
inline constexpr int ChooseOperator = 17850;     // + 0 keywords, 1 Word, 2 Excel
inline constexpr int ChooseFunction = 17853;
inline constexpr int TipOperators = 17854;       // 17854..17858 in command order 12702..12706
inline constexpr int TipExecute = 17859;
inline constexpr int TipPause = 17860;
inline constexpr int TipContinue = 17861;
inline constexpr int TipStop = 17862;
inline constexpr int MenuContinue = 17864;
inline constexpr int LineCounter = 17865;
inline constexpr int FindTitle = 17866;
inline constexpr int ReplaceTitle = 17867;
inline constexpr int FindWhat = 17868;
inline constexpr int ReplaceWith = 17869;
inline constexpr int FindNext = 17870;
inline constexpr int ReplaceAll = 17871;
inline constexpr int MatchCase = 17872;
inline constexpr int TextNotFound = 17873;       // %s: the text
inline constexpr int MarkLine = 17874;           // 17874..17877: Mark, Next, Previous, Remove all
inline constexpr int SampleProgram = 17878;
inline constexpr int Preview = 17879;
inline constexpr int OperatorColumn = 17880;
inline constexpr int FunctionColumn = 17881;
inline constexpr int ReplaceButton = 17882;
inline constexpr int CloseButton = 17883;
inline constexpr int Replacements = 17884;       // %i: the count

} // namespace kvelt::q7lang::Q7Msg

#pragma once
// Numbers of the texts of curve processing and Microprograms
// (resources/strings/processing.*.txt).

namespace kvelt::processing::ProcMsg {

// Refusals of the processing methods.
inline constexpr int BadInterval = 17921;          // "Processing interval set incorrectly"
inline constexpr int BaseTooLarge = 17922;         // "The base is too large for this curve"
inline constexpr int BadMinMax = 17923;            // "The minimum and maximum values are incorrect"
inline constexpr int BadNormalization = 17924;     // "The normalization value is incorrect"
inline constexpr int BadLogBase = 17925;           // "Invalid logarithm base value"
inline constexpr int BadExpBase = 17926;           // "The base value of the exponential function is incorrect"
inline constexpr int NoPerforations = 17927;       // "Information on perforation spacings is not available"
inline constexpr int BadDegree = 17928;            // "Incorrect power value for interpolation polynomial"
inline constexpr int NoCoefficients = 17929;       // "Could not calculate coefficients for interpolation polynomial"
inline constexpr int BadSawEvery = 17930;          // "The value of the \"through\" parameter ... incorrect"
inline constexpr int NoIntersection = 17931;       // "These curves have no intersection of depth intervals"
inline constexpr int FailuresMinimum = 17932;      // "The curve \"failures\" minimum must be equal to zero"
inline constexpr int NoSewIntersection = 17933;    // "There is no intersection of the added interval ..."

// Microprograms.
inline constexpr int SaveChanges = 17665;          // "Save changes to Microprogram \"%s\"?"
inline constexpr int EmptyChain = 17666;           // "In the Microprogram there is no processing methods -- it can't be saved."
inline constexpr int MatchingOutputNames = 17667;  // "There are matching names in the output curve list..."
inline constexpr int ChangeOriginal = 17668;       // "The name of the output curve is the same as ... \"%s\"?"
inline constexpr int Interrupted = 17669;          // "Curve handling by Microprogram interrupted on ... \"%s\""
inline constexpr int FileCannotBeCreated = 56900;  // "The file \"%s\" cannot be created"
inline constexpr int FileInvalid = 56902;          // "The file \"%s\" has an invalid format.\nMaybe it is corrupted."
inline constexpr int FileNotAvailable = 56903;     // "The file \"%s\" is not available"
inline constexpr int NotEnoughMemory = 57310;      // "Not enough memory to execute the program"
inline constexpr int CurveNotSaved = 16915;        // "The processed curve \"%s\" from Run \"%s\" could not be saved"

// Captions of the Microprogram form and its dialogs.
inline constexpr int MethodsList = 17680;          // "Curve processing Methods"
inline constexpr int ProcessingType = 17681;       // "Processing"
inline constexpr int AnyCurves = 17682;            // " --- any curves ---"
inline constexpr int NameAddition = 17683;         // "addition to the name"
inline constexpr int OutputType = 17684;           // "Have type"
inline constexpr int PriorType = 17685;            // " ----- prior -----"
inline constexpr int PlottingCurves = 17686;       // "Processing Plotting curves"
inline constexpr int InputCurves = 17687;          // "Input curves"
inline constexpr int SaveIntoDb = 17688;           // "Save output curves into DB"
inline constexpr int OutputCurves = 17689;         // "Output curves"
inline constexpr int BeginProcessing = 17690;      // "Begin curves processing"
inline constexpr int CommentTitle = 17691;         // "Сomment for Microprogram"
inline constexpr int CurveNameTitle = 17692;       // "Curve name"
inline constexpr int SaveAsTitle = 17693;          // "Set a name when saving the Microprogram"
inline constexpr int AddMethod = 17694;            // tool tips of the chain buttons
inline constexpr int DeleteMethod = 17695;
inline constexpr int FillDepths = 17696;
inline constexpr int MoveUp = 17697;
inline constexpr int MoveDown = 17698;
inline constexpr int TickAll = 17699;
inline constexpr int UntickAll = 17700;
inline constexpr int EditName = 17701;
inline constexpr int ChoiceTitle = 17702;          // "Select processing Method"
inline constexpr int ChoiceList = 17703;           // "Methods"

} // namespace kvelt::processing::ProcMsg

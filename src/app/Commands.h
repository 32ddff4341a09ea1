#pragma once
// The commands of the main window: their ids, the enabling rules, the menu
// tree and the registry where the subsystems attach their handlers.
//
// The status line text of a command is the numbered text with the command's
// id; the text of its menu item is number kMenuTextBase + id. A command with
// no handler (neither a global one nor one of the active document) is
// disabled, so a menu item either works or is greyed.

#include <QObject>
#include <QHash>

#include <functional>
#include <optional>
#include <vector>

namespace kvelt {

namespace cmd {
// The command ids (an int where the registry and the menu tree take them).
enum Id : int {
    // "&KVELT"
    SwitchLanguage = 12289,
    SystemOptions = 12290,
    MeasuringOptions = 12291,
    Exit = 57665,
    // "&DB"
    WellForWork = 12300,
    Curves = 12301,
    Documents = 12302,
    OfficeDocuments = 12303,
    Save = 12310,
    SaveAs = 12311,
    ImportLas = 12371,
    // "&DB" / "&Plotting"
    PlotNew = 12330,
    PlotNewFromBlank = 12331,
    PlotOpen = 12332,
    PlotAddCurve = 12333,
    PlotExchangeCurve = 12334,
    Superposition = 12335,
    PlotInformation = 12336,
    PlotPrimitives = 12337,
    PlotPrint = 12338,
    CursorRegime = 12339,
    PlotOpenForProgram = 12340, // posted by the Q7-program worker; no menu item
    PlotExportLas = 12341,
    // "&DB" / "&Banner Page"
    BannerFill = 12350,
    BannerOpen = 12351,
    // "&Service" / "Plotting &Blank"
    BlankNew = 12500,
    BlankOpen = 12501,
    BlankUse = 12502,
    BlankEdit = 12503,
    BlankLookAtRun = 12505,
    // "&Service" / "&Microprogram"
    MicNew = 12600,
    MicOpen = 12601,
    MicComment = 12602,
    // "&Service" / "&Q7-program"
    PrgNew = 12700,
    PrgOpen = 12701,
    PrgOperators = 12702,
    PrgMethods = 12703,
    PrgFunctions = 12704,
    PrgWordOperators = 12705,
    PrgExcelOperators = 12706,
    PrgExecute = 12707,
    PrgPause = 12708,
    PrgStop = 12709,
    EditRegime = 12710,
    PrgFind = 12730,
    PrgReplace = 12731,
    // "&Research"
    ResOpen = 12900,
    ResImport = 12901,
    ResExport = 12902,
    ResConvert = 12903,
    ResInformation = 12904,
    ResCertificate = 12905,
    ResActive = 12906,
    ResForRecording = 12907,
    RunRecConvert = 12920,
    RunRecMark = 12921,
    RunRecRemove = 12922,
    RunRecInformation = 12923,
    RunRecPrint = 12924,
    ResStartTimes = 16129, // chord only
    // "&View"
    DetailedGrid = 12430,
    Review = 12431,
    Redraw = 12432,
    ScaleFirst = 12440, // 12440..12445
    ScaleLast = 12445,
    StatusBar = 59393,
    // "&Measurings"
    MeasStart = 12801,
    MeasStop = 12802,
    NumMonitorCustomize = 12805,
    DepthVelocity = 12806,
    Oscilloscope = 12807,
    ToolGraduate = 12810,
    ToolDescription = 12811,
    CuConnect = 12821,
    CuDisconnect = 12822,
    CuEvents = 12823,
    CuSupply = 12824,
    CuSignals = 12825,
    CuDepth = 12826,
    CuScores = 12827,
    CuSync = 12828,
    PanelRecordingBuffer = 111,
    PanelNumMonitor = 112,
    PanelTerminal = 119,
    // "&Window"
    WindowNew = 57648,
    WindowArrange = 57649,
    WindowCascade = 57650,
    WindowTileHorz = 57651,
    WindowTileVert = 57652,
    // "&?"
    About = 57664,
    HelpIndex = 57667,
    Help = 57670, // F1
};
} // namespace cmd

// Numbered text of a command's menu item.
inline constexpr int kMenuTextBase = 100000;
inline int menuTextId(int commandId) { return kMenuTextBase + commandId; }

// What must hold for a command to be enabled, besides having a handler.
enum CommandRule : unsigned {
    RuleNone = 0,
    RuleWorkWell = 1,        // a working well is selected
    RuleNoProgramRuns = 2,   // no Q7-program is executing
    RuleNoMeasuring = 4,     // the measuring subsystem is not running
    RuleEditRegime = 8,      // the edit regime of Q7-programs is on
};
unsigned commandRules(int id);

// The program state the rules look at. Each is supplied by the subsystem
// that owns it; an unsupplied condition reads as false.
enum class Condition { WorkWellSelected, ProgramExecuting, MeasuringRunning, EditRegime };

// The menu tree (headless description; the main window builds the menus).
struct MenuNode {
    enum Kind { Popup, Command, Check, Radio, Separator };
    Kind kind = Command;
    int id = 0;      // command id; for a popup its text number
    std::vector<MenuNode> children;
    int textId() const { return kind == Popup ? id : menuTextId(id); }
};
// The top-level popups of the main menu in order.
const std::vector<MenuNode> &mainMenu();
// Every command id that has a menu item, in menu order.
std::vector<int> menuCommandIds();

// A receiver of commands other than the main window: the active document
// frame. The registry asks it first, like the framework's command routing.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual bool handlesCommand(int id) const = 0;
    virtual bool commandEnabled(int id) const { (void)id; return true; }
    // nullopt: the item carries no check mark.
    virtual std::optional<bool> commandChecked(int id) const { (void)id; return std::nullopt; }
    virtual void runCommand(int id) = 0;
};

struct CommandHandler {
    std::function<void()> run;
    std::function<bool()> enabled;  // optional further condition
    std::function<bool()> checked;  // optional check mark of the item
};

class CommandRegistry : public QObject {
    Q_OBJECT
public:
    CommandRegistry() = default;
    // The program's registry.
    static CommandRegistry &instance();

    void setHandler(int id, CommandHandler handler);
    void removeHandler(int id);
    bool hasHandler(int id) const;
    // Drops every handler, condition and target (tests).
    void clear();

    void setCondition(Condition c, std::function<bool()> source);
    bool condition(Condition c) const;
    // The active document frame, asked first for every command.
    void setActiveTarget(std::function<CommandTarget *()> source);

    // Has a handler and satisfies the rules and the handler's own condition.
    bool isEnabled(int id) const;
    // The check mark of the item (false when none).
    bool isChecked(int id) const;
    // Runs the command when it is enabled; returns whether it ran.
    bool execute(int id);

    // Menus, status panes and toolbars refresh from the registry.
    void notifyChanged() { Q_EMIT stateChanged(); }

Q_SIGNALS:
    void stateChanged();
    void executed(int id);

private:
    CommandTarget *activeTarget() const;
    QHash<int, CommandHandler> m_handlers;
    std::function<bool()> m_conditions[4];
    std::function<CommandTarget *()> m_target;
};

} // namespace kvelt

namespace kvelt {
// Attaches the commands that only change settings held by the application
// state: "Superposition regime" (12335), "Edit regime" (12710), "Detailed
// grid" (12430) and the six scale items (12440..12445), and supplies the
// working-well and edit-regime conditions from it (always the current
// AppContext::instance()). Later subsystems chain their own effects through
// CommandRegistry::executed.
void attachSettingsCommands(CommandRegistry &registry);
} // namespace kvelt

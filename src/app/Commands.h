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
// "&KVELT"
inline constexpr int SwitchLanguage = 12289;
inline constexpr int SystemOptions = 12290;
inline constexpr int MeasuringOptions = 12291;
inline constexpr int Exit = 57665;
// "&DB"
inline constexpr int WellForWork = 12300;
inline constexpr int Curves = 12301;
inline constexpr int Documents = 12302;
inline constexpr int OfficeDocuments = 12303;
inline constexpr int Save = 12310;
inline constexpr int SaveAs = 12311;
inline constexpr int ImportLas = 12371;
// "&DB" / "&Plotting"
inline constexpr int PlotNew = 12330;
inline constexpr int PlotNewFromBlank = 12331;
inline constexpr int PlotOpen = 12332;
inline constexpr int PlotAddCurve = 12333;
inline constexpr int PlotExchangeCurve = 12334;
inline constexpr int Superposition = 12335;
inline constexpr int PlotInformation = 12336;
inline constexpr int PlotPrimitives = 12337;
inline constexpr int PlotPrint = 12338;
inline constexpr int CursorRegime = 12339;
inline constexpr int PlotOpenForProgram = 12340; // posted by the Q7-program worker; no menu item
inline constexpr int PlotExportLas = 12341;
// "&DB" / "&Banner Page"
inline constexpr int BannerFill = 12350;
inline constexpr int BannerOpen = 12351;
// "&Service" / "Plotting &Blank"
inline constexpr int BlankNew = 12500;
inline constexpr int BlankOpen = 12501;
inline constexpr int BlankUse = 12502;
inline constexpr int BlankEdit = 12503;
inline constexpr int BlankLookAtRun = 12505;
// "&Service" / "&Microprogram"
inline constexpr int MicNew = 12600;
inline constexpr int MicOpen = 12601;
inline constexpr int MicComment = 12602;
// "&Service" / "&Q7-program"
inline constexpr int PrgNew = 12700;
inline constexpr int PrgOpen = 12701;
inline constexpr int PrgOperators = 12702;
inline constexpr int PrgMethods = 12703;
inline constexpr int PrgFunctions = 12704;
inline constexpr int PrgWordOperators = 12705;
inline constexpr int PrgExcelOperators = 12706;
inline constexpr int PrgExecute = 12707;
inline constexpr int PrgPause = 12708;
inline constexpr int PrgStop = 12709;
inline constexpr int EditRegime = 12710;
inline constexpr int PrgFind = 12730;
inline constexpr int PrgReplace = 12731;
// "&Research"
inline constexpr int ResOpen = 12900;
inline constexpr int ResImport = 12901;
inline constexpr int ResExport = 12902;
inline constexpr int ResConvert = 12903;
inline constexpr int ResInformation = 12904;
inline constexpr int ResCertificate = 12905;
inline constexpr int ResActive = 12906;
inline constexpr int ResForRecording = 12907;
inline constexpr int RunRecConvert = 12920;
inline constexpr int RunRecMark = 12921;
inline constexpr int RunRecRemove = 12922;
inline constexpr int RunRecInformation = 12923;
inline constexpr int RunRecPrint = 12924;
inline constexpr int ResStartTimes = 16129; // chord only
// "&View"
inline constexpr int DetailedGrid = 12430;
inline constexpr int Review = 12431;
inline constexpr int Redraw = 12432;
inline constexpr int ScaleFirst = 12440; // 12440..12445
inline constexpr int ScaleLast = 12445;
inline constexpr int StatusBar = 59393;
// "&Measurings"
inline constexpr int MeasStart = 12801;
inline constexpr int MeasStop = 12802;
inline constexpr int NumMonitorCustomize = 12805;
inline constexpr int DepthVelocity = 12806;
inline constexpr int Oscilloscope = 12807;
inline constexpr int ToolGraduate = 12810;
inline constexpr int ToolDescription = 12811;
inline constexpr int CuConnect = 12821;
inline constexpr int CuDisconnect = 12822;
inline constexpr int CuEvents = 12823;
inline constexpr int CuSupply = 12824;
inline constexpr int CuSignals = 12825;
inline constexpr int CuDepth = 12826;
inline constexpr int CuScores = 12827;
inline constexpr int CuSync = 12828;
inline constexpr int PanelRecordingBuffer = 111;
inline constexpr int PanelNumMonitor = 112;
inline constexpr int PanelTerminal = 119;
// "&Window"
inline constexpr int WindowNew = 57648;
inline constexpr int WindowArrange = 57649;
inline constexpr int WindowCascade = 57650;
inline constexpr int WindowTileHorz = 57651;
inline constexpr int WindowTileVert = 57652;
// "&?"
inline constexpr int About = 57664;
inline constexpr int HelpIndex = 57667;
inline constexpr int Help = 57670; // F1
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

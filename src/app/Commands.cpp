/*
 * Defines which program conditions gate each command, the main-menu tree, and the registry that
 * decides whether a command is enabled, checked or run. isEnabled tests commandRules' bits against
 * conditions that subsystems supply, then asks the active target, then the global handler. execute
 * re-checks isEnabled, dispatches to the same place, and then emits executed and stateChanged. The
 * menu tree is built once on first use and flattened by menuCommandIds.
 */
#include "app/Commands.h"

namespace kvelt {

// Each listed id carries a single rule bit. Ids not listed have no rule and depend only on their
// target or handler.
unsigned commandRules(int id)
{
    switch (id) {
    case cmd::Curves:
    case cmd::Documents:
    case cmd::OfficeDocuments:
    case cmd::PlotNew:
    case cmd::PlotNewFromBlank:
    case cmd::PlotOpen:
    case cmd::BannerFill:
    case cmd::BannerOpen:
    case cmd::ImportLas:
    case cmd::ResOpen:
        return RuleWorkWell;
    case cmd::WellForWork:
        return RuleNoProgramRuns;
    case cmd::MeasStart:
    case cmd::ToolDescription:
        return RuleNoMeasuring;
    case cmd::PrgNew:
        return RuleEditRegime;
    default:
        return RuleNone;
    }
}

namespace {

// A popup stores its text number in id rather than a command id, and textId passes that number
// through unchanged.
MenuNode popup(int textId, std::vector<MenuNode> children)
{
    MenuNode n;
    n.kind = MenuNode::Popup;
    n.id = textId;
    n.children = std::move(children);
    return n;
}

MenuNode item(int id, MenuNode::Kind kind = MenuNode::Command)
{
    MenuNode n;
    n.kind = kind;
    n.id = id;
    return n;
}

// Separators carry id 0 and are skipped by collectIds.
MenuNode sep() { return item(0, MenuNode::Separator); }

// Popup ids are text numbers, and all other nodes carry command ids. Check and Radio only change
// how an item is shown.
std::vector<MenuNode> buildMainMenu()
{
    using namespace cmd;
    const auto check = MenuNode::Check;
    const auto radio = MenuNode::Radio;
    std::vector<MenuNode> m;
    m.push_back(popup(100001, {item(SwitchLanguage), sep(), item(SystemOptions), item(MeasuringOptions), sep(), item(Exit)}));
    m.push_back(popup(100002, {
        item(WellForWork), item(Curves), item(Documents), item(OfficeDocuments), sep(),
        popup(100003, {item(PlotNew), item(PlotNewFromBlank), item(PlotOpen), sep(), item(PlotAddCurve),
                       item(PlotExchangeCurve), item(PlotInformation), item(PlotPrimitives), sep(), item(PlotPrint),
                       item(PlotExportLas), sep(), item(CursorRegime), item(Superposition)}),
        popup(100004, {item(BannerFill), item(BannerOpen)}),
        sep(), item(Save), item(SaveAs), sep(), item(ImportLas)}));
    m.push_back(popup(100005, {
        popup(100006, {item(BlankNew), item(BlankOpen), item(BlankUse), item(BlankEdit), item(BlankLookAtRun)}),
        popup(100007, {item(MicNew), item(MicOpen), item(MicComment)}),
        popup(100008, {item(PrgNew), item(PrgOpen), sep(), item(PrgOperators), item(PrgMethods), item(PrgFunctions),
                       item(PrgWordOperators), item(PrgExcelOperators), sep(), item(PrgExecute), item(PrgPause),
                       item(PrgStop), sep(), item(EditRegime, check)})}));
    m.push_back(popup(100009, {
        item(ResOpen), item(ResImport), item(ResExport), sep(), item(ResConvert), item(ResInformation),
        item(ResCertificate), sep(), item(ResActive), item(ResForRecording), sep(),
        popup(100010, {item(RunRecConvert), item(RunRecMark), item(RunRecRemove), item(RunRecInformation),
                       item(RunRecPrint)})}));
    // The radio items 12440..12445 are the scale commands ScaleFirst..ScaleLast.
    m.push_back(popup(100011, {
        item(DetailedGrid, check),
        popup(100012, {item(12440, radio), item(12441, radio), item(12442, radio), item(12443, radio),
                       item(12444, radio), item(12445, radio)}),
        sep(), item(Review), item(Redraw), sep(), item(StatusBar, check)}));
    m.push_back(popup(100013, {
        item(MeasStart), item(MeasStop), sep(),
        popup(100014, {item(ToolGraduate), item(ToolDescription)}),
        popup(100015, {item(CuConnect), item(CuDisconnect), sep(), item(CuSupply), item(CuSignals), item(CuDepth),
                       item(CuScores), item(CuSync), item(CuEvents)}),
        sep(), item(NumMonitorCustomize), item(PanelNumMonitor, check), item(PanelTerminal, check),
        item(PanelRecordingBuffer, check), item(DepthVelocity, check), item(Oscilloscope)}));
    m.push_back(popup(100016, {item(WindowNew), item(WindowCascade), item(WindowTileHorz), item(WindowTileVert),
                               item(WindowArrange)}));
    m.push_back(popup(100017, {item(HelpIndex), sep(), item(About)}));
    return m;
}

// Walks the tree depth-first, so ids come out in menu order. Popups contribute only their
// children, and separators contribute nothing.
void collectIds(const std::vector<MenuNode> &nodes, std::vector<int> &out)
{
    for (const MenuNode &n : nodes) {
        if (n.kind == MenuNode::Popup)
            collectIds(n.children, out);
        else if (n.kind != MenuNode::Separator)
            out.push_back(n.id);
    }
}

} // namespace

const std::vector<MenuNode> &mainMenu()
{
    // Built on the first call; C++ runs the static's initialization once, even with concurrent
    // callers.
    static const std::vector<MenuNode> menu = buildMainMenu();
    return menu;
}

std::vector<int> menuCommandIds()
{
    std::vector<int> ids;
    collectIds(mainMenu(), ids);
    return ids;
}

CommandRegistry &CommandRegistry::instance()
{
    static CommandRegistry registry;
    return registry;
}

// QHash::insert replaces any existing handler for the same id, and listeners refresh through
// stateChanged.
void CommandRegistry::setHandler(int id, CommandHandler handler)
{
    m_handlers.insert(id, std::move(handler));
    Q_EMIT stateChanged();
}

void CommandRegistry::removeHandler(int id)
{
    // Signals only when a handler was actually removed.
    if (m_handlers.remove(id))
        Q_EMIT stateChanged();
}

bool CommandRegistry::hasHandler(int id) const { return m_handlers.contains(id); }

void CommandRegistry::clear()
{
    m_handlers.clear();
    // Emptied functions make condition() read false and activeTarget() return nullptr.
    for (auto &c : m_conditions)
        c = nullptr;
    m_target = nullptr;
    Q_EMIT stateChanged();
}

void CommandRegistry::setCondition(Condition c, std::function<bool()> source)
{
    // int(c) indexes the four-slot array, one slot for each Condition value.
    m_conditions[int(c)] = std::move(source);
    Q_EMIT stateChanged();
}

bool CommandRegistry::condition(Condition c) const
{
    const auto &f = m_conditions[int(c)];
    return f ? f() : false;
}

void CommandRegistry::setActiveTarget(std::function<CommandTarget *()> source) { m_target = std::move(source); }

CommandTarget *CommandRegistry::activeTarget() const { return m_target ? m_target() : nullptr; }

// The order matters. Rule bits are tested first and block a command even when the active target
// would handle it, so PlotOpen with no working well selected is disabled whatever the target or
// handler says. After that, a target that handles the id decides alone. Otherwise a handler must
// exist with a non-empty run, and its optional enabled defaults to true.
bool CommandRegistry::isEnabled(int id) const
{
    const unsigned rules = commandRules(id);
    if ((rules & RuleWorkWell) && !condition(Condition::WorkWellSelected))
        return false;
    if ((rules & RuleNoProgramRuns) && condition(Condition::ProgramExecuting))
        return false;
    if ((rules & RuleNoMeasuring) && condition(Condition::MeasuringRunning))
        return false;
    if ((rules & RuleEditRegime) && !condition(Condition::EditRegime))
        return false;
    if (CommandTarget *t = activeTarget(); t && t->handlesCommand(id))
        return t->commandEnabled(id);
    const auto it = m_handlers.constFind(id);
    if (it == m_handlers.constEnd() || !it->run)
        return false;
    return !it->enabled || it->enabled();
}

// The target is asked first, and its nullopt reads as unchecked. A handler without a checked
// function reports false.
bool CommandRegistry::isChecked(int id) const
{
    if (CommandTarget *t = activeTarget(); t && t->handlesCommand(id))
        return t->commandChecked(id).value_or(false);
    const auto it = m_handlers.constFind(id);
    return it != m_handlers.constEnd() && it->checked && it->checked();
}

// Returns false, without emitting any signal, when isEnabled refuses. The target-or-handler choice
// below mirrors the one isEnabled made.
bool CommandRegistry::execute(int id)
{
    if (!isEnabled(id))
        return false;
    if (CommandTarget *t = activeTarget(); t && t->handlesCommand(id)) {
        t->runCommand(id);
    } else {
        // Copy: the handler may replace itself while it runs.
        const CommandHandler h = m_handlers.value(id);
        h.run();
    }
    Q_EMIT executed(id);
    Q_EMIT stateChanged();
    return true;
}

} // namespace kvelt

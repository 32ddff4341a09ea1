// The checks and the editing operations of the tool descriptions: names,
// mnemonics and the references between channels and Readings.
#include "tools/ToolBase.h"
#include "tools/ToolTexts.h"

#include "base/Messages.h"
#include "base/Names.h"
#include "base/PendingError.h"

#include <algorithm>

namespace kvelt::tools {

namespace {

// Names match only on exact QString equality, so names that differ in letter case or spacing count
// as distinct.
bool nameTaken(const QString &a, const QString &b) { return a == b; }

} // namespace

// ---- checks -------------------------------------------------------------

bool CToolBD::referencesValid(const Module &m)
{
    const int channels = int(m.channels.size());
    const int readings = int(m.readings.size());
    // A reading's basic channel must be below the channel count. Its additional reference, a
    // 1-based reading number or 0, must not exceed the reading count nor equal the reading's own
    // number; with 3 readings, reading index 1 may hold 0, 1 or 3 but not 2.
    for (int i = 0; i < readings; ++i) {
        const SDesParW &p = m.readings[size_t(i)];
        if (p.basicChannel() >= channels)
            return false;
        if (p.additional() > readings || p.additional() == i + 1)
            return false;
    }
    return true;
}

// Linear scan that returns the first index whose name equals `name`, skipping `except` so that a
// rename can ignore the entry being renamed; it returns -1 when nothing matches.
int CToolBD::findTool(const QString &name, int except) const
{
    for (size_t i = 0; i < tools.size(); ++i)
        if (int(i) != except && nameTaken(tools[i].name(), name))
            return int(i);
    return -1;
}

// Same scan as findTool, over the modules of one tool.
int CToolBD::findModule(const Tool &tool, const QString &name, int except)
{
    for (size_t i = 0; i < tool.modules.size(); ++i)
        if (int(i) != except && nameTaken(tool.modules[i].name(), name))
            return int(i);
    return -1;
}

// The text is trimmed first, so surrounding spaces neither count toward the length nor get stored.
// At most kMnemonicUnits - 1 = 3 units may remain: "GR" passes, and " ABCD " is refused. On
// refusal `*ok` stays false and an empty string is returned.
QString CToolBD::checkMnemonic(const QString &text, bool *ok)
{
    *ok = false;
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        raiseError(msg(MsgId::NameEmpty));
        return {};
    }
    if (t.size() > kMnemonicUnits - 1) {
        raiseError(msg(ToolMsg::MnemonicTooLong));
        return {};
    }
    *ok = true;
    return t;
}

// Names are stored in a fixed array of 36 units, the last of which is the
// terminating NUL.
static QString checkedName(const QString &name, bool *ok)
{
    // The name is cut to 35 units only after checkUserName accepts it; a refused name comes back
    // as checkUserName gave it.
    QString t = checkUserName(name, ok);
    if (*ok)
        t.truncate(kNameUnits - 1);
    return t;
}

// ---- editing ------------------------------------------------------------

bool CToolBD::addTool(const QString &name, int *index)
{
    bool ok = false;
    // Checks run in the order name, count limit, duplicate, so an invalid name is reported even
    // when the list is full. Duplicates are sought with the truncated name, the form that gets
    // stored.
    const QString n = checkedName(name, &ok);
    if (!ok)
        return false;
    if (tools.size() >= size_t(kMaxTools))
        return raiseError(msgf(ToolMsg::TooManyTools, {kMaxTools}));
    if (findTool(n) >= 0)
        return raiseError(msgf(ToolMsg::DuplicateTool, {n}));
    Tool t;
    t.rec.setName(n);
    // Gains are stored explicitly as 1 instead of relying on the accessors' read-time default for
    // a stored 0.
    t.rec.setGainNeg(1);
    t.rec.setGainPos(1);
    tools.push_back(std::move(t));
    if (index)
        *index = int(tools.size()) - 1;
    return true;
}

bool CToolBD::renameTool(int t, const QString &name)
{
    bool ok = false;
    const QString n = checkedName(name, &ok);
    if (!ok)
        return false;
    // The tool's own index is skipped, so renaming a tool to its current name succeeds.
    if (findTool(n, t) >= 0)
        return raiseError(msgf(ToolMsg::DuplicateTool, {n}));
    tools.at(size_t(t)).rec.setName(n);
    return true;
}

// There is no bounds check; `t` must be a valid index.
void CToolBD::deleteTool(int t) { tools.erase(tools.begin() + t); }

template <typename V>
static int moveIn(V &v, int i, int delta)
{
    // Swaps the two entries rather than shifting the ones between them. If either index lies
    // outside the vector, nothing changes and `i` is returned: with size 3, i = 2 and delta = 1, j
    // is 3, so 2 comes back. Callers detect a refused move by comparing the result with the input.
    const int j = i + delta;
    if (i < 0 || j < 0 || i >= int(v.size()) || j >= int(v.size()))
        return i;
    std::swap(v[size_t(i)], v[size_t(j)]);
    return j;
}

int CToolBD::moveTool(int t, int delta) { return moveIn(tools, t, delta); }

bool CToolBD::addModule(int t, const QString &name, int *index)
{
    bool ok = false;
    const QString n = checkedName(name, &ok);
    if (!ok)
        return false;
    Tool &tool = tools.at(size_t(t));
    if (tool.modules.size() >= size_t(kMaxModules))
        return raiseError(msgf(ToolMsg::TooManyModules, {kMaxModules}));
    if (findModule(tool, n) >= 0)
        return raiseError(msgf(ToolMsg::DuplicateModule, {n}));
    Module m;
    m.rec.setName(n);
    tool.modules.push_back(std::move(m));
    if (index)
        *index = int(tool.modules.size()) - 1;
    return true;
}

bool CToolBD::renameModule(int t, int m, const QString &name)
{
    bool ok = false;
    const QString n = checkedName(name, &ok);
    if (!ok)
        return false;
    Tool &tool = tools.at(size_t(t));
    if (findModule(tool, n, m) >= 0)
        return raiseError(msgf(ToolMsg::DuplicateModule, {n}));
    tool.modules.at(size_t(m)).rec.setName(n);
    return true;
}

void CToolBD::deleteModule(int t, int m)
{
    auto &mods = tools.at(size_t(t)).modules;
    mods.erase(mods.begin() + m);
}

int CToolBD::moveModule(int t, int m, int delta) { return moveIn(tools.at(size_t(t)).modules, m, delta); }

bool CToolBD::addChannel(int t, int m, int *index)
{
    Module &mod = tools.at(size_t(t)).modules.at(size_t(m));
    if (mod.channels.size() >= size_t(kMaxChannels))
        return raiseError(msgf(ToolMsg::TooManyChannels, {kMaxChannels}));
    // The new number is one more than the highest existing number, so numbers 0 and 4 give 5, and
    // an empty module gives 0. The clamp keeps the value within the 8-bit number field.
    int number = 0;
    for (const SDesChnW &c : mod.channels)
        number = std::max(number, c.number() + 1);
    SDesChnW c;
    c.setNumber(std::min(number, 255));
    mod.channels.push_back(c);
    if (index)
        *index = int(mod.channels.size()) - 1;
    return true;
}

bool CToolBD::deleteChannel(int t, int m, int c)
{
    Module &mod = tools.at(size_t(t)).modules.at(size_t(m));
    // Deletion is refused while any reading uses the channel, and the first such reading is named.
    // After the erase, basic channel indices above `c` drop by one so they still point at the same
    // channels; deleting channel 1 turns a reference to 2 into 1.
    for (const SDesParW &p : mod.readings)
        if (p.basicChannel() == c)
            return raiseError(msgf(ToolMsg::ChannelInUse, {p.mnemonic()}));
    mod.channels.erase(mod.channels.begin() + c);
    for (SDesParW &p : mod.readings)
        if (p.basicChannel() > c)
            p.setBasicChannel(p.basicChannel() - 1);
    return true;
}

bool CToolBD::addReading(int t, int m, const QString &mnemonic, int *index)
{
    Module &mod = tools.at(size_t(t)).modules.at(size_t(m));
    if (mod.readings.size() >= size_t(kMaxReadings))
        return raiseError(msgf(ToolMsg::TooManyReadings, {kMaxReadings}));
    // A reading needs a channel to refer to, so it is refused while the module has none. The count
    // limit is checked before the mnemonic.
    if (mod.channels.empty())
        return raiseError(msg(ToolMsg::NoChannels));
    bool ok = false;
    const QString mn = checkMnemonic(mnemonic, &ok);
    if (!ok)
        return false;
    SDesParW p;
    p.setMnemonic(mn);
    mod.readings.push_back(p);
    if (index)
        *index = int(mod.readings.size()) - 1;
    return true;
}

bool CToolBD::renameReading(int t, int m, int p, const QString &mnemonic)
{
    bool ok = false;
    const QString mn = checkMnemonic(mnemonic, &ok);
    if (!ok)
        return false;
    tools.at(size_t(t)).modules.at(size_t(m)).readings.at(size_t(p)).setMnemonic(mn);
    return true;
}

bool CToolBD::deleteReading(int t, int m, int p)
{
    Module &mod = tools.at(size_t(t)).modules.at(size_t(m));
    // Additional references are 1-based, so reading `p` is referenced as p + 1. Deletion is
    // refused while any reading references it. Afterwards, references above p + 1 drop by one;
    // deleting index 1 turns a reference 3 into 2.
    for (const SDesParW &q : mod.readings)
        if (q.additional() == p + 1)
            return raiseError(msgf(ToolMsg::ReadingInUse, {q.mnemonic()}));
    mod.readings.erase(mod.readings.begin() + p);
    for (SDesParW &q : mod.readings)
        if (q.additional() > p + 1)
            q.setAdditional(q.additional() - 1);
    return true;
}

int CToolBD::moveReading(int t, int m, int p, int delta)
{
    Module &mod = tools.at(size_t(t)).modules.at(size_t(m));
    const int j = moveIn(mod.readings, p, delta);
    // A refused move returns `p` unchanged and leaves every reference alone.
    if (j == p)
        return p;
    // The additional references follow the readings they name.
    for (SDesParW &q : mod.readings) {
        // The else keeps a reference just changed from p + 1 to j + 1 from being swapped back.
        // With p = 0 and j = 1, references 1 become 2 and references 2 become 1.
        if (q.additional() == p + 1)
            q.setAdditional(j + 1);
        else if (q.additional() == j + 1)
            q.setAdditional(p + 1);
    }
    return j;
}

bool CToolBD::setBasicChannel(int t, int m, int p, int channel)
{
    Module &mod = tools.at(size_t(t)).modules.at(size_t(m));
    // The highest allowed index is the last channel, capped at 127 by the 7-bit field, so 5
    // channels allow 0..4. With no channels `last` is -1, every value is refused, and the message
    // shows 0.
    const int last = std::min(int(mod.channels.size()) - 1, kMaxBasicChannel);
    if (channel < 0 || channel > last)
        return raiseError(msgf(ToolMsg::BasicOutOfRange, {std::max(last, 0)}));
    mod.readings.at(size_t(p)).setBasicChannel(channel);
    return true;
}

bool CToolBD::setAdditional(int t, int m, int p, int additional)
{
    Module &mod = tools.at(size_t(t)).modules.at(size_t(m));
    // Valid values run from 0 (none) up to the reading count, except the reading's own number p +
    // 1. With 3 readings and p = 0, the values 0, 2 and 3 are allowed.
    if (additional < 0 || additional > int(mod.readings.size()) || additional == p + 1)
        return raiseError(msgf(ToolMsg::AdditionalOutOfRange, {int(mod.readings.size())}));
    mod.readings.at(size_t(p)).setAdditional(additional);
    return true;
}

bool CToolBD::applyNoSupply(SDesTooW &tool)
{
    // Changes are detected by comparing the raw bytes before and after. A stored gain of 0, which
    // already reads as 1, therefore still counts as a change once 1 is written.
    const QByteArray before = tool.raw();
    tool.setVoltage(0);
    tool.setNegativePolarity(false);
    tool.setThresholdNegRaw(0);
    tool.setThresholdPosRaw(0);
    tool.setGainNeg(1);
    tool.setGainPos(1);
    return tool.raw() != before;
}

} // namespace kvelt::tools

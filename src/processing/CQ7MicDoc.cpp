/*
 * Holds one Microprogram and its file path, and keeps every edit going through methods that change
 * m_data and then call setModified(). Calls that change the chain's shape (open, add, remove,
 * move) also emit chainChanged so views rebuild, while parameter and header edits only mark the
 * document modified. setModified() emits modifiedChanged only on a real change of state. saveAs()
 * keeps the previous path unless the file was written.
 */
#include "processing/CQ7MicDoc.h"

#include "processing/Methods.h"
#include "processing/Runner.h"

#include <QFileInfo>
#include <algorithm>

namespace kvelt::processing {

bool CQ7MicDoc::open(const QString &path)
{
    Microprogram m;
    const bool ok = readMicroprogramFile(path, &m);
    // The data read replaces the document even when reading fails, and the document starts
    // unmodified either way.
    m_data = std::move(m);
    m_path = QFileInfo(path).absoluteFilePath();
    setModified(false);
    Q_EMIT chainChanged();
    return ok;
}

CQ7MicDoc::SaveResult CQ7MicDoc::save()
{
    if (m_data.chain.empty()) {
        writeMicroprogramFile(m_path, m_data); // sets 17666
        setModified(false);
        return SaveResult::EmptyChain;
    }
    if (!writeMicroprogramFile(m_path, m_data))
        return SaveResult::Failed;
    setModified(false);
    return SaveResult::Written;
}

CQ7MicDoc::SaveResult CQ7MicDoc::saveAs(const QString &path)
{
    const QString previous = m_path;
    // save() writes to m_path, so the new path is set first and restored on EmptyChain or Failed,
    // leaving the old name after an unsuccessful Save As.
    m_path = QFileInfo(path).absoluteFilePath();
    const SaveResult r = save();
    if (r != SaveResult::Written)
        m_path = previous;
    return r;
}

QString CQ7MicDoc::title() const { return m_path.isEmpty() ? QString() : QFileInfo(m_path).completeBaseName(); }

void CQ7MicDoc::setModified(bool on)
{
    // Repeated calls with the same state emit nothing.
    if (m_modified == on)
        return;
    m_modified = on;
    Q_EMIT modifiedChanged(on);
}

int CQ7MicDoc::addMethod(int index)
{
    // Only group one-curve methods can be added; an unknown index returns -1 with the chain
    // unchanged.
    const MethodDescriptor *d = methodDescriptor({kGroupOneCurve, index});
    if (!d)
        return -1;
    SMetInGrph call;
    call.setIndex(index);
    call.setParamCount(int(d->paramCount));
    for (std::uint32_t i = 0; i < d->paramCount; ++i)
        call.params.push_back(d->params[i].defaultValue);
    m_data.chain.push_back(std::move(call));
    setModified();
    Q_EMIT chainChanged();
    // The new call is always last: with 3 calls already in the chain it returns 3.
    return int(m_data.chain.size()) - 1;
}

int CQ7MicDoc::removeMethod(int pos)
{
    if (pos < 0 || std::size_t(pos) >= m_data.chain.size())
        return -1;
    m_data.chain.erase(m_data.chain.begin() + pos);
    setModified();
    Q_EMIT chainChanged();
    // Removing position 2 of 3 returns min(2, 1) = 1; removing the only call returns -1.
    return std::min(pos, int(m_data.chain.size()) - 1);
}

bool CQ7MicDoc::moveMethod(int pos, int delta)
{
    const int to = pos + delta;
    const int n = int(m_data.chain.size());
    // Only neighbours are swapped; any other delta, or a move past either end, is refused.
    if (pos < 0 || pos >= n || to < 0 || to >= n || (delta != 1 && delta != -1))
        return false;
    std::swap(m_data.chain[std::size_t(pos)], m_data.chain[std::size_t(to)]);
    setModified();
    Q_EMIT chainChanged();
    return true;
}

bool CQ7MicDoc::setParams(int pos, const std::vector<float> &values)
{
    if (pos < 0 || std::size_t(pos) >= m_data.chain.size())
        return false;
    SMetInGrph &call = m_data.chain[std::size_t(pos)];
    const MethodDescriptor *d = methodDescriptor(call.method());
    if (!d)
        return false;
    // An empty values vector re-prepares the call's current parameters; when the prepared call
    // equals the stored one, nothing is marked modified.
    const SMetInGrph prepared = prepareCall(call.method(), values.empty() ? call.params : values);
    if (prepared == call)
        return false;
    call = prepared;
    setModified();
    return true;
}

bool CQ7MicDoc::fillDepths(int pos, std::int32_t first, std::int32_t second)
{
    if (pos < 0 || std::size_t(pos) >= m_data.chain.size())
        return false;
    SMetInGrph &call = m_data.chain[std::size_t(pos)];
    const MethodDescriptor *d = methodDescriptor(call.method());
    if (!d)
        return false;
    bool changed = false;
    // Only parameters present both in the descriptor and in the call are looked at.
    for (std::uint32_t i = 0; i < d->paramCount && i < call.params.size(); ++i) {
        float v;
        switch (d->params[i].name) {
        case Param::From: v = float(std::min(first, second)) / 100.0f; break;
        case Param::To: v = float(std::max(first, second)) / 100.0f; break;
        // Depths are in centimetres; with first 150000 and second 120000, from is 1200, to is 1500
        // and on depth is -300. The subtraction is done in 64 bits so two extreme 32-bit depths
        // cannot overflow.
        case Param::OnDepth: v = float(std::int64_t(second) - first) / 100.0f; break;
        default: continue;
        }
        if (call.params[i] != v) {
            call.params[i] = v;
            changed = true;
        }
    }
    if (changed)
        setModified();
    return changed;
}

void CQ7MicDoc::changedHeader(const MprHeader &before)
{
    // Setters that store the same header value leave the modified state alone.
    if (!(before == m_data.header))
        setModified();
}

void CQ7MicDoc::setComment(const QString &s)
{
    const MprHeader before = m_data.header;
    m_data.header.setComment(s);
    changedHeader(before);
}

void CQ7MicDoc::setNameAddition(const QString &s)
{
    QString t = s;
    // "A1  " is stored as "A1".
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    const MprHeader before = m_data.header;
    m_data.header.setNameAddition(t);
    changedHeader(before);
}

void CQ7MicDoc::setOutputType(const QString &mnemonic)
{
    const MprHeader before = m_data.header;
    m_data.header.setOutputType(mnemonic);
    changedHeader(before);
}

void CQ7MicDoc::setProcessingType(const QString &mnemonic)
{
    const MprHeader before = m_data.header;
    m_data.header.setProcessingType(mnemonic);
    changedHeader(before);
}

} // namespace kvelt::processing

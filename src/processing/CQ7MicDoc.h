#pragma once
// CQ7MicDoc: the Microprogram document. It holds the chain of one-curve
// method calls with the name addition, the output and processing types and
// the comment, and keeps its modified state. The form (processing/ui)
// edits it; the run is runMicroprogram().

#include "processing/Microprogram.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

namespace kvelt::processing {

class CQ7MicDoc : public QObject {
    Q_OBJECT
public:
    CQ7MicDoc() = default;

    // Reads the file (legacy files are converted); on failure the chain is
    // empty, the message pending and false returned.
    bool open(const QString &path);
    enum class SaveResult { Written, EmptyChain, Failed };
    // An empty chain is not written (17666 pending) and the document counts
    // as saved; a write failure leaves 56900 pending and the document
    // modified.
    SaveResult save();
    SaveResult saveAs(const QString &path);

    QString path() const { return m_path; }
    // The file name without its extension ("" for a new document).
    QString title() const;
    bool isModified() const { return m_modified; }
    void setModified(bool on = true);
    // Set while a run is in progress.
    bool processing() const { return m_processing; }
    void setProcessing(bool on) { m_processing = on; }

    const Microprogram &data() const { return m_data; }
    const std::vector<SMetInGrph> &chain() const { return m_data.chain; }

    // Appends the one-curve method `index` with a copy of its defaults;
    // returns its position, or -1 for an index outside group 1.
    int addMethod(int index);
    // Removes the call at `pos`; returns the position to select (the same,
    // or the new last one; -1 when the chain is empty).
    int removeMethod(int pos);
    // Swaps the call at `pos` with its neighbour (delta -1 or +1); false at
    // the ends.
    bool moveMethod(int pos, int delta);
    // Sets the parameter values of the call at `pos` (its count is kept);
    // a "basis" value is converted at once. True when something changed.
    bool setParams(int pos, const std::vector<float> &values);
    // The call at `pos` takes two remembered depths (cm): "from" gets the
    // smaller, "to" the greater, "on depth" second - first, in metres.
    bool fillDepths(int pos, std::int32_t first, std::int32_t second);

    void setComment(const QString &s);
    // Trailing blanks dropped.
    void setNameAddition(const QString &s);
    void setOutputType(const QString &mnemonic);
    void setProcessingType(const QString &mnemonic);
    QString comment() const { return m_data.header.comment(); }
    QString nameAddition() const { return m_data.header.nameAddition(); }
    QString outputType() const { return m_data.header.outputType(); }
    QString processingType() const { return m_data.header.processingType(); }

Q_SIGNALS:
    void chainChanged();
    void modifiedChanged(bool modified);

private:
    void changedHeader(const MprHeader &before);

    Microprogram m_data;
    QString m_path;
    bool m_modified = false;
    bool m_processing = false;
};

} // namespace kvelt::processing

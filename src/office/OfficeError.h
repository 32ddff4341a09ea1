#pragma once
// A call of the Word or Excel object model that cannot be carried out
// (a value out of range, a cell that does not exist, a file that cannot be
// written) throws office::Failure, as an automation call raises an
// exception in its caller. The caller decides what the failure means: a
// numbered message, a message that is ignored, or the end of a program.

#include <QString>
#include <stdexcept>

namespace kvelt::office {

class Failure : public std::runtime_error {
public:
    explicit Failure(const QString &what) : std::runtime_error(what.toStdString()), m_text(what) {}
    // An English description for logs and tests (never shown as a message:
    // callers show their own numbered texts).
    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace kvelt::office

#pragma once

#include "ui/report.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

// The rest of a register read in parts, printed while the report window
// shows its first pages: each call the lines of the register's next part
// (next), the total row after the last.
template <class Register>
class RegisterBody : public Report::BodySource {
public:
    using Lines = decltype(std::declval<const Register &>().totals().lines);

    RegisterBody(std::unique_ptr<Register> reader, std::function<bool(Register &, Lines &)> next)
        : m_reader(std::move(reader)), m_next(std::move(next))
    {}

    bool more(QString &body) override
    {
        Lines lines;
        if (!m_next(*m_reader, lines))
            return false;
        Register::AppendRows(lines, body);
        if (m_reader->atEnd())
            body += Register::BodyEnd(m_reader->totals());
        return true;
    }
    bool atEnd() const override { return m_reader->atEnd(); }
    QString error() const override { return m_reader->error(); }

private:
    std::unique_ptr<Register> m_reader;
    std::function<bool(Register &, Lines &)> m_next;
};

#pragma once

#include <QLatin1StringView>
#include <QString>
#include <string_view>

// The name of a table or column of the company schema. Statements are built
// only from these, so no table or column name is ever typed twice.
class SqlId {
public:
    constexpr explicit SqlId(const char *name) : m_name(name) {}

    constexpr const char *name() const { return m_name; }
    QString toString() const { return QString::fromLatin1(m_name); }
    QLatin1StringView view() const { return QLatin1StringView(m_name); }

    constexpr bool operator==(const SqlId &other) const { return std::string_view(m_name) == std::string_view(other.m_name); }

private:
    const char *m_name;
};

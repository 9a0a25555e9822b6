#pragma once

#include <QDir>
#include <QString>
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The template companies the build lays out in the data folder, to run a
// test on each.

inline QDir templateDir() { return QDir(QStringLiteral(LODREK_TEMPLATE_DIR)); }

// The file names of the built templates ("naidis.db"), in name order.
inline std::vector<std::string> builtTemplates()
{
    std::vector<std::string> out;
    for (const QString &f : templateDir().entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name))
        out.push_back(f.toStdString());
    return out;
}

// A test's name for a template: its file name without the extension, a
// character no name takes as "_".
inline std::string templateTestName(const ::testing::TestParamInfo<std::string> &info)
{
    std::string name;
    for (char ch : info.param.substr(0, info.param.rfind('.')))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

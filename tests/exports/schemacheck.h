#pragma once

#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

// Whether the SEPA file at path passes the pain.001.001.03 schema (xmllint,
// installed by scripts/install-deps.sh, against the copy beside the tests).
inline ::testing::AssertionResult passesSepaSchema(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--schema"),
             QStringLiteral(LODREK_SOURCE_DIR "/tests/exports/pain.001.001.03.xsd"), path});
    if (!p.waitForFinished(60000))
        return ::testing::AssertionFailure() << "xmllint did not run (scripts/install-deps.sh installs it)";
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return ::testing::AssertionFailure() << p.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

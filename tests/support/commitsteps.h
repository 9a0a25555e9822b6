#pragma once

#include "data/savefile.h"
#include "data/savefile_fortests.h"

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Watches the steps by which every file written while it lives is put in its
// place, and fails the ones a test asks to fail.
class CommitSteps {
public:
    using Step = FileReplacement::Step;

    CommitSteps()
    {
        savefile::setStepHook([this](Step step, const QString &target) {
            if (onStep)
                onStep(step, target);
            steps << name(step) + u' ' + QFileInfo(target).fileName();
            for (qsizetype i = 0; i < m_failures.size(); ++i) {
                Failure &f = m_failures[i];
                if (f.step == step && f.skip-- == 0)
                    return m_failures.takeAt(i).error;
            }
            return 0;
        });
    }
    ~CommitSteps() { savefile::setStepHook({}); }
    CommitSteps(const CommitSteps &) = delete;
    CommitSteps &operator=(const CommitSteps &) = delete;

    // The next step of this kind, after skip of them, fails with the
    // system's error number error.
    void fail(Step step, int error, int skip = 0) { m_failures.append({step, error, skip}); }

    static QString name(Step step)
    {
        switch (step) {
        case Step::SyncFile:
            return QStringLiteral("SyncFile");
        case Step::Rename:
            return QStringLiteral("Rename");
        case Step::SyncFolder:
            return QStringLiteral("SyncFolder");
        }
        return {};
    }

    // Called at every step before it runs.
    std::function<void(Step step, const QString &target)> onStep;
    // Every step in order, with the target's file name: "Rename makse.xml".
    QStringList steps;

private:
    struct Failure {
        Step step;
        int error;
        int skip;
    };
    QList<Failure> m_failures;
};

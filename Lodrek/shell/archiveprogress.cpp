#include "shell/archiveprogress.h"

#include "ui/progresswindow.h"

#include <QApplication>

namespace {
ArchiveProgress::Hook &testHook()
{
    static ArchiveProgress::Hook hook;
    return hook;
}
} // namespace

void ArchiveProgress::setTestHook(Hook hook) { testHook() = std::move(hook); }

ArchiveProgress::ArchiveProgress(const QString &text) : m_text(text)
{
    if (testHook())
        return;
    m_dialog = std::make_unique<ProgressWindow>(text, QStringLiteral("Katkesta"), 1000, 0, nullptr);
    m_dialog->setValue(0);
}

ArchiveProgress::~ArchiveProgress() = default;

bool ArchiveProgress::step(qint64 done, qint64 total)
{
    if (testHook())
        return testHook()(m_text, done, total);
    if (!m_dialog)
        return false;
    m_dialog->showDone(done, total);
    QApplication::processEvents();
    return m_dialog->wasCanceled();
}
